# Corrections of the generated TarnC parser, run by cmake/Antlr.cmake right after runantlr
# (cmake -DGEN_DIR=<folder> -P patch_generated.cmake). Each correction must find its target
# text exactly once; a generator that writes something else stops the build here instead of
# leaving the fault in place unnoticed.

function(tarn_patch file old new what)
  file(READ "${GEN_DIR}/${file}" text)
  string(FIND "${text}" "${old}" first)
  string(FIND "${text}" "${old}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "patch_generated.cmake: ${what}: expected text not found once in ${file}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE "${GEN_DIR}/${file}" "${text}")
endfunction()

# getTokenName indexes the name table with any type below the table's end: a negative type
# would read before the table. Answer null for it, as for every type past the last name.
tarn_patch(TC_Parser.hpp
  "if( type > getNumTokens() ) return 0;"
  "if( type < 0 || type > getNumTokens() ) return 0;"
  "negative token type in getTokenName")
