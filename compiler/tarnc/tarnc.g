// TarnC: lexer TC_Lexer and parser TC_Parser.
//
// Generated with runantlr at build time (cmake/Antlr.cmake). The token numbers come from the
// hand-written vocabulary tarnc_tokens.txt (importVocab TarnC); the parser exports them as
// TC_LexerTokenTypes, which the lexer shares because both grammars live in this one file.
// cmake/PatchGenerated.cmake corrects the generated parser after generation.

header "pre_include_hpp" {
// Generated from compiler/tarnc/tarnc.g; do not edit.
#include <antlr/RecognitionException.hpp>
#include <memory>
#include "codegen.hpp"
#include "directives.hpp"
#include "syntax_errors.hpp"
#include "char_source.hpp"
#include "character_columns.hpp"
#include "number_lookahead.hpp"
#include "parser_recovery.hpp"
#include "token_buffer.hpp"
#include "tc_parser_support.hpp"
class TC_Lexer;
}

header "post_include_cpp" {
#include "TC_Lexer.hpp"
}

options {
    language = "Cpp";
}

// ---------------------------------------------------------------------------------------------
// Parser
//
// LL(1) with a few trial parses (syntactic predicates). No tree is built: every action is one
// call of the code generator g_codegen, and actions run only at guessing level 0. Every rule
// catches recognition errors, reports them (at guessing level 0), consumes the offending
// token and skips to the rule's follow set; the order of the alternatives and the shape of
// the rules fix those follow sets, so both are part of the parser's behaviour.
// ---------------------------------------------------------------------------------------------

class TC_Parser extends Parser;
options {
    importVocab = TarnC;
    exportVocab = TC_Lexer;
    k = 1;
    buildAST = false;
    defaultErrorHandler = true;
}

