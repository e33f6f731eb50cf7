# Generating lexers and parsers from ANTLR 2 grammars at build time.
#
# tarn_antlr_grammar(<target>
#     GRAMMAR <file.g>
#     VOCAB <vocabulary file> VOCAB_NAME <name used by importVocab>
#     OUTPUTS <generated file names, e.g. TC_Lexer.cpp TC_Lexer.hpp ...>
#     PARSER_HEADER <the generated parser's header, e.g. TC_Parser.hpp>
#     [LINK <libraries the generated code needs>])
#
# The vocabulary file is copied into the output folder as <VOCAB_NAME>TokenTypes.txt,
# where ANTLR's importVocab looks for it, so that the token numbers are exactly the
# hand-written ones. The generated sources land in the build tree and form a static
# library <target>; nothing generated is ever written into the source tree.
# PatchGenerated.cmake (beside this file) then corrects the generated parser header; each
# correction must match exactly once, so a different generator output stops the build.

find_program(RUNANTLR_EXECUTABLE runantlr REQUIRED)
find_path(ANTLR_INCLUDE_DIR antlr/CharScanner.hpp REQUIRED)
find_library(ANTLR_LIBRARY NAMES antlr-pic antlr REQUIRED)

if(NOT TARGET antlr::runtime)
  add_library(antlr::runtime STATIC IMPORTED GLOBAL)
  set_target_properties(antlr::runtime PROPERTIES
    IMPORTED_LOCATION "${ANTLR_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${ANTLR_INCLUDE_DIR}")
endif()

set(TARN_ANTLR_RUNNER "${CMAKE_CURRENT_LIST_DIR}/RunAntlr.cmake")
set(TARN_ANTLR_PATCHER "${CMAKE_CURRENT_LIST_DIR}/PatchGenerated.cmake")

function(tarn_antlr_grammar target)
  cmake_parse_arguments(ARG "" "GRAMMAR;VOCAB;VOCAB_NAME;PARSER_HEADER" "OUTPUTS;LINK" ${ARGN})
  if(NOT ARG_PARSER_HEADER IN_LIST ARG_OUTPUTS)
    message(FATAL_ERROR "tarn_antlr_grammar(${target}): PARSER_HEADER must be one of the OUTPUTS")
  endif()
  get_filename_component(grammar "${ARG_GRAMMAR}" ABSOLUTE)
  get_filename_component(vocab "${ARG_VOCAB}" ABSOLUTE)
  set(gen_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_gen")
  set(outputs)
  foreach(f IN LISTS ARG_OUTPUTS)
    list(APPEND outputs "${gen_dir}/${f}")
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -DRUNANTLR=${RUNANTLR_EXECUTABLE} -DGRAMMAR=${grammar}
            -DVOCAB=${vocab} -DVOCAB_NAME=${ARG_VOCAB_NAME} -DGEN_DIR=${gen_dir}
            -P ${TARN_ANTLR_RUNNER}
    COMMAND ${CMAKE_COMMAND} -DGEN_DIR=${gen_dir} -DPARSER_HEADER=${ARG_PARSER_HEADER}
            -P ${TARN_ANTLR_PATCHER}
    DEPENDS ${grammar} ${vocab} ${TARN_ANTLR_RUNNER} ${TARN_ANTLR_PATCHER}
    COMMENT "Generating ${target} from ${ARG_GRAMMAR}"
    VERBATIM)
  list(FILTER outputs INCLUDE REGEX "\\.cpp$")
  add_library(${target} STATIC ${outputs})
  target_include_directories(${target} PUBLIC ${gen_dir})
  target_link_libraries(${target} PUBLIC antlr::runtime ${ARG_LINK})
  # Generated code is not ours to keep warning-free.
  target_compile_options(${target} PRIVATE -w)
endfunction()
