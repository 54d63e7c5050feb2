# Tests of the uninstaller's flow: the path rules natively; under Wine the whole
# program end to end, and its benchmark (run by scripts/bench-uninstall.sh).
if(NOT WIN32)
  ulvane_add_unit_test(removal_paths_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/removal_paths_test.cpp
    LIBS ulvane_removal_paths)
else()
  ulvane_add_wine_test(uninstaller_flow_check
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/uninstaller_flow_check.cpp ${CMAKE_CURRENT_LIST_DIR}/installed_tree.cpp
    LIBS ulvane_uninstall_data_writer shell32 shlwapi
    TIMEOUT 180)
  target_compile_definitions(uninstaller_flow_check PRIVATE ULVANE_FLOW_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
  add_dependencies(uninstaller_flow_check UlvaneUninstall append_uninstall_data)

  add_executable(uninstall_bench ${CMAKE_CURRENT_LIST_DIR}/uninstall_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/installed_tree.cpp)
  target_link_libraries(uninstall_bench PRIVATE ulvane_uninstall_data_writer ulvane_test_support shell32 shlwapi)
  add_dependencies(uninstall_bench UlvaneUninstall append_uninstall_data)
endif()
