# Registry operations of the uninstaller: the portable path splitter, and the
# key walk and tree deletion over advapi32 (cross tree only).
add_library(ulvane_registry_path STATIC ${CMAKE_CURRENT_LIST_DIR}/registry_path.cpp)
target_include_directories(ulvane_registry_path PUBLIC ${CMAKE_CURRENT_LIST_DIR})

if(WIN32)
  add_library(ulvane_registry_tree STATIC ${CMAKE_CURRENT_LIST_DIR}/registry_tree.cpp)
  target_include_directories(ulvane_registry_tree PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(ulvane_registry_tree PUBLIC ulvane_registry_path advapi32)
endif()
