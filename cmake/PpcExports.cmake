# Turns a device library's module-definition file into the C++ source of its
# export table (platform/libraries/library_table.h). Run with -P and
# PPC_DEF_INPUT, PPC_DEF_OUTPUT, PPC_DEF_TABLE_HEADER, PPC_DEF_RESOURCES (the
# resources' symbol, or empty).
#
# The file is the platform's own format, one export a line under EXPORTS:
#   entryname[=internalname] [@ordinal [NONAME]] [PRIVATE]
# Comments start with ";". internalname is the C function that the library
# defines (extern "C"); without it the entry name is the function's name. A
# decorated entry name ("?PowerMacro@@YA...") therefore needs one. Exports
# without an ordinal take the lowest numbers that are free.
cmake_minimum_required(VERSION 3.25)

function(ppc_exports_fail message)
  message(FATAL_ERROR "${PPC_DEF_INPUT}:${line_number}: ${message}")
endfunction()

# Comments go before the text is split into lines: a ";" would split it too.
file(READ "${PPC_DEF_INPUT}" text)
string(REGEX REPLACE ";[^\n]*" "" text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(in_exports FALSE)
set(line_number 0)
set(entries "")
set(used_ordinals "")
set(used_names "")
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^(LIBRARY|NAME)([ \t].*)?$")
    continue()
  endif()
  if(line STREQUAL "EXPORTS")
    set(in_exports TRUE)
    continue()
  endif()
  if(line MATCHES "^(DESCRIPTION|STACKSIZE|HEAPSIZE|SECTIONS|VERSION|IMPORTS|STUB)([ \t].*)?$")
    ppc_exports_fail("${CMAKE_MATCH_1} is not used by device libraries")
  endif()
  if(NOT in_exports)
    ppc_exports_fail("an export before EXPORTS")
  endif()
  if(NOT line MATCHES "^([^ \t=]+)(=([^ \t]+))?([ \t]+@[ \t]*([0-9]+))?([ \t]+NONAME)?([ \t]+PRIVATE)?$")
    ppc_exports_fail("cannot read \"${line}\" (entryname[=internalname] [@ordinal [NONAME]] [PRIVATE])")
  endif()
  set(entry "${CMAKE_MATCH_1}")
  set(internal "${CMAKE_MATCH_3}")
  set(ordinal "${CMAKE_MATCH_5}")
  set(noname "${CMAKE_MATCH_6}")
  if(internal STREQUAL "")
    set(internal "${entry}")
  endif()
  if(NOT internal MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    ppc_exports_fail("\"${internal}\" is no C function name: write ${entry}=FunctionName")
  endif()
  if(NOT noname STREQUAL "" AND ordinal STREQUAL "")
    ppc_exports_fail("NONAME needs an ordinal")
  endif()
  if(NOT ordinal STREQUAL "")
    math(EXPR ordinal "${ordinal}")
    if(ordinal LESS 1 OR ordinal GREATER 65535)
      ppc_exports_fail("ordinal ${ordinal} is not between 1 and 65535")
    endif()
    if(ordinal IN_LIST used_ordinals)
      ppc_exports_fail("ordinal ${ordinal} is used twice")
    endif()
    list(APPEND used_ordinals ${ordinal})
  endif()
  if(noname STREQUAL "")
    # The names are compared whole; a list element must not hold ";".
    string(HEX "${entry}" entry_key)
    if(entry_key IN_LIST used_names)
      ppc_exports_fail("\"${entry}\" is exported twice")
    endif()
    list(APPEND used_names "${entry_key}")
  endif()
  list(APPEND entries "${line_number}")
  set(entry_${line_number} "${entry}")
  set(internal_${line_number} "${internal}")
  set(ordinal_${line_number} "${ordinal}")
  set(noname_${line_number} "${noname}")
endforeach()

# Ordinals for the exports that name none.
set(next_free 1)
foreach(number IN LISTS entries)
  if(ordinal_${number} STREQUAL "")
    while(next_free IN_LIST used_ordinals)
      math(EXPR next_free "${next_free} + 1")
    endwhile()
    set(ordinal_${number} ${next_free})
    list(APPEND used_ordinals ${next_free})
  endif()
endforeach()

set(declarations "")
set(rows "")
set(declared "")
foreach(number IN LISTS entries)
  set(internal "${internal_${number}}")
  if(NOT internal IN_LIST declared)
    # The function's real type does not matter here: only its address is taken.
    string(APPEND declarations "void ${internal}();\n")
    list(APPEND declared "${internal}")
  endif()
  if(noname_${number} STREQUAL "")
    # "\?" keeps "??x" from reading as a trigraph under older standards.
    string(REPLACE "\\" "\\\\" literal "${entry_${number}}")
    string(REPLACE "\"" "\\\"" literal "${literal}")
    string(REPLACE "?" "\\?" literal "${literal}")
    set(literal "\"${literal}\"")
  else()
    set(literal "nullptr")
  endif()
  string(APPEND rows "    {${literal}, ${ordinal_${number}}, ${internal}},\n")
endforeach()
list(LENGTH entries count)

if(PPC_DEF_RESOURCES)
  string(APPEND declarations "extern const unsigned char ${PPC_DEF_RESOURCES}[];\n"
                             "extern const unsigned long ${PPC_DEF_RESOURCES}_size;\n")
  set(resources "${PPC_DEF_RESOURCES}, &${PPC_DEF_RESOURCES}_size")
else()
  set(resources "nullptr, nullptr")
endif()
if(count EQUAL 0)
  set(table "")
  set(exports "nullptr, 0")
else()
  set(table "const ppc::libraries::LibraryExport exports[] = {\n${rows}};\n")
  set(exports "exports, ${count}")
endif()

file(WRITE "${PPC_DEF_OUTPUT}.new"
     "// Generated from ${PPC_DEF_INPUT}; do not edit.\n"
     "#include \"${PPC_DEF_TABLE_HEADER}\"\n\n"
     "extern \"C\" {\n${declarations}}\n\n"
     "namespace {\n${table}}  // namespace\n\n"
     "// The one symbol the library shows: the loader finds the table through it.\n"
     "extern \"C\" __attribute__((visibility(\"default\"))) const ppc::libraries::LibraryTable ppc_device_library = {\n"
     "    ppc::libraries::kLibraryMagic, ppc::libraries::kLibraryVersion, ${exports}, ${resources}};\n")
file(COPY_FILE "${PPC_DEF_OUTPUT}.new" "${PPC_DEF_OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${PPC_DEF_OUTPUT}.new")