{
public:
    // The lexer that feeds this parser, set by the compile driver; line markers set its line.
    TC_Lexer* lexer = nullptr;

    using ANTLR_USE_NAMESPACE(antlr)LLkParser::reportError;
    // Syntax errors become compiler message lines (report_syntax_error, with this parser's
    // token names); a passed nesting limit is a semantic error instead. A follow-on error of
    // a fault is not reported, and a fault found at a marker line is reported behind the
    // last token before it (parser_recovery.hpp).
    void reportError(const ANTLR_USE_NAMESPACE(antlr)RecognitionException& ex) override
    {
        if (!recovery_.begin_fault())
            return;
        if (const auto* limit = dynamic_cast<const tc_nesting_limit*>(&ex)) {
            tc_report_nesting_limit(*limit);
            return;
        }
        if (recovery_.at_marker_line()) {
            report_syntax_error_at(ex, getTokenNames(), getNumTokens(),
                                   recovery_.last_token_end_line(),
                                   recovery_.last_token_end_column(),
                                   recovery_.at_source_start());
            return;
        }
        report_syntax_error(ex, getTokenNames(), getNumTokens());
    }

    void recover(const ANTLR_USE_NAMESPACE(antlr)RecognitionException&,
                 const ANTLR_USE_NAMESPACE(antlr)BitSet& follow) override
    {
        recovery_.recover(follow);
    }
    void consume() override
    {
        recovery_.before_consume(inputState->guessing);
        ANTLR_USE_NAMESPACE(antlr)LLkParser::consume();
    }
    void match(int type) override
    {
        ANTLR_USE_NAMESPACE(antlr)LLkParser::match(type);
        recovery_.after_match(inputState->guessing);
    }
    void match(const ANTLR_USE_NAMESPACE(antlr)BitSet& set) override
    {
        ANTLR_USE_NAMESPACE(antlr)LLkParser::match(set);
        recovery_.after_match(inputState->guessing);
    }

    // The start rule on the rest of the input. Where error recovery ends the parse of a
    // source file early, what that file left open is closed and the start rule goes on with
    // the next file. Where the start rule's own recovery stops at a "#line" marker, it goes
    // on there: the text behind the marker is another file's, or the includer's again.
    void parse()
    {
        const int emit = g_codegen.emit;
        recovery_.reset();
        for (;;) {
            try {
                program();
                if (!recovery_.at_line_marker())
                    return;
            } catch (const source_file_end&) {
                if (tokens_)
                    tokens_->drop_marks();
                recovery_.reset();
                g_codegen.abandon_function();
                g_codegen.set_emit(emit);
            }
        }
    }

    // The compile driver's token buffer (token_buffer.hpp), when the parser reads through
    // one: a token already there is answered without the run time's fill.
    void read_through(parser_token_buffer& tokens) { tokens_ = &tokens; }
    int LA(unsigned int i) final
    {
        return tokens_ ? tokens_->la(i) : ANTLR_USE_NAMESPACE(antlr)LLkParser::LA(i);
    }
    ANTLR_USE_NAMESPACE(antlr)RefToken LT(unsigned int i) final
    {
        return tokens_ ? tokens_->lt(i) : ANTLR_USE_NAMESPACE(antlr)LLkParser::LT(i);
    }

private:
    parser_token_buffer* tokens_ = nullptr;
    parser_recovery recovery_{*this, {HASH, LITERAL_xline, LITERAL_line, LITERAL_pragma, -1}};
    tc_nesting statement_nesting_;
    tc_nesting expression_nesting_;

    // Validating predicate of the nesting limits: true, or a tc_nesting_limit at the next token.
    bool within(tc_nesting& nesting, int limit, const char* key)
    {
        if (nesting.depth <= limit)
            return true;
        ANTLR_USE_NAMESPACE(antlr)RefToken at = LT(1);
        throw tc_nesting_limit(nesting, key, limit, at->getLine(), at->getColumn());
    }

    // Whether the declaration trial in front of a function definition (externalDecl) is
    // certain to fail: a one-token type, a name, and then none of "[", "=", "," and ";",
    // which are all that may follow a declared name. Each token is read only where the trial
    // would read it (LA(3) only after LA(2) is the name), so the look-ahead, and with it
    // what the lexer has taken from the shared input, stays as the trial would leave it.
    bool declaration_trial_fails()
    {
        switch (LA(1)) {
        case LITERAL_int:
        case LITERAL_char:
        case LITERAL_long:
        case LITERAL_byte:
        case LITERAL_word:
        case LITERAL_dword:
        case LITERAL_float:
        case LITERAL_ptr:
            break;
        default:
            return false;
        }
        if (LA(2) != ID)
            return false;
        const int after = LA(3);
        return after != LBRACK && after != ASSIGN && after != COMMA && after != SEMI;
    }

    // Whether the tokens ahead certainly begin a declaration of variables: "static" or "flash",
    // "signed" or "unsigned", a type word and a name followed by "[", "=", "," or ";" (a
    // function has "(" or "$" there). Such a declaration is parsed without a trial, so that
    // a fault inside it is reported as inside a function, not as a failed function.
    bool declaration_certain()
    {
        int k = 1;
        if (LA(k) == LITERAL_static || LA(k) == LITERAL_flash)
            ++k;
        if (LA(k) == LITERAL_signed || LA(k) == LITERAL_unsigned)
            ++k;
        switch (LA(k)) {
        case LITERAL_int:
        case LITERAL_char:
        case LITERAL_long:
        case LITERAL_byte:
        case LITERAL_word:
        case LITERAL_dword:
        case LITERAL_float:
        case LITERAL_ptr:
            break;
        default:
            return false;
        }
        if (LA(k + 1) != ID)
            return false;
        const int after = LA(k + 2);
        return after == LBRACK || after == ASSIGN || after == COMMA || after == SEMI;
    }

    // Whether the trial of an assignment's target (assignment) is certain to fail: a name
    // followed by anything but "[", "." and "=". Below the nesting limit the trial reads the
    // name and the token after it and stops there; at the limit it would stop at the name,
    // so then the trial runs as before.
    bool assignment_trial_fails()
    {
        if (LA(1) != ID || expression_nesting_.depth >= TC_MAX_EXPRESSION_NESTING)
            return false;
        const int after = LA(2);
        return after != LBRACK && after != DOT && after != ASSIGN;
    }

    // The three ways a call is read (primaryExpr): recognition only (pass 1, dry runs of
    // enclosing calls, trial parses), and the dry run and real run of a call in pass 2.
    enum { CALL_RECOGNIZE = 0, CALL_DRY_RUN = 1, CALL_REAL_RUN = 2 };
}

