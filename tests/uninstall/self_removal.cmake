# The script's names and text natively; the real script under Wine's command
# interpreter, started by a helper program that removes itself.
if(NOT WIN32)
  ulvane_add_unit_test(removal_script_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/removal_script_test.cpp
    LIBS ulvane_removal_script)
else()
  add_executable(self_removal_helper ${CMAKE_CURRENT_LIST_DIR}/self_removal_helper.cpp)
  target_link_libraries(self_removal_helper PRIVATE ulvane_self_removal)

  ulvane_add_wine_test(self_removal_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/self_removal_test.cpp
    LIBS ulvane_self_removal
    TIMEOUT 120)
  add_dependencies(self_removal_test self_removal_helper)
endif()
