# ulvane_add_resources(TARGET DESCRIPTION text [EXECUTION_LEVEL level [WINDOWED]])
#   Gives a shipped file its version resource (VERSIONINFO: the maker, the
#   product, the project's version, the file's own description and names)
#   and, with EXECUTION_LEVEL, a program's manifest (resource type 24, id 1):
#   that execution level (asInvoker, requireAdministrator), the Windows
#   versions from Vista to 10 and 11 and, for a WINDOWED program, DPI
#   awareness and the common controls 6. Both are generated into the build
#   tree from the project's version, so that nothing else states it.
set(ULVANE_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(ulvane_add_resources target)
  cmake_parse_arguments(R "WINDOWED" "DESCRIPTION;EXECUTION_LEVEL" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  get_target_property(internal_name ${target} OUTPUT_NAME)
  if(NOT internal_name)
    set(internal_name ${target})
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    set(file_type VFT_DLL)
    set(original_filename ${internal_name}.dll)
  else()
    set(file_type VFT_APP)
    set(original_filename ${internal_name}.exe)
  endif()
  set(description "${R_DESCRIPTION}")
  if(ULVANE_64BIT)
    string(APPEND description " (64-bit)")
    set(architecture amd64)
  else()
    set(architecture x86)
  endif()
  # Four numbers for the binary fields and the manifest's assemblyIdentity.
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," version_commas)
  list(JOIN numbers "." version_dotted)

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources)
  set(manifest_resource "")
  set(manifest "")
  if(R_EXECUTION_LEVEL)
    set(execution_level ${R_EXECUTION_LEVEL})
    set(windowed_settings "")
    if(R_WINDOWED)
      file(READ ${ULVANE_RESOURCE_DIR}/windowed-settings.manifest.in windowed_settings)
      string(CONFIGURE "${windowed_settings}" windowed_settings @ONLY)
    endif()
    configure_file(${ULVANE_RESOURCE_DIR}/program.manifest.in ${dir}/${internal_name}.manifest @ONLY)
    set(manifest_resource "1 24 \"${dir}/${internal_name}.manifest\"")
    set(manifest ${dir}/${internal_name}.manifest)
  endif()
  configure_file(${ULVANE_RESOURCE_DIR}/version.rc.in ${dir}/${internal_name}.rc @ONLY)
  add_custom_command(
    OUTPUT ${dir}/${internal_name}_res.obj
    COMMAND ${CMAKE_RC_COMPILER} -i ${dir}/${internal_name}.rc -o ${dir}/${internal_name}_res.obj
    DEPENDS ${dir}/${internal_name}.rc ${manifest}
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${internal_name}_res.obj)
endfunction()
