// TarnBasic: lexer TBAS_Lexer and parser TBAS_Parser.
//
// Generated with runantlr at build time (cmake/Antlr.cmake). The token numbers and the
// 117-entry token-name table come from the hand-written vocabulary TarnBasicTokenTypes.txt
// (importVocab TarnBasic); the parser exports them as TBAS_LexerTokenTypes. No lexer rule
// may be added beyond the names of that vocabulary: every rule takes a token number.
// cmake/PatchGenerated.cmake corrects the generated parser after generation.

header "pre_include_hpp" {
// Generated from compiler/tarnbasic/tarnbasic.g; do not edit.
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
#include "tbas_parser_support.hpp"
class TBAS_Lexer;
}

header "post_include_cpp" {
#include "TBAS_Lexer.hpp"
}

options {
    language = "Cpp";
}

// ---------------------------------------------------------------------------------------------
// Parser
//
// LL(1) with two trial parses (the assignment's target and a call's name and parenthesis).
// No tree is built: the actions call the code generator g_codegen, and they run only at
// guessing level 0. Every rule catches recognition errors, reports them (at guessing level
// 0), consumes the offending token and skips to the rule's follow set; the shape of the
// rules fixes those follow sets, so it is part of the parser's behaviour (a test compares
// them with the generated parser). Optional parts written as ( ... )? fail with "no viable
// alternative" when the current token neither starts them nor may follow them.
// ---------------------------------------------------------------------------------------------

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
    // The lexer that feeds this parser, set by the compile driver; line markers set its line.
    TBAS_Lexer* lexer = nullptr;

    using ANTLR_USE_NAMESPACE(antlr)LLkParser::reportError;
    // Syntax errors become compiler message lines and count as errors; a passed nesting
    // limit is a semantic error instead. A follow-on error of a fault is not reported, and
    // a fault found at a marker line is reported behind the last token before it
    // (parser_recovery.hpp).
    void reportError(const ANTLR_USE_NAMESPACE(antlr)RecognitionException& ex) override
    {
        if (!recovery_.begin_fault())
            return;
        if (const auto* limit = dynamic_cast<const tbas_nesting_limit*>(&ex)) {
            tbas_report_nesting_limit(*limit);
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
    parser_recovery recovery_{
        *this, {BAS_HASH, BAS_KW_XLINE, BAS_KW_LINE, BAS_KW_PRAGMA, BAS_LES}};
    tbas_nesting statement_nesting_;
    tbas_nesting expression_nesting_;

    // Whether the trial of an assignment's target (assignment) is certain to fail: a name
    // followed by anything but "(", "." and "=". The trial reads just these two tokens
    // before it fails, so the look-ahead, and with it what the lexer has taken from the
    // shared input, stays as the trial would leave it.
    bool assignment_trial_fails()
    {
        if (LA(1) != BAS_IDENT)
            return false;
        const int after = LA(2);
        return after != BAS_LPAREN && after != BAS_DOT && after != BAS_EQUALS;
    }

    // Validating predicate of the nesting limits: true, or a tbas_nesting_limit at the
    // current token.
    bool within(tbas_nesting& nesting, int limit, const char* key)
    {
        if (nesting.depth <= limit)
            return true;
        ANTLR_USE_NAMESPACE(antlr)RefToken at = LT(1);
        throw tbas_nesting_limit(nesting, key, limit, at->getLine(), at->getColumn());
    }
}

// ----- Start rule, line ends, top level ---------------------------------------------------------

program
    :   {
            // The environment's Language line carries a second quoted word after the
            // dialect's name; it reaches this start rule as its first token and is dropped
            // (only there).
            if (LA(1) == BAS_STRING_LITERAL)
                consume();
        }
        ( BAS_LES )*
        ( topLevel )*
        EOF
    ;

// A statement ends at a line end or a colon, and at any number of them.
endOfStatement
    :   ( BAS_LES | BAS_COLON )+
    ;

separators
    :   ( BAS_LES | BAS_COLON )*
    ;

topLevel
{
    valdesc nr;
    valdesc a;
    valdesc b;
}
    :   BAS_HASH
        (   ( "xline" | "line" )
            n:BAS_DECIMALINT
            {
                // Before the file name is read: the line end of the marker line then raises
                // the lexer's line to the marker's number.
                if (lexer)
                    set_marker_line(*lexer, n->getText());
            }
            f:BAS_STRING_LITERAL
            { g_codegen.set_source_file(f); }
        |   "pragma" name:BAS_IDENT value:BAS_STRING_LITERAL
            { g_codegen.pragma(name, value); }
        |   "thread" nr=intConst BAS_COMMA a=intConst BAS_COMMA b=intConst
            { g_codegen.thread_setup(&nr, &a, &b); }
        )
        ( BAS_LES )*
    // Structure and Union blocks only group declarations: the members are ordinary
    // variables where the block stands, and the block's name is dropped.
    |   "Structure" BAS_IDENT endOfStatement
        ( declaration )*
        "End" "Structure" endOfStatement
    |   "Union" BAS_IDENT endOfStatement
        ( declaration )*
        "End" "Structure" endOfStatement
    |   "Typedef" typeSpec BAS_IDENT endOfStatement
    |   declaration
    |   subDefinition
    ;

intConst returns [valdesc v = tbas_no_value()]
    :   d:BAS_DECIMALINT { v = g_codegen.getval_token(VAL_DEC, d); }
    |   h:BAS_HEXAINT { v = g_codegen.getval_token(VAL_HEX, h); }
    |   h2:BAS_HEXAINT2 { v = g_codegen.getval_token(VAL_HEX2, h2); }
    |   b:BAS_BINAINT { v = g_codegen.getval_token(VAL_BIN, b); }
    ;

// ----- Declarations -----------------------------------------------------------------------------

// The type follows the names, so the names are read twice: first without actions up to the
// type, which sets the current type, then again with the declaring actions.
declaration
{
    tbas_token_mark names(*this);
}
    :   { g_codegen.reset_decl(0); }
        (   "Dim"
        |   "Static" { g_codegen.add_modifier(MOD_STATIC); }
        |   "Flash" { g_codegen.add_modifier(MOD_FLASH); }
        )
        { names.set(); }
        declaratorScan ( BAS_COMMA declaratorScan )*
        "As" typeSpec
        { names.rewind(); }
        declarator ( BAS_COMMA declarator )*
        "As" typeSpec
        endOfStatement
    ;

declaratorScan
{
    valdesc c;
}
    :   BAS_IDENT
        (   BAS_LPAREN c=constExpression ( BAS_COMMA c=constExpression )* BAS_RPAREN )?
        (   BAS_EQUALS BAS_LCURLY
            c=constExpression ( BAS_COMMA c=constExpression )*
            BAS_RCURLY
        )?
    ;

declarator
{
    valdesc c;
}
    :   n:BAS_IDENT
        { g_codegen.declare_var(n); }
        (   BAS_LPAREN
            c=constExpression { g_codegen.add_dimension(n, c); }
            ( BAS_COMMA c=constExpression { g_codegen.add_dimension(n, c); } )*
            BAS_RPAREN
        )?
        (   BAS_EQUALS BAS_LCURLY
            c=constExpression { g_codegen.add_initializer(n, c); }
            ( BAS_COMMA c=constExpression { g_codegen.add_initializer(n, c); } )*
            BAS_RCURLY
        )?
        { g_codegen.end_declarator(n); }
    ;

typeSpec
    :   "Char" { g_codegen.set_type(TYP_CHAR); }
    |   "Byte" { g_codegen.set_type(TYP_BYTE); }
    |   "Integer" { g_codegen.set_type(TYP_INT); }
    |   "UInteger" { g_codegen.set_type(TYP_WORD); }
    |   "Long" { g_codegen.set_type(TYP_LONG); }
    |   "Word" { g_codegen.set_type(TYP_WORD); }
    |   "ULong" { g_codegen.set_type(TYP_DWORD); }
    |   "Single" { g_codegen.set_type(TYP_FLOAT); }
    |   "Pointer" { g_codegen.set_type(TYP_VARPTR); }
    |   "Structure" BAS_IDENT { g_codegen.set_type(TYP_STRUCT); }
    |   "Union" BAS_IDENT { g_codegen.set_type(TYP_UNION); }
    ;

// A Sub with its body, or a "$" prototype of a byte-code library function ("Opc") or an
// assembler routine ("Asm") without body.
subDefinition
{
    valdesc binding;
}
    :   "Sub"
        {
            g_codegen.reset_decl(0);
            g_codegen.set_type(TYP_VOID);
        }
        n:BAS_IDENT
        { g_codegen.begin_function(n); }
        BAS_LPAREN ( parameterList )? BAS_RPAREN
        ( "As" typeSpec { g_codegen.set_return_type(); } )?
        endOfStatement
        ( declaration )*
        { g_codegen.open_scope(); }
        ( statementItem )*
        "End" s:"Sub"
        {
            g_codegen.close_scope();
            g_codegen.end_function(s);
        }
        endOfStatement
    |   BAS_DOLLAR
        {
            g_codegen.reset_decl(0);
            g_codegen.set_type(TYP_VOID);
        }
        (   "Opc" BAS_LPAREN binding=literal BAS_RPAREN { g_codegen.set_opc(binding); }
        |   "Asm" BAS_LPAREN binding=literal BAS_RPAREN { g_codegen.set_asm(binding); }
        )
        p:BAS_IDENT
        { g_codegen.begin_function(p); }
        BAS_LPAREN ( parameterList )? BAS_RPAREN
        ( "As" typeSpec { g_codegen.set_return_type(); } )?
        { g_codegen.end_prototype(); }
        endOfStatement
    ;

// "..." ends the list.
parameterList
{
    bool ended = false;
}
    :   parameter
        (   { !ended }? BAS_COMMA
            (   e:BAS_ELLIPSIS
                {
                    g_codegen.add_ellipsis(e);
                    ended = true;
                }
            |   parameter
            )
        )*
    ;

parameter
    :   { g_codegen.reset_decl(0); }
        (   "ByRef" { g_codegen.add_modifier(MOD_PTR); }
        |   "ByVal"
        )?
        n:BAS_IDENT "As" typeSpec
        { g_codegen.add_parameter(n); }
    ;

// ----- Statements -------------------------------------------------------------------------------

statementItem
{
    tbas_depth_guard depth(statement_nesting_);
}
    :   { within(statement_nesting_, TBAS_MAX_STATEMENT_NESTING, TBAS_STATEMENT_NESTING_KEY) }?
        { g_codegen.begin_statement(); }
        statement
        { g_codegen.end_statement(); }
    ;

statement
{
    valdesc v;
    valdesc c;
    valdesc high;
    int breakLabel = 0;
    int continueLabel = 0;
    int elseLabel = 0;
    int endLabel = 0;
    int tableLabel = 0;
    int defaultLabel = 0;
    int relation = 0;
    int hidden = 0;
    // A Select statement's case list (four integers per case), only where one is needed:
    // on the heap, so that nested statements cost little stack, and not zero-filled, as
    // only its first count entries are ever read.
    std::unique_ptr<sbin> cases;
}
    :   e:"Exit"
        { g_codegen.gen_break(e); }
        endOfStatement
    |   r:"Return"
        { g_codegen.void_value(&v, r); }
        ( v=expression )?
        {
            g_codegen.load_const(&v);
            g_codegen.gen_return(&v);
        }
        endOfStatement
    |   "Goto" g:BAS_IDENT
        { g_codegen.goto_label(g); }
        endOfStatement
    |   "Lab" l:BAS_IDENT
        { g_codegen.define_label(l); }
        endOfStatement
    |   "If" c=expression
        {
            g_codegen.load_const(&c);
            g_codegen.gen_branch_new(&c, 0, &elseLabel);
            endLabel = 0;
        }
        "Then" separators
        ( statementItem )*
        (   "ElseIf" separators
            {
                g_codegen.gen_goto_once(&endLabel);
                g_codegen.place_label(elseLabel);
            }
            c=expression
            {
                g_codegen.load_const(&c);
                g_codegen.gen_branch_new(&c, 0, &elseLabel);
            }
            "Then" separators
            ( statementItem )*
        )*
        (   "Else" separators
            {
                g_codegen.gen_goto_once(&endLabel);
                g_codegen.place_label(elseLabel);
                elseLabel = 0;
            }
            ( statementItem )*
        )?
        "End" "If"
        {
            g_codegen.place_label(elseLabel);
            g_codegen.place_label(endLabel);
        }
        endOfStatement
    |   d:"Do"
        (   w:"While"
            {
                g_codegen.begin_loop(&breakLabel, &continueLabel, w);
                g_codegen.place_label(continueLabel);
            }
            c=expression
            {
                g_codegen.gen_loop_condition(&c, 0, breakLabel);
            }
            endOfStatement
            ( statementItem )*
            "End" "While"
            {
                g_codegen.gen_goto(continueLabel);
                g_codegen.place_label(breakLabel);
                g_codegen.end_loop(w);
            }
            endOfStatement
        |   endOfStatement
            {
                g_codegen.begin_loop(&breakLabel, &continueLabel, d);
                g_codegen.place_label(continueLabel);
            }
            ( statementItem )*
            "Loop" "While" c=expression
            {
                g_codegen.gen_loop_condition(&c, 1, continueLabel);
                g_codegen.place_label(breakLabel);
                g_codegen.end_loop(d);
            }
            endOfStatement
        )
    // The hidden local holds three words: the counter's address, the end value, the step.
    |   fo:"For" v=memberAccess
        {
            tbas_begin_for_loop(g_codegen, &breakLabel, &continueLabel, fo);
            hidden = g_codegen.alloc_hidden_local(TYP_WORD, 3);
            g_codegen.load_var(&v, LOAD_ADDRESS);
            g_codegen.gen_op(Dup);
            g_codegen.gen_store_local16(hidden);
        }
        BAS_EQUALS c=expression
        {
            tbas_load_for_value(g_codegen, &c);
            g_codegen.gen_op(StoreAdr16XT);
        }
        "To" c=expression
        {
            tbas_load_for_value(g_codegen, &c);
            g_codegen.gen_store_local16(hidden + 2);
        }
        (   "Step" c=expression { tbas_load_for_value(g_codegen, &c); }
        |   { g_codegen.gen_load_word(1); }
        )
        {
            g_codegen.gen_store_local16(hidden + 4);
            g_codegen.gen_for_check(breakLabel, hidden);
            g_codegen.place_label(continueLabel);
        }
        endOfStatement
        ( statementItem )*
        "Next"
        {
            g_codegen.gen_for_jump(continueLabel, hidden);
            g_codegen.place_label(breakLabel);
            g_codegen.end_loop(fo);
        }
        endOfStatement
    |   s:"Select" "Case"
        { cases = std::make_unique_for_overwrite<sbin>(); }
        c=expression
        {
            g_codegen.load_const(&c);
            g_codegen.gen_switch(*cases, &tableLabel, &c);
            g_codegen.begin_breakable(&breakLabel, s);
            defaultLabel = breakLabel;
        }
        endOfStatement
        (   "Case"
            (   relation=relationalOperator c=constExpression
            |   c=constExpression
                (   "To" high=constExpression { relation = 16; }
                |   { relation = 0; }
                )
            )
            { g_codegen.gen_case_rel(&c, &high, relation, *cases); }
            endOfStatement
            ( statementItem )*
            { g_codegen.gen_case_exit(); }
        )*
        (   "Else" endOfStatement
            { g_codegen.gen_default(*cases, &defaultLabel); }
            ( statementItem )*
        )?
        "End" ( "Select" | "Case" )
        {
            g_codegen.gen_switch_table(*cases, tableLabel, defaultLabel);
            g_codegen.place_label(breakLabel);
            g_codegen.end_breakable(s);
        }
        endOfStatement
    // Only a line marker: "#" with any other word is no statement, so that a Sub cut off by
    // the start of the next source file fails at its "#" (parser_recovery.hpp).
    |   { LA(2) == BAS_KW_LINE }? BAS_HASH "line"
        n:BAS_DECIMALINT
        {
            if (lexer)
                set_marker_line(*lexer, n->getText());
        }
        f:BAS_STRING_LITERAL
        { g_codegen.set_source_file(f); }
        ( BAS_LES )*
    |   v=assignment endOfStatement
    ;

// ----- Run-time expressions ---------------------------------------------------------------------

expression returns [valdesc v = tbas_no_value()]
{
    tbas_depth_guard depth(expression_nesting_);
}
    :   { within(expression_nesting_, TBAS_MAX_EXPRESSION_NESTING, TBAS_EXPRESSION_NESTING_KEY) }?
        v=orExpression
    ;

orExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=andExpression
        (   { o = LT(1); }
            ( "Or" | "Xor" )
            right=andExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

andExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
}
    :   v=notExpression
        (   o:"And" right=notExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

notExpression returns [valdesc v = tbas_no_value()]
{
    stbin pending;
}
    :   (   o:"Not"
            {
                check_unary_chain(expression_nesting_, pending, o);
                g_codegen.push_unop(pending, o);
            }
        )*
        v=relationalExpression
        { v = g_codegen.unop_basic(pending, &v); }
    ;

relationalExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=shiftExpression
        (   { o = LT(1); }
            ( BAS_EQUALS | BAS_NOT_EQUALS | BAS_LESS | BAS_LESSEQ | BAS_GREAT | BAS_GREATEQ )
            right=shiftExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

shiftExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=additiveExpression
        (   { o = LT(1); }
            ( BAS_SHL | BAS_SHR )
            right=additiveExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

additiveExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=modExpression
        (   { o = LT(1); }
            ( BAS_PLUS | BAS_MINUS )
            right=modExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

modExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
}
    :   v=multiplicativeExpression
        (   o:"Mod" right=multiplicativeExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

multiplicativeExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=unaryExpression
        (   { o = LT(1); }
            ( BAS_MULT | BAS_DIV )
            right=unaryExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

unaryExpression returns [valdesc v = tbas_no_value()]
{
    stbin pending;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   (   { o = LT(1); }
            ( BAS_PLUS | BAS_MINUS )
            {
                check_unary_chain(expression_nesting_, pending, o);
                g_codegen.push_unop(pending, o);
            }
        )*
        v=primary
        { v = g_codegen.unop_basic(pending, &v); }
    ;

// A name is read in one of four ways. While no code is emitted (pass 1, the dry run of a
// call) and in trial parses, names, calls and member chains are only recognised, without
// any call of the code generator. When emitting, a function name followed by "(" is a call:
// its argument list is read twice, first with emission off (the dry run, which gathers the
// string arguments), then again for real. Any other name is a variable, or a function
// reference, with optional increment or decrement.
primary returns [valdesc v = tbas_no_value()]
{
    int mode = LOAD_PLAIN;
    valdesc a;
    tbas_token_mark callStart(*this);
}
    :   v=literal
    |   BAS_LPAREN v=expression BAS_RPAREN
    |   "SizeOf" BAS_LPAREN n:BAS_IDENT BAS_RPAREN
        { v = g_codegen.size_of(n); }
    |   { g_codegen.emit == 0 || inputState->guessing > 0 }?
        ( BAS_INC | BAS_DEC )?
        BAS_IDENT
        { v.type = TYP_UNDEF; }
        (   BAS_LPAREN ( a=expression ( BAS_COMMA a=expression )* )? BAS_RPAREN )?
        (   BAS_DOT BAS_IDENT
            ( BAS_LPAREN ( a=expression ( BAS_COMMA a=expression )* )? BAS_RPAREN )?
        )*
        ( BAS_INC | BAS_DEC )?
    |   { g_codegen.is_function(LT(1)) }? ( BAS_IDENT BAS_LPAREN ) =>
        {
            g_codegen.set_emit(0);
            callStart.set();
        }
        dry:BAS_IDENT
        { g_codegen.begin_call(dry, &v); }
        BAS_LPAREN
        (   a=expression
            {
                g_codegen.load_const(&a);
                g_codegen.pass_argument(&a, &v);
            }
            (   BAS_COMMA a=expression
                {
                    g_codegen.load_const(&a);
                    g_codegen.pass_argument(&a, &v);
                }
            )*
        )?
        BAS_RPAREN
        {
            g_codegen.end_call(&v);
            g_codegen.set_emit(1);
            callStart.rewind();
        }
        real:BAS_IDENT
        { g_codegen.begin_call(real, &v); }
        BAS_LPAREN
        (   { g_codegen.next_argument(&v); }
            a=expression
            {
                g_codegen.load_const(&a);
                g_codegen.pass_argument(&a, &v);
            }
            (   BAS_COMMA
                { g_codegen.next_argument(&v); }
                a=expression
                {
                    g_codegen.load_const(&a);
                    g_codegen.pass_argument(&a, &v);
                }
            )*
        )?
        BAS_RPAREN
        { g_codegen.end_call(&v); }
    |   (   BAS_INC { mode = LOAD_PRE_INC; }
        |   BAS_DEC { mode = LOAD_PRE_DEC; }
        )
        v=memberAccess
        { g_codegen.load_var(&v, mode); }
    |   v=memberAccess
        (   BAS_INC { mode = LOAD_POST_INC; }
        |   BAS_DEC { mode = LOAD_POST_DEC; }
        )?
        { g_codegen.load_var(&v, mode); }
    ;

// Each component is looked up on its own; the chain's value is its last component, and
// what an earlier one left on the stack is dropped before the next is read.
memberAccess returns [valdesc v = tbas_no_value()]
{
    const int depthBefore = g_codegen.stack_depth;
}
    :   v=variableAccess
        (   BAS_DOT
            { tbas_discard_component(g_codegen, depthBefore); }
            v=variableAccess
        )*
    ;

variableAccess returns [valdesc v = tbas_no_value()]
{
    valdesc index;
}
    :   n:BAS_IDENT
        { v = g_codegen.getvar(n); }
        (   BAS_LPAREN
            index=expression { g_codegen.index_var(&v, &index); }
            ( BAS_COMMA index=expression { g_codegen.index_var(&v, &index); } )*
            BAS_RPAREN
        )?
        { g_codegen.end_var_access(&v); }
    ;

// An assignment, or any expression used as a statement (a Sub call, x++).
assignment returns [valdesc v = tbas_no_value()]
{
    valdesc target;
}
    :   { assignment_trial_fails() }? v=expression
    |   ( memberAccess BAS_EQUALS ) =>
        target=memberAccess BAS_EQUALS v=expression
        {
            g_codegen.load_const(&v);
            g_codegen.assign(&target, &v);
        }
    |   v=expression
    ;

// The relation code of a Case clause.
relationalOperator returns [int relation = 0]
    :   BAS_EQUALS { relation = 0; }
    |   BAS_NOT_EQUALS { relation = 2; }
    |   BAS_LESS { relation = 3; }
    |   BAS_LESSEQ { relation = 4; }
    |   BAS_GREAT { relation = 5; }
    |   BAS_GREATEQ { relation = 6; }
    ;

// ----- Constant expressions and literals --------------------------------------------------------
// The operators and levels of the run-time chain, with constant operands only: the code
// generator folds every operator, and nothing is emitted.

literal returns [valdesc v = tbas_no_value()]
    :   v=intConst
    |   c:BAS_CHAR_LITERAL { v = g_codegen.getval_token(VAL_CHAR, c); }
    |   s:BAS_STRING_LITERAL { v = g_codegen.getval_token(VAL_STR, s); }
    |   f:BAS_FLOAT { v = g_codegen.getval_token(VAL_FLOAT, f); }
    |   t:"True" { v = g_codegen.getval(VAL_DEC, "1", t); }
    |   u:"False" { v = g_codegen.getval(VAL_DEC, "0", u); }
    |   ln:"__LINE__" { v = g_codegen.predefined_value(1, ln); }
    |   fi:"__FILE__" { v = g_codegen.predefined_value(2, fi); }
    |   fu:"__FUNCTION__" { v = g_codegen.predefined_value(3, fu); }
    ;

constExpression returns [valdesc v = tbas_no_value()]
{
    tbas_depth_guard depth(expression_nesting_);
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   { within(expression_nesting_, TBAS_MAX_EXPRESSION_NESTING, TBAS_EXPRESSION_NESTING_KEY) }?
        v=constAndExpression
        (   { o = LT(1); }
            ( "Or" | "Xor" )
            right=constAndExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

constAndExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
}
    :   v=constNotExpression
        (   o:"And" right=constNotExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

constNotExpression returns [valdesc v = tbas_no_value()]
{
    stbin pending;
}
    :   (   o:"Not"
            {
                check_unary_chain(expression_nesting_, pending, o);
                g_codegen.push_unop(pending, o);
            }
        )*
        v=constRelationalExpression
        { v = g_codegen.unop_basic(pending, &v); }
    ;

constRelationalExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constShiftExpression
        (   { o = LT(1); }
            ( BAS_EQUALS | BAS_NOT_EQUALS | BAS_LESS | BAS_LESSEQ | BAS_GREAT | BAS_GREATEQ )
            right=constShiftExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

constShiftExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constAdditiveExpression
        (   { o = LT(1); }
            ( BAS_SHL | BAS_SHR )
            right=constAdditiveExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

constAdditiveExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constModExpression
        (   { o = LT(1); }
            ( BAS_PLUS | BAS_MINUS )
            right=constModExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

constModExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
}
    :   v=constMultiplicativeExpression
        (   o:"Mod" right=constMultiplicativeExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

constMultiplicativeExpression returns [valdesc v = tbas_no_value()]
{
    valdesc right;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   v=constUnaryExpression
        (   { o = LT(1); }
            ( BAS_MULT | BAS_DIV )
            right=constUnaryExpression
            { v = g_codegen.binop_basic(&v, &right, o); }
        )*
    ;

constUnaryExpression returns [valdesc v = tbas_no_value()]
{
    stbin pending;
    ANTLR_USE_NAMESPACE(antlr)RefToken o;
}
    :   (   { o = LT(1); }
            ( BAS_PLUS | BAS_MINUS )
            {
                check_unary_chain(expression_nesting_, pending, o);
                g_codegen.push_unop(pending, o);
            }
        )*
        v=constPrimary
        { v = g_codegen.unop_basic(pending, &v); }
    ;

constPrimary returns [valdesc v = tbas_no_value()]
    :   BAS_LPAREN v=constExpression BAS_RPAREN
    |   v=literal
    |   "SizeOf" BAS_LPAREN n:BAS_IDENT BAS_RPAREN
        { v = g_codegen.size_of(n); }
    ;

// ---------------------------------------------------------------------------------------------
// Lexer
//
// k = 3: the generated dispatch tries the rules that need three characters of look-ahead
// first ("<<=", ">>=", the literal forms with a prefix), then those that need two, then the
// single characters, each group in the order of the rules below; so that order is part of
// the lexer's behaviour. A rule that fails recovers by consuming everything up to the end
// of input (its follow set is empty) and still makes its token.
// ---------------------------------------------------------------------------------------------

class TBAS_Lexer extends Lexer;
options {
    importVocab = TarnBasic;
    exportVocab = TBAS_Lexer;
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

// Fixed texts, in token-number order.
BAS_HASH        : '#' ;
BAS_MULT        : '*' ;
BAS_DIV         : '/' ;
BAS_PLUS        : '+' ;
BAS_MINUS       : '-' ;
BAS_SHL         : "<<" ;
BAS_SHR         : ">>" ;
BAS_EQUALS      : '=' ;
BAS_NOT_EQUALS  : "<>" ;
BAS_LESS        : '<' ;
BAS_LESSEQ      : "<=" ;
BAS_GREAT       : '>' ;
BAS_GREATEQ     : ">=" ;
BAS_DOLLAR      : '$' ;
BAS_MULTASGN    : "*=" ;
BAS_DIVASGN     : "/=" ;
BAS_PLUSASGN    : "+=" ;
BAS_MINUSASGN   : "-=" ;
BAS_SHLASGN     : "<<=" ;
BAS_SHRASGN     : ">>=" ;
BAS_SCOPE       : "::" ;
BAS_INC         : "++" ;
BAS_DEC         : "--" ;
BAS_ELLIPSIS    : "..." ;

BAS_WHITESPACE
    :   ( ' ' | '\t' | '\r' )
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// "_" at the end of a line continues the statement on the next line.
BAS_UNDERLINE
    :   '_' ( ' ' | '\t' | '\r' )* '\n'
        {
            newline();
            $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP);
        }
    ;

// The line end ends a statement.
BAS_LES
    :   '\n' { newline(); }
    ;

// The line end after the comment makes its own BAS_LES.
BAS_SINGLE_COMMENT
    :   '\'' ( ~'\n' )*
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// A star is body text unless a slash follows it; comments do not nest.
MULTI_COMMENT
    :   "/*"
        (   options { generateAmbigWarnings = false; }
        :   '\n' { newline(); }
        |   '\r'
        |   { LA(2) != '/' }? '*'
        |   ~( '*' | '\n' | '\r' )
        )*
        "*/"
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// Characters of no use to the language: backslash, grave accent and twelve bytes of the
// Windows-1252 code page (euro, section, degree, acute, micro, umlauts, sharp s).
BAS_OTHER
    :   '\\' | '`'
    |   '\200' | '\247' | '\260' | '\264' | '\265'
    |   '\304' | '\326' | '\334' | '\337' | '\344' | '\366' | '\374'
    ;

BAS_UNWANTED
    :   '!' | '%' | '^' | '~' | '@' | '|'
    ;

BAS_LPAREN      : '(' ;
BAS_RPAREN      : ')' ;
BAS_LCURLY      : '{' ;
BAS_RCURLY      : '}' ;
BAS_LBRACK      : '[' ;
BAS_RBRACK      : ']' ;
BAS_SEMI        : ';' ;
BAS_COLON       : ':' ;
BAS_COMMA       : ',' ;
BAS_DOT         : '.' ;
BAS_QUESTION    : '?' ;

protected BAS_DIGIT          : '0'..'9' ;
protected BAS_SIGN           : ( BAS_PLUS | BAS_MINUS )? ;
protected BAS_UNSIGNEDSUFFIX : 'u' | 'U' ;
protected LONGSUFFIX         : 'l' | 'L' ;
protected BAS_EXPONENT       : ( 'e' | 'E' ) BAS_SIGN ( BAS_DIGIT )* ;

// Every literal, and a few incomplete literal prefixes. The text is kept exactly as
// written (prefixes, quotes, suffixes, line ends inside strings); the code generator
// reads the values from it. The type is set only once a form has been matched whole, so
// a token of type BAS_CONSTANT marks an error inside this rule.
BAS_CONSTANT
    :   '0' ( 'x' | 'X' ) ( BAS_DIGIT | 'A'..'F' | 'a'..'f' )+
        ( BAS_UNSIGNEDSUFFIX )? ( LONGSUFFIX )?
        { $setType(BAS_HEXAINT); }
    |   '&' 'H' ( BAS_DIGIT | 'A'..'F' | 'a'..'f' )+
        ( BAS_UNSIGNEDSUFFIX )? ( LONGSUFFIX )?
        { $setType(BAS_HEXAINT2); }
    |   '0' ( 'b' | 'B' ) ( '0' | '1' )+
        ( BAS_UNSIGNEDSUFFIX )? ( LONGSUFFIX )?
        { $setType(BAS_BINAINT); }
    |   '&' '"' ( ~( '\n' | '\r' | '"' ) )+ '"'
        { $setType(BAS_CHAR_LITERAL); }
    |   '0' ( 'x' | 'X' )
        { $setType(BAS_OTHER); }
    |   '0' ( 'b' | 'B' )
        { $setType(BAS_OTHER); }
    // Digits are a float when ".", "e", "E", "f" or "F" follows them.
    |   { digits_begin_float(*this) }?
        ( BAS_DIGIT )+ ( '.' ( BAS_DIGIT )* )? ( BAS_EXPONENT )? ( 'f' | 'F' )?
        { $setType(BAS_FLOAT); }
    |   ( BAS_DIGIT )+ ( BAS_UNSIGNEDSUFFIX )? ( LONGSUFFIX )?
        { $setType(BAS_DECIMALINT); }
    // Strings: parts that touch are one token; a part may end at its line end unclosed.
    |   (   '"'
            (   '\\' ~( '\n' | '\r' )
            |   ~( '\n' | '\r' | '"' | '\\' )
            )*
            (   '\n' { newline(); }
            |   '\r'
            |   '"'
            )
        )+
        { $setType(BAS_STRING_LITERAL); }
    |   '&' ( 'H' )?
        { $setType(BAS_OTHER); }
    ;

BAS_IDENT
    :   ( 'A'..'Z' | 'a'..'z' | '_' ) ( 'A'..'Z' | 'a'..'z' | '_' | '0'..'9' )*
    ;
