# Compiled resources for program targets.
#
#   ppc_embed_resources(<target> <rc-file> [SYMBOL <name>])
#
# Compiles the resource script with llvm-rc into a .res file in the build tree
# and adds to <target> a generated source that holds its bytes:
#   extern "C" const unsigned char <name>[];
#   extern "C" const unsigned long <name>_size;
# <name> is ppc_program_resources unless SYMBOL says otherwise; the device
# layer registers ppc_program_resources as the program's module.
#
# We preprocess with clang ourselves instead of letting llvm-rc do it: llvm-rc
# looks for a program called exactly "clang" next to itself or on PATH and,
# when it finds none, silently compiles the unpreprocessed script. Doing it
# here also gives a depfile, so the script is compiled again whenever one of
# the headers it includes changes.
#
# Run with -P (PPC_RES_INPUT, PPC_RES_OUTPUT, PPC_RES_SYMBOL set), this file
# turns a .res file into that C++ source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${PPC_RES_INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  if(byte_count EQUAL 0)
    message(FATAL_ERROR "${PPC_RES_INPUT} is empty")
  endif()
  # Sixteen bytes a line, each as 0xNN.
  string(REPEAT "[0-9a-f]" 32 line_pattern)
  string(REGEX REPLACE "(${line_pattern})" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Aligned so that programs may read templates in place through the
  # platform's structures.
  file(WRITE "${PPC_RES_OUTPUT}"
       "// Generated from ${PPC_RES_INPUT}; do not edit.\n"
       "extern \"C\" {\n"
       "extern const unsigned char ${PPC_RES_SYMBOL}[];\n"
       "extern const unsigned long ${PPC_RES_SYMBOL}_size;\n"
       "alignas(16) const unsigned char ${PPC_RES_SYMBOL}[] = {\n${bytes}\n};\n"
       "const unsigned long ${PPC_RES_SYMBOL}_size = ${byte_count};\n"
       "}\n")
  return()
endif()

find_program(PPC_LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(PPC_RC_CLANG NAMES clang clang-14 REQUIRED)

function(ppc_embed_resources target rc_file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SYMBOL" "")
  if(NOT arg_SYMBOL)
    set(arg_SYMBOL ppc_program_resources)
  endif()
  get_filename_component(rc_file "${rc_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(rc_folder "${rc_file}" DIRECTORY)
  get_filename_component(rc_name "${rc_file}" NAME_WE)

  set(out_folder "${CMAKE_CURRENT_BINARY_DIR}/ppc_resources/${target}")
  set(preprocessed "${out_folder}/${rc_name}.rcpp")
  set(res_file "${out_folder}/${rc_name}.res")
  set(depfile "${out_folder}/${rc_name}.d")
  set(source "${out_folder}/${arg_SYMBOL}.cpp")

  # Pictures and other files the script names are not seen by the
  # preprocessor, so the whole folder counts.
  file(GLOB folder_files CONFIGURE_DEPENDS "${rc_folder}/*")
  # <windows.h> and <aygshell.h>: the device's public headers.
  get_target_property(header_folders ppc_headers INTERFACE_INCLUDE_DIRECTORIES)
  list(TRANSFORM header_folders PREPEND "-I")

  # The target and defines are those llvm-rc itself would give clang.
  add_custom_command(
    OUTPUT "${res_file}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_folder}"
    COMMAND "${PPC_RC_CLANG}" --driver-mode=gcc -target x86_64-pc-windows-msvc-coff -E -xc
            -DRC_INVOKED "-I${rc_folder}" ${header_folders}
            -MD -MF "${depfile}" -MT "${res_file}" -o "${preprocessed}" "${rc_file}"
    # The input is named relative to the output folder: llvm-rc reads a
    # leading "/" as an option, so an absolute path such as "/check/..."
    # would be taken for its /C (code page) switch.
    COMMAND "${CMAKE_COMMAND}" -E chdir "${out_folder}"
            "${PPC_LLVM_RC}" /no-preprocess /I "${rc_folder}" /FO "${rc_name}.res" "${rc_name}.rcpp"
    DEPENDS "${rc_file}" ${folder_files}
    DEPFILE "${depfile}"
    COMMENT "Compiling resources ${rc_file}"
    VERBATIM)

  add_custom_command(
    OUTPUT "${source}"
    COMMAND "${CMAKE_COMMAND}" -DPPC_RES_INPUT=${res_file} -DPPC_RES_OUTPUT=${source}
            -DPPC_RES_SYMBOL=${arg_SYMBOL} -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS "${res_file}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Embedding ${res_file}"
    VERBATIM)

  target_sources(${target} PRIVATE "${source}")
endfunction()
