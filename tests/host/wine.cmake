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