// ----- Top level -------------------------------------------------------------------------------

// The environment's Language line carries a second quoted word after the dialect's name; it
// reaches the nested parse as its first token, and is dropped here (only there).
program
    :   ( STRING_LITERAL )?
        ( externalDecl )*
        EOF
    ;

externalDecl
{
    valdesc number;
    valdesc first;
    valdesc second;
}
    :   HASH
        (   ( "xline" | "line" )
            n:DECIMALINT
            {
                // Before the file name is read: the line end of the marker line then raises
                // the lexer's line to the marker's number.
                if (lexer)
                    set_marker_line(*lexer, n->getText());
            }
            f:STRING_LITERAL
            { g_codegen.set_source_file(f); }
        |   "pragma" name:ID value:STRING_LITERAL
            { g_codegen.pragma(name, value); }
        |   "thread" number=intLiteral COMMA first=intLiteral COMMA second=intLiteral
            { g_codegen.thread_setup(&number, &first, &second); }
        )
    |   "typedef" typeSpec ID SEMI
    |   ( "struct" ID LCURLY ) =>
        "struct" ID LCURLY ( declaration )* RCURLY SEMI
    |   ( "union" ID LCURLY ) =>
        "union" ID LCURLY ( declaration )* RCURLY SEMI
    |   { g_codegen.is_type_name(LT(1)) }? userTypeDecl
    |   { declaration_trial_fails() }? functionDef
    |   { declaration_certain() }? declaration
    |   ( declaration ) => declaration
    |   functionDef
    ;

userTypeDecl
    :   ID initDeclarator ( COMMA initDeclarator )* SEMI
    ;

// ----- Declarations and types -------------------------------------------------------------------

declaration
    :   declSpec initDeclarator ( COMMA initDeclarator )* SEMI
    ;

declSpec
    :   { g_codegen.reset_decl(0); }
        (   "static" { g_codegen.add_modifier(MOD_STATIC); }
        |   "flash" { g_codegen.add_modifier(MOD_FLASH); }
        )?
        typeSpec
    ;

typeSpec
    :   intType
    |   "byte" { g_codegen.set_type(TYP_BYTE); }
    |   "word" { g_codegen.set_type(TYP_WORD); }
    |   "dword" { g_codegen.set_type(TYP_DWORD); }
    |   "float" { g_codegen.set_type(TYP_FLOAT); }
    |   "ptr" { g_codegen.set_type(TYP_VARPTR); }
    |   "struct" ID
    |   "union" ID
    ;

intType
    :   (   "signed"
        |   "unsigned" { g_codegen.add_modifier(MOD_UNSIGNED); }
        )?
        (   "int" { g_codegen.set_type(TYP_INT); }
        |   "char" { g_codegen.set_type(TYP_CHAR); }
        |   "long" { g_codegen.set_type(TYP_LONG); }
        )
    ;

initDeclarator
{
    valdesc value;
}
    :   name:ID
        { g_codegen.declare_var(name); }
        (   LBRACK value=constExpr RBRACK
            { g_codegen.add_dimension(name, value); }
        )*
        (   ASSIGN LCURLY
            value=constExpr { g_codegen.add_initializer(name, value); }
            (   COMMA value=constExpr { g_codegen.add_initializer(name, value); } )*
            RCURLY
        )?
        { g_codegen.end_declarator(name); }
    ;

