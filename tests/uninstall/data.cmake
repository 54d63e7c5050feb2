# Tests of the uninstall data: the decoder, the writer and the append tool
# natively, a fuzzer of the decoder, and the reader on real files under Wine.
if(NOT WIN32)
  ulvane_add_unit_test(uninstall_data_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/uninstall_data_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/shipped_fixture_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/append_tool_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/executable_image_test.cpp
    LIBS ulvane_uninstall_data ulvane_uninstall_data_writer)
  target_compile_definitions(uninstall_data_test PRIVATE
    ULVANE_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures"
    ULVANE_APPEND_TOOL="$<TARGET_FILE:append_uninstall_data>")
  add_dependencies(uninstall_data_test append_uninstall_data)

  ulvane_add_fuzzer(uninstall_data_fuzzer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/uninstall_data_fuzzer.cpp
    LIBS ulvane_uninstall_data
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/uninstall_data_corpus
    REGRESSIONS ${CMAKE_CURRENT_LIST_DIR}/fuzz/regressions/uninstall_data)
else()
  ulvane_add_wine_test(uninstall_data_wine_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/uninstall_data_wine_test.cpp
    LIBS ulvane_uninstall_data)
  target_compile_definitions(uninstall_data_wine_test PRIVATE
    ULVANE_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures")
  add_dependencies(uninstall_data_wine_test append_uninstall_data)
endif()
