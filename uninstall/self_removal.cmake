# The self-removal script: its text in both trees, writing and starting it on Windows.
add_library(ulvane_removal_script STATIC ${CMAKE_CURRENT_LIST_DIR}/removal_script.cpp)
target_include_directories(ulvane_removal_script PUBLIC ${CMAKE_CURRENT_LIST_DIR})

if(WIN32)
  add_library(ulvane_self_removal STATIC ${CMAKE_CURRENT_LIST_DIR}/self_removal.cpp)
  target_include_directories(ulvane_self_removal PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(ulvane_self_removal PUBLIC ulvane_removal_script)
endif()
