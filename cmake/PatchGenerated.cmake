# Corrections of a generated parser, run by cmake/Antlr.cmake right after runantlr
# (cmake -DGEN_DIR=<folder> -DPARSER_HEADER=<file name> -P PatchGenerated.cmake), the same for
# both grammars. Each correction must find its target text exactly once; a generator that
# writes something else stops the build here instead of leaving the fault in place unnoticed.

function(tarn_patch file old new what)
  file(READ "${GEN_DIR}/${file}" text)
  string(FIND "${text}" "${old}" first)
  string(FIND "${text}" "${old}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "PatchGenerated.cmake: ${what}: expected text not found once in ${file}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE "${GEN_DIR}/${file}" "${text}")
endfunction()

if(NOT GEN_DIR OR NOT PARSER_HEADER)
  message(FATAL_ERROR "PatchGenerated.cmake: GEN_DIR and PARSER_HEADER must be given")
endif()

# getTokenName indexes the name table with any type below the table's end: a negative type
# would read before the table. Answer null for it, as for every type past the last name.
tarn_patch(${PARSER_HEADER}
  "if( type > getNumTokens() ) return 0;"
  "if( type < 0 || type > getNumTokens() ) return 0;"
  "negative token type in getTokenName")
