# The uninstall data: its reader, the writer for installer authors and tests,
# and the tool that appends the data to an executable. All portable.
add_library(ulvane_uninstall_data STATIC ${CMAKE_CURRENT_LIST_DIR}/uninstall_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/executable_image.cpp)
target_include_directories(ulvane_uninstall_data PUBLIC ${CMAKE_CURRENT_LIST_DIR})

add_library(ulvane_uninstall_data_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/uninstall_data_writer.cpp)
target_include_directories(ulvane_uninstall_data_writer PUBLIC ${CMAKE_CURRENT_LIST_DIR})

add_executable(append_uninstall_data ${CMAKE_CURRENT_LIST_DIR}/tools/append_uninstall_data.cpp)
target_link_libraries(append_uninstall_data PRIVATE ulvane_uninstall_data_writer)
