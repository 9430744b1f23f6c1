# The host's libraries under the layer (SQLite, FreeType, libpng and the C++
# runtime), linked statically into the device's programs and as shared
# libraries into everything else.
#
#   ppc_host_library(<name> <shared-target> ARCHIVES <archive>... [SYSTEM <library>...])
#
# An interface target <name> for the layer's libraries to link instead of
# <shared-target>. A target whose PPC_STATIC_HOST_LIBRARIES property is on
# (ppc_use_static_host_libraries) links the archives (file names such as
# libsqlite3.a, with what they need in turn) and the SYSTEM libraries
# (-lm) in its place. Without every archive, or with the option off, it is
# <shared-target> for all.
#
#   ppc_use_static_host_libraries(<target>)
#
# Switches a program to the archives and the static C++ runtime, and keeps
# their symbols out of the ones it shows to the device libraries it loads:
# those bring their own runtime, and see only the layer's calls.
#
# Why: a program that starts and quits spends much of its time in the
# dynamic loader mapping and relocating these libraries (libstdc++ alone
# has thousands of relocations), and in the page faults that causes.

include_guard(GLOBAL)

# Sanitizer and fuzzing builds keep their runtimes' usual shared layout.
if(PPC_SANITIZE OR PPC_SANITIZE_THREADS OR PPC_FUZZ)
  set(ppc_static_default OFF)
else()
  set(ppc_static_default ON)
endif()
option(PPC_STATIC_HOST_LIBRARIES "Link the host's libraries and C++ runtime statically into the device's programs"
       ${ppc_static_default})

set(ppc_host_libraries_folder ${CMAKE_CURRENT_LIST_DIR})
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" PPC_LINKER_PACKS_RELATIVE_RELOCATIONS)

# Archives of the host libraries that programs link; their names for --exclude-libs.
set_property(GLOBAL PROPERTY PPC_HOST_ARCHIVE_NAMES "")

function(ppc_host_library name shared_target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ARCHIVES;SYSTEM")
  add_library(${name} INTERFACE)
  set(archives "")
  set(missing "")
  foreach(archive IN LISTS arg_ARCHIVES)
    string(MAKE_C_IDENTIFIER "PPC_ARCHIVE_${archive}" variable)
    find_library(${variable} NAMES ${archive})
    if(${variable})
      list(APPEND archives "${${variable}}")
    else()
      list(APPEND missing "${archive}")
    endif()
  endforeach()
  if(NOT PPC_STATIC_HOST_LIBRARIES OR missing)
    if(PPC_STATIC_HOST_LIBRARIES)
      message(STATUS "${name}: ${missing} not found; programs load ${shared_target} as a shared library")
    endif()
    target_link_libraries(${name} INTERFACE ${shared_target})
    return()
  endif()
  # Decided per linking target: the layer's libraries are shared by programs and tests.
  set(static "$<BOOL:$<TARGET_PROPERTY:PPC_STATIC_HOST_LIBRARIES>>")
  foreach(item IN LISTS archives arg_SYSTEM)
    target_link_libraries(${name} INTERFACE "$<${static}:${item}>")
  endforeach()
  target_link_libraries(${name} INTERFACE "$<$<NOT:${static}>:${shared_target}>")
  # The headers whichever way it links.
  target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${shared_target},INTERFACE_INCLUDE_DIRECTORIES>)
  foreach(archive IN LISTS arg_ARCHIVES)
    set_property(GLOBAL APPEND PROPERTY PPC_HOST_ARCHIVE_NAMES "${archive}")
  endforeach()
endfunction()

function(ppc_use_static_host_libraries target)
  if(NOT PPC_STATIC_HOST_LIBRARIES)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY PPC_STATIC_HOST_LIBRARIES ON)
  get_property(names GLOBAL PROPERTY PPC_HOST_ARCHIVE_NAMES)
  list(APPEND names libstdc++.a libgcc.a libgcc_eh.a)
  list(REMOVE_DUPLICATES names)
  list(JOIN names ":" hidden)
  # Sections nothing reaches are left out (the archives are built a function
  # to a section): the kernel maps a program's code in runs of pages around
  # each one touched, so unused code beside used code costs memory too.
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc "LINKER:--exclude-libs,${hidden}"
                      "LINKER:--gc-sections")
  # The static runtime brings thousands of relative relocations, each 24
  # bytes read at start; packed, they take a few kB.
  if(PPC_LINKER_PACKS_RELATIVE_RELOCATIONS)
    target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
  # The code a search runs goes first, together (bench/hot_code_order.sh
  # writes the list), rather than scattered among code never run.
  set(order ${ppc_host_libraries_folder}/hot_code.ld)
  target_link_options(${target} PRIVATE "LINKER:-T,${order}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
endfunction()