intLiteral returns [valdesc v = valdesc()]
    :   d:DECIMALINT { v = g_codegen.getval_token(VAL_DEC, d); }
    |   h:HEXAINT { v = g_codegen.getval_token(VAL_HEX, h); }
    |   b:BINAINT { v = g_codegen.getval_token(VAL_BIN, b); }
    ;

literal returns [valdesc v = valdesc()]
    :   v=intLiteral
    |   c:CHAR_LITERAL { v = g_codegen.getval_token(VAL_CHAR, c); }
    |   s:STRING_LITERAL { v = g_codegen.getval_token(VAL_STR, s); }
    |   f:FLOAT { v = g_codegen.getval_token(VAL_FLOAT, f); }
    |   t:"true" { v = g_codegen.getval(VAL_DEC, "1", t); }
    |   u:"false" { v = g_codegen.getval(VAL_DEC, "0", u); }
    |   l:"__LINE__" { v = g_codegen.predefined_value(1, l); }
    |   fi:"__FILE__" { v = g_codegen.predefined_value(2, fi); }
    |   fu:"__FUNCTION__" { v = g_codegen.predefined_value(3, fu); }
    ;

// ----- Function definitions and the compound statement ------------------------------------------

functionDef
{
    valdesc binding;
    ANTLR_USE_NAMESPACE(antlr)RefToken close;
}
    :   { g_codegen.reset_decl(0); }
        (   "extern" { g_codegen.set_type(TC_TYPE_EXTERN); } )?
        (   "void" { g_codegen.set_type(TYP_VOID); }
        |   typeSpec
        )?
        name:ID
        (   DOLLAR
            (   "opc" LPAREN binding=intLiteral RPAREN { g_codegen.set_opc(binding); }
            |   "asm" LPAREN binding=literal RPAREN { g_codegen.set_asm(binding); }
            )
        )?
        { g_codegen.begin_function(name); }
        LPAREN
        (   "void"
        |   parameter ( COMMA parameter )*
        )
        RPAREN
        (   close=compound { g_codegen.end_function(close); }
        |   SEMI { g_codegen.end_prototype(); }
        )
    ;

parameter
    :   { g_codegen.reset_decl(0); }
        typeSpec
        name:ID
        (   EMPTY_BRACKETS { g_codegen.add_modifier(MOD_PTR); } )?
        { g_codegen.add_parameter(name); }
    |   e:ELLIPSIS { g_codegen.add_ellipsis(e); }
    ;

compound returns [ANTLR_USE_NAMESPACE(antlr)RefToken close]
    :   { g_codegen.open_scope(); }
        LCURLY
        (   declaration
        |   statementOrBlock
        )*
        r:RCURLY
        {
            close = r;
            g_codegen.close_scope();
        }
    ;

// ----- Statements -------------------------------------------------------------------------------

statementOrBlock
{
    tc_depth_guard depth(statement_nesting_);
    ANTLR_USE_NAMESPACE(antlr)RefToken close;
}
    :   { within(statement_nesting_, TC_MAX_STATEMENT_NESTING, TC_STATEMENT_NESTING_KEY) }?
        (   close=compound
        |   { g_codegen.begin_statement(); }
            statement
            { g_codegen.end_statement(); }
        )
    ;

