# The device's programs and libraries.
#
#   ppc_add_program(<target> <source>... [RESOURCES <rc-file>] [DEVICE_PATH <path>]
#                   [MENU_ENTRY <name> [MENU_ICON <ico-file>]])
#
# A program of the device: a host executable linking the device layer, with
# its compiled resources. MENU_ENTRY puts it in the device's Start menu under
# that name: a shortcut "\Windows\Start Menu\<name>.lnk" to its device path,
# with the icon of its resources beside it (<name>.ico). Its symbols are exported and the layer's libraries
# are linked whole, so that the device libraries it loads find every call of
# the layer in it (ppc_export_device_layer). The host's libraries under the
# layer are linked statically and kept out of what it shows
# (ppc_use_static_host_libraries, cmake/PpcHostLibraries.cmake).
#
#   ppc_add_device_library(<target> <source>... EXPORTS <def-file> [RESOURCES <rc-file>]
#                          [OUTPUT_NAME <file-name>] [DEVICE_PATH <path>])
#
# A device library: a host shared object (<file-name>, default <target>.dll)
# that carries its own export table, made from the module-definition file
# (cmake/PpcExports.cmake says what it holds), and its own resources. It
# links nothing of the layer but its headers: the calls it makes into the
# layer resolve to the program that loads it. Only the table's symbol is
# visible; the exported functions are extern "C" functions of its sources.
#
#   ppc_export_device_layer(<target>)
#
# For a test that loads device libraries: what ppc_add_program does to link.
#
# DEVICE_PATH is where scripts/prepare-device installs the file on the
# device, from its root with "/" between folders ("/Windows/Notes.exe"). The
# list of those files is written by ppc_write_device_files().

include_guard(GLOBAL)
include(PpcResources)
include(PpcHostLibraries)

# The layer's static libraries (PPC_LAYER_LIBRARIES, from
# platform/CMakeLists.txt) are linked whole into programs.
function(ppc_export_device_layer target)
  if(NOT PPC_LAYER_LIBRARIES)
    message(FATAL_ERROR "ppc_export_device_layer(${target}): the layer's libraries are not known here")
  endif()
  set_property(TARGET ${target} PROPERTY ENABLE_EXPORTS ON)
  foreach(library IN LISTS PPC_LAYER_LIBRARIES)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${library} WHOLE_ARCHIVE)
  endforeach()
endfunction()

function(ppc_install_on_device target device_path)
  if(NOT device_path MATCHES "^/[^\\\\]+$")
    message(FATAL_ERROR "${target}: DEVICE_PATH \"${device_path}\" must start at the root with \"/\"")
  endif()
  set_property(GLOBAL APPEND PROPERTY PPC_DEVICE_FILES "${target}")
  set_property(GLOBAL PROPERTY PPC_DEVICE_PATH_${target} "${device_path}")
endfunction()

function(ppc_add_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "RESOURCES;DEVICE_PATH;MENU_ENTRY;MENU_ICON" "")
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ppc_platform)
  if(arg_RESOURCES)
    ppc_embed_resources(${target} ${arg_RESOURCES})
  endif()
  ppc_export_device_layer(${target})
  ppc_use_static_host_libraries(${target})
  if(arg_DEVICE_PATH)
    ppc_install_on_device(${target} "${arg_DEVICE_PATH}")
  endif()
  if(arg_MENU_ENTRY)
    if(NOT arg_DEVICE_PATH)
      message(FATAL_ERROR "${target}: MENU_ENTRY needs a DEVICE_PATH to start")
    endif()
    ppc_add_menu_entry(${target} "${arg_MENU_ENTRY}" "${arg_DEVICE_PATH}" "${arg_MENU_ICON}")
  endif()
endfunction()

