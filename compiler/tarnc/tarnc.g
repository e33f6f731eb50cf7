// TarnC: lexer TC_Lexer and parser TC_Parser.
//
// Generated with runantlr at build time (cmake/Antlr.cmake). The token numbers come from the
// hand-written vocabulary tarnc_tokens.txt (importVocab TarnC); the parser exports them as
// TC_LexerTokenTypes, which the lexer shares because both grammars live in this one file.
// patch_generated.cmake corrects the generated parser after generation.

header "pre_include_hpp" {
// Generated from compiler/tarnc/tarnc.g; do not edit.
}

options {
    language = "Cpp";
}

// ---------------------------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------------------------

class TC_Parser extends Parser;
options {
    importVocab = TarnC;
    exportVocab = TC_Lexer;
    k = 1;
    buildAST = false;
    defaultErrorHandler = true;
}

program
    : EOF
    ;

// ---------------------------------------------------------------------------------------------
// Lexer
// ---------------------------------------------------------------------------------------------

class TC_Lexer extends Lexer;
options {
    k = 3;
    charVocabulary = '\3'..'\377';
    caseSensitive = true;
    caseSensitiveLiterals = true;
    testLiterals = true;
    defaultErrorHandler = true;
}

{
public:
    // A rule that fails recovers by consuming the offending character and then everything up
    // to the end of input. When the offending "character" is the end of input itself, the run
    // time would append the end marker (-1, a 0xFF byte) to the token's text; here nothing is
    // appended, the rest of the bookkeeping stays the run time's.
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

// Operators, in token-number order: within one length of look-ahead the generated dispatch
// tries the rules in the order written here, so the order is part of the lexer's behaviour.
AND         : '&' ;
OR          : '|' ;
XOR         : '^' ;
INV         : '~' ;
MOD         : '%' ;
MULT        : '*' ;
DIV         : '/' ;
PLUS        : '+' ;
MINUS       : '-' ;
SHL         : "<<" ;
SHR         : ">>" ;
EQUALS      : "==" ;
NOT_EQUALS  : "!=" ;
LESS        : '<' ;
LESSEQ      : "<=" ;
GREAT       : '>' ;
GREATEQ     : ">=" ;
DOLLAR      : '$' ;
MULTASGN    : "*=" ;
DIVASGN     : "/=" ;
PLUSASGN    : "+=" ;
MINUSASGN   : "-=" ;
SHLASGN     : "<<=" ;
SHRASGN     : ">>=" ;
SCOPE       : "::" ;
ASSIGN      : '=' ;
ANDL        : "&&" ;
ORL         : "||" ;
NOT         : '!' ;
ANDASGN     : "&=" ;
ORASGN      : "|=" ;
MODASGN     : "%=" ;
XORASGN     : "^=" ;
INC         : "++" ;
DEC         : "--" ;
HASH        : '#' ;
ELLIPSIS    : "..." ;

WHITESPACE
    : ( ' '
      | '\t'
      | '\r'
      | '\n' { newline(); }
      )
      { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

SINGLE_COMMENT
    : "//" ( ~('\n' | '\r') )* '\n'
      { newline(); $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// A star is body text unless a slash follows it; comments do not nest.
MULTI_COMMENT
    : "/*"
      ( options { generateAmbigWarnings = false; }
      : { LA(2) != '/' }? '*'
      | '\n' { newline(); }
      | '\r'
      | ~('*' | '\n' | '\r')
      )*
      "*/"
      { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// Characters that begin no other token: at sign, backslash, grave accent and twelve bytes of
// the Windows-1252 code page (euro, section, degree, acute, micro, umlauts, sharp s).
OTHER
    : '@' | '\\' | '`'
    | '\200' | '\247' | '\260' | '\264' | '\265'
    | '\304' | '\326' | '\334' | '\337' | '\344' | '\366' | '\374'
    ;

LPAREN          : '(' ;
RPAREN          : ')' ;
LCURLY          : '{' ;
RCURLY          : '}' ;
LBRACK          : '[' ;
RBRACK          : ']' ;
SEMI            : ';' ;
COLON           : ':' ;
COMMA           : ',' ;
DOT             : '.' ;
QUESTION        : '?' ;
EMPTY_BRACKETS  : "[]" ;

protected DIGIT          : '0'..'9' ;
protected SIGN           : ( PLUS | MINUS )? ;
protected UNSIGNEDSUFFIX : 'U' | 'u' ;
protected LONGSUFFIX     : 'L' | 'l' ;
protected EXPONENT       : ( 'E' | 'e' ) SIGN ( DIGIT )* ;

// Every literal: the text is kept exactly as written (quotes, escapes, prefixes, suffixes and
// line ends inside strings); the values are computed later from it by the code generator.
CONSTANT
    // Strings: parts that touch are one token; a part may end at its line end unclosed.
    : ( '"'
        ( '\\' ~('\n' | '\r')
        | ~('\n' | '\r' | '"' | '\\')
        )*
        ( '\n' { newline(); }
        | '\r'
        | '"'
        )
      )+
      { $setType(STRING_LITERAL); }
    | '\'' ( ~('\n' | '\r' | '\'') )+ '\''
      { $setType(CHAR_LITERAL); }
    | '0' ( 'x' | 'X' ) ( DIGIT | 'A'..'F' | 'a'..'f' )+
      { $setType(HEXAINT); }
      ( UNSIGNEDSUFFIX )? ( LONGSUFFIX )?
    | '0' ( 'b' | 'B' ) ( '0' | '1' )+
      { $setType(BINAINT); }
      ( UNSIGNEDSUFFIX )? ( LONGSUFFIX )?
    | '0' ( 'x' | 'X' )
      { $setType(OTHER); }
    | '0' ( 'b' | 'B' )
      { $setType(OTHER); }
    | ( ( DIGIT )+ ( '.' | 'E' | 'e' | 'F' | 'f' ) ) =>
      ( DIGIT )+ ( '.' ( DIGIT )* )? ( EXPONENT )? ( 'F' | 'f' )?
      { $setType(FLOAT); }
    | ( DIGIT )+
      { $setType(DECIMALINT); }
      ( UNSIGNEDSUFFIX )? ( LONGSUFFIX )?
    ;

ID
    : ( 'A'..'Z' | 'a'..'z' | '_' ) ( 'A'..'Z' | 'a'..'z' | '_' | '0'..'9' )*
    ;