statement
{
    valdesc v;
    valdesc c;
    valdesc step;
    int breakLabel = 0;
    int continueLabel = 0;
    int topLabel = 0;
    int elseLabel = 0;
    int endLabel = 0;
    int tableLabel = 0;
    int defaultLabel = 0;
    bool hadElse = false;
    // The for statement's step code and the switch's case list exist only where needed
    // (on the heap, so that deep nesting costs little stack); the case list is not
    // zero-filled, only its first count entries are ever read.
    std::unique_ptr<binobj> stepCode;
    std::unique_ptr<sbin> cases;
    tc_redirect_guard redirect;
}
    :   "goto" g:ID
        { g_codegen.goto_label(g); }
        SEMI
    |   b:"break"
        { g_codegen.gen_break(b); }
        SEMI
    |   k:"continue"
        { g_codegen.gen_continue(k); }
        SEMI
    |   r:"return"
        { g_codegen.void_value(&v, r); }
        ( v=expr )?
        {
            g_codegen.load_const(&v);
            g_codegen.gen_return(&v);
        }
        SEMI
    // Only a line marker: "#" with any other word is no statement, so that a function cut
    // off by the start of the next source file fails at its "#" (parser_recovery.hpp).
    |   { LA(2) == LITERAL_line }? HASH "line"
        n:DECIMALINT
        {
            if (lexer)
                set_marker_line(*lexer, n->getText());
        }
        f:STRING_LITERAL
        { g_codegen.set_source_file(f); }
    |   SEMI
    |   "if" LPAREN v=expr
        {
            g_codegen.load_const(&v);
            g_codegen.gen_branch_new(&v, 0, &elseLabel);
            hadElse = false;
        }
        RPAREN statementOrBlock
        (   ( "else" ) =>
            "else"
            {
                g_codegen.gen_goto_new(&endLabel);
                g_codegen.place_label(elseLabel);
                hadElse = true;
            }
            statementOrBlock
        )?
        { g_codegen.place_label(hadElse ? endLabel : elseLabel); }
    |   w:"while" LPAREN
        {
            g_codegen.begin_loop(&breakLabel, &continueLabel, w);
            g_codegen.place_label(continueLabel);
        }
        v=expr
        {
            g_codegen.gen_loop_condition(&v, 0, breakLabel);
        }
        RPAREN statementOrBlock
        {
            g_codegen.gen_goto(continueLabel);
            g_codegen.place_label(breakLabel);
            g_codegen.end_loop(w);
        }
    |   d:"do"
        {
            g_codegen.begin_loop(&breakLabel, &continueLabel, d);
            g_codegen.place_new_label(&topLabel);
        }
        statementOrBlock
        // continue goes to the condition, as in C
        "while" LPAREN { g_codegen.place_label(continueLabel); } v=expr
        {
            g_codegen.gen_loop_condition(&v, 1, topLabel);
            g_codegen.place_label(breakLabel);
        }
        RPAREN
        { g_codegen.end_loop(d); }
        SEMI
    |   fo:"for" LPAREN
        ( v=assignment )?
        SEMI
        {
            g_codegen.begin_loop(&breakLabel, &continueLabel, fo);
            g_codegen.place_new_label(&topLabel);
        }
        c=expr
        {
            g_codegen.gen_loop_condition(&c, 0, breakLabel);
        }
        SEMI
        {
            stepCode = std::make_unique<binobj>();
            redirect.redirect(stepCode.get());
            g_codegen.place_label(continueLabel);
        }
        ( step=assignment )?
        {
            g_codegen.drop_stack();
            redirect.restore();
        }
        RPAREN statementOrBlock
        {
            g_codegen.append_code(*stepCode);
            g_codegen.gen_goto(topLabel);
            g_codegen.place_label(breakLabel);
            g_codegen.end_loop(fo);
        }
    |   s:"switch" LPAREN v=expr
        {
            g_codegen.load_const(&v);
            cases = std::make_unique_for_overwrite<sbin>();
            g_codegen.gen_switch(*cases, &tableLabel, &v);
            g_codegen.begin_breakable(&breakLabel, s);
            defaultLabel = breakLabel;
        }
        RPAREN LCURLY
        (   "case" c=constExpr
            { g_codegen.gen_case(&c, *cases); }
            COLON
            ( statementOrBlock )*
        )*
        (   "default"
            { g_codegen.gen_default(*cases, &defaultLabel); }
            COLON
            ( statementOrBlock )*
        )?
        { g_codegen.gen_switch_table(*cases, tableLabel, defaultLabel); }
        RCURLY
        {
            g_codegen.place_label(breakLabel);
            g_codegen.end_breakable(s);
        }
    |   { LA(2) == COLON }?
        label:ID
        { g_codegen.define_label(label); }
        COLON
    |   v=assignment SEMI
    ;