# The Start menu's shortcut to a program, as the device keeps them: a file
# holding the length of the quoted path, "#" and the path.
function(ppc_add_menu_entry target name device_path icon)
  string(REPLACE "/" "\\" shown_path "${device_path}")
  set(quoted "\"${shown_path}\"")
  string(LENGTH "${quoted}" quoted_length)
  set(shortcut "${CMAKE_BINARY_DIR}/start-menu/${name}.lnk")
  file(WRITE "${shortcut}" "${quoted_length}#${quoted}")
  set_property(GLOBAL APPEND PROPERTY PPC_DEVICE_DATA "/Windows/Start Menu/${name}.lnk\t${shortcut}\t${target}_menu_entry")
  if(icon)
    get_filename_component(icon_file "${icon}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY PPC_DEVICE_DATA "/Windows/Start Menu/${name}.ico\t${icon_file}\t${target}_menu_icon")
  endif()
endfunction()

function(ppc_add_device_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORTS;RESOURCES;OUTPUT_NAME;DEVICE_PATH" "")
  if(NOT arg_EXPORTS)
    message(FATAL_ERROR "ppc_add_device_library(${target}): EXPORTS names no module-definition file")
  endif()
  get_filename_component(def_file "${arg_EXPORTS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(table_source "${CMAKE_CURRENT_BINARY_DIR}/ppc_exports/${target}/library_table.cpp")
  set(resources_symbol "")
  if(arg_RESOURCES)
    set(resources_symbol ppc_library_resources)
  endif()
  add_custom_command(
    OUTPUT "${table_source}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/ppc_exports/${target}"
    COMMAND "${CMAKE_COMMAND}" "-DPPC_DEF_INPUT=${def_file}" "-DPPC_DEF_OUTPUT=${table_source}"
            "-DPPC_DEF_TABLE_HEADER=${PROJECT_SOURCE_DIR}/platform/libraries/library_table.h"
            "-DPPC_DEF_RESOURCES=${resources_symbol}" -P "${PROJECT_SOURCE_DIR}/cmake/PpcExports.cmake"
    DEPENDS "${def_file}" "${PROJECT_SOURCE_DIR}/cmake/PpcExports.cmake"
            "${PROJECT_SOURCE_DIR}/platform/libraries/library_table.h"
    COMMENT "Export table of ${target} from ${arg_EXPORTS}"
    VERBATIM)

  add_library(${target} MODULE ${arg_UNPARSED_ARGUMENTS} "${table_source}")
  if(NOT arg_OUTPUT_NAME)
    set(arg_OUTPUT_NAME "${target}.dll")
  endif()
  # Hidden by default: the library's functions never stand in for the
  # program's, nor for another library's of the same name.
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME "${arg_OUTPUT_NAME}"
                        CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # The layer's headers only: its calls resolve to the loading program.
  target_link_libraries(${target} PRIVATE ppc_headers)
  if(arg_RESOURCES)
    ppc_embed_resources(${target} ${arg_RESOURCES} SYMBOL ${resources_symbol})
  endif()
  if(arg_DEVICE_PATH)
    ppc_install_on_device(${target} "${arg_DEVICE_PATH}")
  endif()
endfunction()

# Writes <build>/device-files.txt, one file a line: its device path, the
# built file and the target, separated by tabs; and the target device_files,
# which builds them all. Called once, after every program and library is added.
function(ppc_write_device_files)
  get_property(targets GLOBAL PROPERTY PPC_DEVICE_FILES)
  set(content "")
  foreach(target IN LISTS targets)
    get_property(device_path GLOBAL PROPERTY PPC_DEVICE_PATH_${target})
    string(APPEND content "${device_path}\t$<TARGET_FILE:${target}>\t${target}\n")
  endforeach()
  get_property(data GLOBAL PROPERTY PPC_DEVICE_DATA)
  foreach(line IN LISTS data)
    string(APPEND content "${line}\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/device-files.txt" CONTENT "${content}")
  add_custom_target(device_files)
  if(targets)
    add_dependencies(device_files ${targets})
  endif()
endfunction()
