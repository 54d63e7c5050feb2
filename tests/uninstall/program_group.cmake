# The DDE client against Wine's own Program Manager DDE server, and against a
# recording server of the test's when the keeper's server has been taken away.
if(WIN32)
  ulvane_add_wine_test(program_group_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_group_test.cpp
    LIBS ulvane_program_group shell32
    TIMEOUT 120)
endif()