// ----- Expressions ------------------------------------------------------------------------------

expr returns [valdesc v = valdesc()]
{
    tc_depth_guard depth(expression_nesting_);
    int elseLabel = 0;
    int endLabel = 0;
    int depthBefore = 0;
    int depthAfterFirstArm = 0;
    uint16_t firstArmType = 0;
}
    :   { within(expression_nesting_, TC_MAX_EXPRESSION_NESTING, TC_EXPRESSION_NESTING_KEY) }?
        { depthBefore = g_codegen.stack_depth; }
        v=logicalOrExpr
        (   QUESTION
            {
                g_codegen.load_const(&v);
                g_codegen.gen_branch_new(&v, 0, &elseLabel);
            }
            v=expr
            {
                tc_refuse_arm(v);
                g_codegen.load_const(&v);
                firstArmType = v.type;
                // What the code so far counted: the depth before the condition plus the
                // arm's value when code is emitted; no change while nothing is emitted (pass 1,
                // the dry run of a call around this expression).
                depthAfterFirstArm = g_codegen.stack_depth;
                g_codegen.gen_goto_new(&endLabel);
                g_codegen.place_label(elseLabel);
                // The second arm starts where the condition started: the first arm's value
                // is not on the stack on the way into it.
                g_codegen.set_stack_depth(depthBefore);
            }
            COLON
            v=expr
            {
                // Both arms leave one value of one type, the wider of the two where the
                // first arm's value can still be widened on its way to the end, and the stack
                // holds what it held after the first arm: before the condition plus that value.
                tc_refuse_arm(v);
                tc_join_second_arm(v, firstArmType, endLabel, depthAfterFirstArm);
            }
        )?
    ;

logicalOrExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=logicalAndExpr
        (   o:ORL right=logicalAndExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

logicalAndExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=bitOrExpr
        (   o:ANDL right=bitOrExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

bitOrExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=bitXorExpr
        (   o:OR right=bitXorExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

bitXorExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=bitAndExpr
        (   o:XOR right=bitAndExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

bitAndExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=equalityExpr
        (   o:AND right=equalityExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

equalityExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=relationalExpr
        (   { o = LT(1); }
            ( EQUALS | NOT_EQUALS )
            right=relationalExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

relationalExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=shiftExpr
        (   { o = LT(1); }
            ( LESS | LESSEQ | GREAT | GREATEQ )
            right=shiftExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

shiftExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=additiveExpr
        (   { o = LT(1); }
            ( SHL | SHR )
            right=additiveExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

additiveExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=multiplicativeExpr
        (   { o = LT(1); }
            ( PLUS | MINUS )
            right=multiplicativeExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

multiplicativeExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=unaryExpr
        (   { o = LT(1); }
            ( MOD | MULT | DIV )
            right=unaryExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

unaryExpr returns [valdesc v = valdesc()]
{
    stbin pending;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   (   { o = LT(1); }
            ( INV | PLUS | MINUS | NOT )
            {
                check_unary_chain(expression_nesting_, pending, o);
                g_codegen.push_unop(pending, o);
            }
        )*
        v=primaryExpr
        { v = g_codegen.unop_c(pending, &v); }
    ;

primaryExpr returns [valdesc v = valdesc()]
{
    int mode = LOAD_PLAIN;
    int position = 0;
    int callMark = 0;
    bool twoRuns = false;
}
    :   (   INC { mode = LOAD_PRE_INC; }
        |   DEC { mode = LOAD_PRE_DEC; }
        )
        v=lvalue
        { g_codegen.load_var(&v, mode); }
    |   LPAREN v=expr RPAREN
    |   v=literal
    |   "sizeof" LPAREN id:ID RPAREN
        { v = g_codegen.size_of(id); }
    |   { LA(2) == LPAREN }?
        {
            // Pass 2: a dry run without emission gathers what the call needs, then the
            // same tokens are read again with emission on.
            if (g_codegen.emit == 1) {
                twoRuns = true;
                g_codegen.set_emit(0);
                callMark = mark();
            }
        }
        call[twoRuns ? CALL_DRY_RUN : CALL_RECOGNIZE, &v, &position]
        {
            if (twoRuns) {
                g_codegen.set_emit(1);
                rewind(callMark);
                call(CALL_REAL_RUN, &v, &position);
            }
        }
    |   v=lvalue
        (   INC { mode = LOAD_POST_INC; }
        |   DEC { mode = LOAD_POST_DEC; }
        )?
        { g_codegen.load_var(&v, mode); }
    ;

// One reading of a call's tokens (see primaryExpr); it ends where primaryExpr ends, so its
// follow set, and with it its recovery, is that of primaryExpr.
call [int run, valdesc* result, int* position]
{
    valdesc argument;
}
    :   name:ID
        {
            if (run == CALL_RECOGNIZE)
                result->type = TYP_UNDEF;
            else
                g_codegen.begin_call(name, result, position);
        }
        LPAREN
        (   {
                if (run == CALL_REAL_RUN)
                    g_codegen.next_argument(result);
            }
            argument=expr
            {
                if (run != CALL_RECOGNIZE) {
                    g_codegen.load_const(&argument);
                    g_codegen.pass_argument(&argument, result);
                }
            }
            (   COMMA
                {
                    if (run == CALL_REAL_RUN)
                        g_codegen.next_argument(result);
                }
                argument=expr
                {
                    if (run != CALL_RECOGNIZE) {
                        g_codegen.load_const(&argument);
                        g_codegen.pass_argument(&argument, result);
                    }
                }
            )*
        )?
        RPAREN
        {
            if (run != CALL_RECOGNIZE)
                g_codegen.end_call(result, *position);
        }
    ;

assignment returns [valdesc v = valdesc()]
{
    valdesc target;
}
    :   { assignment_trial_fails() }? v=expr
    |   ( lvalue ASSIGN ) =>
        target=lvalue ASSIGN v=expr
        {
            g_codegen.load_const(&v);
            g_codegen.assign(&target, &v);
        }
    |   v=expr
    ;

lvalue returns [valdesc v = valdesc()]
    :   v=element
        (   DOT v=element )*
    ;

element returns [valdesc v = valdesc()]
{
    tc_depth_guard depth(expression_nesting_);
    valdesc index;
}
    :   { within(expression_nesting_, TC_MAX_EXPRESSION_NESTING, TC_EXPRESSION_NESTING_KEY) }?
        name:ID
        { v = g_codegen.getvar(name); }
        (   LBRACK index=logicalOrExpr RBRACK
            { g_codegen.index_var(&v, &index); }
        )*
        { g_codegen.end_var_access(&v); }
    ;

// ----- Constant expressions ---------------------------------------------------------------------
// The operators and grouping of the run-time chain from "||" down; every operand is a
// constant, so the code generator folds each operator and nothing is emitted.

constExpr returns [valdesc v = valdesc()]
{
    tc_depth_guard depth(expression_nesting_);
    valdesc right;
}
    :   { within(expression_nesting_, TC_MAX_EXPRESSION_NESTING, TC_EXPRESSION_NESTING_KEY) }?
        v=constAndExpr
        (   o:ORL right=constAndExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constAndExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=constBitOrExpr
        (   o:ANDL right=constBitOrExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constBitOrExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=constBitXorExpr
        (   o:OR right=constBitXorExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constBitXorExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=constBitAndExpr
        (   o:XOR right=constBitAndExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constBitAndExpr returns [valdesc v = valdesc()]
{
    valdesc right;
}
    :   v=constEqualityExpr
        (   o:AND right=constEqualityExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constEqualityExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constRelationalExpr
        (   { o = LT(1); }
            ( EQUALS | NOT_EQUALS )
            right=constRelationalExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constRelationalExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constShiftExpr
        (   { o = LT(1); }
            ( LESS | LESSEQ | GREAT | GREATEQ )
            right=constShiftExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constShiftExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constAdditiveExpr
        (   { o = LT(1); }
            ( SHL | SHR )
            right=constAdditiveExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constAdditiveExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constMultiplicativeExpr
        (   { o = LT(1); }
            ( PLUS | MINUS )
            right=constMultiplicativeExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constMultiplicativeExpr returns [valdesc v = valdesc()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constUnaryExpr
        (   { o = LT(1); }
            ( MOD | MULT | DIV )
            right=constUnaryExpr
            { v = g_codegen.binop_c(&v, &right, o); }
        )*
    ;

constUnaryExpr returns [valdesc v = valdesc()]
{
    stbin pending;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   (   { o = LT(1); }
            ( INV | PLUS | MINUS | NOT )
            {
                check_unary_chain(expression_nesting_, pending, o);
                g_codegen.push_unop(pending, o);
            }
        )*
        v=constPrimary
        { v = g_codegen.unop_c(pending, &v); }
    ;

constPrimary returns [valdesc v = valdesc()]
    :   LPAREN v=constExpr RPAREN
    |   v=literal
    |   "sizeof" LPAREN id:ID RPAREN
        { v = g_codegen.size_of(id); }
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
    //
    // A byte that continues a UTF-8 character adds to the text but not to the column
    // (character_columns.hpp); every other byte is counted by the run time as usual.
    void consume() override
    {
        if (LA(1) != EOF_CHAR) {
            if (inputState->guessing == 0 &&
                !columns_.takes_column([this](unsigned int i) { return LA(i); })) {
                append(static_cast<char>(LA(1)));
                inputState->getInput().consume();
                return;
            }
            ANTLR_USE_NAMESPACE(antlr)CharScanner::consume();
            return;
        }
        if (inputState->guessing == 0)
            inputState->column++;
        inputState->getInput().consume();
    }

    // The compile driver's character buffer (char_source.hpp), when the lexer reads through
    // one: look-ahead then goes straight to its queue instead of through two virtual calls.
    // This lexer is case-sensitive, so the run time's LA would not fold the character either.
    void read_through(source_char_buffer& chars) { chars_ = &chars; }
    int LA(unsigned int i) final
    {
        return chars_ ? chars_->LA(i) : ANTLR_USE_NAMESPACE(antlr)CharScanner::LA(i);
    }

    // The consumed character is appended to the token's text as the run time appends it,
    // without the run time's general string replace.
    void append(char c) override
    {
        if (saveConsumedInput)
            text += c;
    }

private:
    source_char_buffer* chars_ = nullptr;
    character_columns columns_;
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
    // A character: a backslash protects the next byte, so '\'' is the quote character.
    | '\''
      ( '\\' ~('\n' | '\r')
      | ~('\n' | '\r' | '\'' | '\\')
      )+
      '\''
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
    // Digits are a float when ".", "E", "e", "F" or "f" follows them.
    | { digits_begin_float(*this) }?
      ( DIGIT )+ ( '.' ( DIGIT )* )? ( EXPONENT )? ( 'F' | 'f' )?
      { $setType(FLOAT); }
    | ( DIGIT )+
      { $setType(DECIMALINT); }
      ( UNSIGNEDSUFFIX )? ( LONGSUFFIX )?
    ;

ID
    : ( 'A'..'Z' | 'a'..'z' | '_' ) ( 'A'..'Z' | 'a'..'z' | '_' | '0'..'9' )*
    ;
