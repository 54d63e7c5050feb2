# Tests of the uninstaller's flow: the path rules natively, the whole program
# under Wine, and its benchmark.
if(NOT WIN32)
  ulvane_add_unit_test(removal_paths_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/removal_paths_test.cpp
    LIBS ulvane_removal_paths)
endif()
