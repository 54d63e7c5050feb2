# The uninstaller's flow: the path rules (both trees) and, in the cross tree,
# the windowed program UlvaneUninstall itself.
add_library(ulvane_removal_paths STATIC ${CMAKE_CURRENT_LIST_DIR}/removal_paths.cpp)
target_include_directories(ulvane_removal_paths PUBLIC ${CMAKE_CURRENT_LIST_DIR})

if(WIN32)
  add_executable(UlvaneUninstall WIN32
    ${CMAKE_CURRENT_LIST_DIR}/uninstaller_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/uninstaller_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/uninstall_worker.cpp)
  target_link_libraries(UlvaneUninstall PRIVATE
    ulvane_removal_paths ulvane_uninstall_data ulvane_program_group ulvane_registry_tree ulvane_self_removal
    user32 advapi32)
endif()
