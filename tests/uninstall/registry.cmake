# Tests of the registry block: the path splitter natively and fuzzed, the key
# walk and tree deletion against the real registry under Wine.
if(NOT WIN32)
  ulvane_add_unit_test(registry_path_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_path_test.cpp
    LIBS ulvane_registry_path)
  ulvane_add_fuzzer(registry_path_fuzzer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/registry_path_fuzzer.cpp
    LIBS ulvane_registry_path
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/registry_path_corpus
    REGRESSIONS ${CMAKE_CURRENT_LIST_DIR}/fuzz/regressions/registry_path)
else()
  ulvane_add_wine_test(registry_tree_wine_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_tree_wine_test.cpp
    LIBS ulvane_registry_tree)
endif()
