# Corrections of the generated TarnBasic parser, run after runantlr (see cmake/Antlr.cmake).
# The generated getTokenName only tests the upper bound and would index the name table with
# a negative token type; a negative type has no name.
set(parser_hpp "${GEN_DIR}/TBAS_Parser.hpp")
file(READ "${parser_hpp}" text)
set(old "if( type > getNumTokens() ) return 0;")
string(FIND "${text}" "${old}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "fix_generated: getTokenName not found in ${parser_hpp}")
endif()
string(REPLACE "${old}" "if( type < 0 || type > getNumTokens() ) return 0;" text "${text}")
file(WRITE "${parser_hpp}" "${text}")
