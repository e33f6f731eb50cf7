// TarnBasic lexer and parser, reduced to what the compiler needs before the full
// TarnBasic front end exists: line markers, pragmas (with the Language switch in both
// directions) and thread directives. Anything else in TarnBasic input is a syntax error.
//
// The token numbers and the 117-entry token-name table are the final ones (imported from
// TarnBasicTokenTypes.txt), so the full grammar can replace this file without touching
// its users. No lexer rule may be added beyond the names of the vocabulary: every rule
// would take a token number of its own.

header "pre_include_hpp" {
#include <antlr/RecognitionException.hpp>
#include "codegen.hpp"
#include "directives.hpp"
#include "syntax_errors.hpp"
class TBAS_Lexer;
}

header "post_include_cpp" {
#include "TBAS_Lexer.hpp"
}

options {
    language = "Cpp";
}

class TBAS_Parser extends Parser;
options {
    importVocab = TarnBasic;
    exportVocab = TBAS_Lexer;
    k = 1;
    buildAST = false;
    defaultErrorHandler = true;
}
{
public:
    // The lexer that feeds this parser; set by the compile driver. Line markers set its line.
    TBAS_Lexer* lexer = nullptr;

    using ANTLR_USE_NAMESPACE(antlr)LLkParser::reportError;
    // Syntax errors become compiler message lines and count as errors.
    void reportError(const ANTLR_USE_NAMESPACE(antlr)RecognitionException& ex) override
    {
        report_syntax_error(ex, getTokenNames(), getNumTokens());
    }
}

// The environment's Language line carries a second quoted word after the dialect's name;
// it is the first token of the nested parse and is dropped here.
program
    :   (BAS_STRING_LITERAL)?
        (BAS_LES)*
        (topLevel)*
        EOF
    ;

topLevel
    :   BAS_HASH directive (BAS_LES)*
    ;

directive
{
    valdesc nr, a, b;
}
    :   ("xline" | "line") n:BAS_DECIMALINT
        {
            // Before the file name is read: the line end of the marker line raises the
            // line to the marker's number.
            if (lexer)
                set_marker_line(*lexer, n->getText());
        }
        f:BAS_STRING_LITERAL
        { g_codegen.set_source_file(f); }
    |   "pragma" name:BAS_IDENT value:BAS_STRING_LITERAL
        { g_codegen.pragma(name, value); }
    |   "thread" nr=intConst BAS_COMMA a=intConst BAS_COMMA b=intConst
        { g_codegen.thread_setup(&nr, &a, &b); }
    ;

intConst returns [valdesc v = valdesc()]
    :   t1:BAS_DECIMALINT { v = g_codegen.getval_token(VAL_DEC, t1); }
    |   t2:BAS_HEXAINT    { v = g_codegen.getval_token(VAL_HEX, t2); }
    |   t3:BAS_HEXAINT2   { v = g_codegen.getval_token(VAL_HEX2, t3); }
    |   t4:BAS_BINAINT    { v = g_codegen.getval_token(VAL_BIN, t4); }
    ;


class TBAS_Lexer extends Lexer;
options {
    importVocab = TarnBasic;
    exportVocab = TBAS_Lexer;
    k = 1;
    charVocabulary = '\0'..'\377';
    testLiterals = false;
    caseSensitive = true;
    caseSensitiveLiterals = true;
    defaultErrorHandler = true;
}
{
public:
    // The run time appends the end-of-input marker as a 0xFF byte to the token text when
    // error recovery consumes at the end of the input; the end of input is no character.
    void consume() override
    {
        if (LA(1) != EOF_CHAR) {
            ANTLR_USE_NAMESPACE(antlr)CharScanner::consume();
            return;
        }
        if (inputState->guessing == 0)
            inputState->column++;
        inputState->getInput().consume();
    }
}

BAS_WHITESPACE
    :   (' ' | '\t' | '\r') { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

BAS_LES
    :   '\n' { newline(); }
    ;

BAS_SINGLE_COMMENT
    :   '\'' (~'\n')* { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

BAS_HASH : '#' ;

BAS_COMMA : ',' ;

BAS_IDENT
options { testLiterals = true; }
    :   ('a'..'z' | 'A'..'Z' | '_') ('a'..'z' | 'A'..'Z' | '_' | '0'..'9')*
    ;

// A string ends at its closing quote; one left open ends before the line end.
BAS_STRING_LITERAL
    :   '"' (~('"' | '\n' | '\\') | '\\' ~'\n')*
        (options { greedy = true; } : '"')?
    ;

// Integer literals: decimal, "0x" and "&H" hexadecimal, "0b" binary.
BAS_CONSTANT
    :   '0'
        (   ('x' | 'X') (BAS_DIGIT)+ { $setType(BAS_HEXAINT); }
        |   ('b' | 'B') ('0' | '1')+ { $setType(BAS_BINAINT); }
        |   ('0'..'9')* { $setType(BAS_DECIMALINT); }
        )
    |   ('1'..'9') ('0'..'9')* { $setType(BAS_DECIMALINT); }
    |   '&'
        (   'H' (BAS_DIGIT)+ { $setType(BAS_HEXAINT2); }
        |   { $setType(BAS_OTHER); }
        )
    ;

protected BAS_DIGIT
    :   '0'..'9' | 'a'..'f' | 'A'..'F'
    ;

// Every other byte is a token of its own, which the parser rejects.
BAS_OTHER
    :   ~('\n' | ' ' | '\t' | '\r' | '\'' | '#' | ',' | '"' | '&' | '0'..'9'
          | 'a'..'z' | 'A'..'Z' | '_')
    ;
