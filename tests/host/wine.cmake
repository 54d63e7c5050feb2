# Wine tests of UlvaneWinservice: the real program, copied into test
# directories with its settings file and the stand-in server manager.
add_library(ulvane_host_test_support STATIC host_copy.cpp)
target_link_libraries(ulvane_host_test_support PUBLIC ulvane_test_support)

function(ulvane_add_host_wine_test name)
  ulvane_add_wine_test(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ulvane_host_test_support)
  add_dependencies(${name} UlvaneWinservice)
endfunction()

ulvane_add_host_wine_test(host_settings_test SOURCES settings_wine_test.cpp)
ulvane_add_host_wine_test(host_child_test SOURCES child_wine_test.cpp)
ulvane_add_host_wine_test(host_console_slow_test SOURCES console_slow_wine_test.cpp TIMEOUT 300)
ulvane_add_host_wine_test(host_service_test SOURCES service_wine_test.cpp TIMEOUT 300)
ulvane_add_host_wine_test(host_registration_test SOURCES registration_wine_test.cpp)

# The host with its reports logged and controls fed from a file, for the
# controls Wine's Service Control Manager does not pass on.
add_executable(host_control_probe host_control_probe.cpp)
target_link_libraries(host_control_probe PRIVATE ulvane_host_runtime)
ulvane_add_host_wine_test(host_control_handler_test SOURCES control_handler_wine_test.cpp TIMEOUT 300)
add_dependencies(host_control_handler_test host_control_probe)
ulvane_add_host_wine_test(host_server_definition_test SOURCES server_definition_wine_test.cpp)
target_link_libraries(host_server_definition_test PRIVATE ulvane_host_runtime wsock32)
ulvane_add_host_wine_test(host_bad_settings_test SOURCES bad_settings_wine_test.cpp)

# The service run's log, and the job whose forced end leaves no process behind.
ulvane_add_host_wine_test(host_service_log_test SOURCES service_log_wine_test.cpp)
ulvane_add_host_wine_test(host_forced_end_test SOURCES forced_end_wine_test.cpp TIMEOUT 300)
add_dependencies(host_forced_end_test host_control_probe)
ulvane_add_host_wine_test(host_service_stress_test SOURCES service_stress_wine_test.cpp TIMEOUT 300)
add_dependencies(host_service_stress_test host_control_probe)
