# The Program Manager group removal over DDE (Windows only).
if(WIN32)
  add_library(ulvane_program_group STATIC
    ${CMAKE_CURRENT_LIST_DIR}/dde_client.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_group.cpp)
  target_include_directories(ulvane_program_group PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(ulvane_program_group PUBLIC user32)
endif()
