#pragma once
// Helpers of the generated TarnC parser (tarnc.g): the nesting limits that keep deep input
// from exhausting the stack, and the guard that takes back a code redirection when a for
// statement is left early.

#include <antlr/RecognitionException.hpp>

#include <cstdio>
#include <string>

#include "catalogue.hpp"
#include "codegen.hpp"

// A TarnC function may nest statements (blocks, bodies of if, while, do, for and switch)
// at most this deep, and an expression may nest parentheses, conditional arms, call
// arguments, indices and constant subexpressions at most this deep. The first level beyond
// a limit is reported as a semantic error (once per outermost statement or expression)
// and parsing recovers there as after a syntax error.
inline constexpr int TC_MAX_STATEMENT_NESTING = 256;
inline constexpr int TC_MAX_EXPRESSION_NESTING = 256;

// Message keys of the two limits (one %d: the limit).
inline constexpr const char* TC_STATEMENT_NESTING_KEY = "IDS_950";
inline constexpr const char* TC_EXPRESSION_NESTING_KEY = "IDS_951";

// The type code that "extern" sets before a function's return type; it is no code of the
// type table, the code generator only tells extern functions by it.
inline constexpr int TC_TYPE_EXTERN = 16;

// How far one kind of nesting goes at the moment.
struct tc_nesting {
    int depth = 0;
    bool reported = false;  // the limit was reported inside the current outermost construct
};

// Raised where a nesting limit is passed. As a recognition exception it makes a trial parse
// fail and, at guessing level 0, reaches the rule's handler, whose report prints the
// semantic error instead of a syntax error.
class tc_nesting_limit : public antlr::RecognitionException {
public:
    tc_nesting_limit(tc_nesting& which, const char* key, int limit, int line, int column)
        : antlr::RecognitionException("nesting limit", "", line, column),
          nesting(which), message_key(key), max_depth(limit)
    {
    }

    tc_nesting& nesting;
    const char* message_key;
    int max_depth;
};

// One level of nesting for the lifetime of a rule activation.
class tc_depth_guard {
public:
    explicit tc_depth_guard(tc_nesting& n) : nesting_(n) { ++nesting_.depth; }
    ~tc_depth_guard()
    {
        if (--nesting_.depth == 0)
            nesting_.reported = false;
    }
    tc_depth_guard(const tc_depth_guard&) = delete;
    tc_depth_guard& operator=(const tc_depth_guard&) = delete;

private:
    tc_nesting& nesting_;
};

// The semantic error of a passed limit, once per outermost construct.
inline void tc_report_nesting_limit(const tc_nesting_limit& ex)
{
    if (ex.nesting.reported)
        return;
    ex.nesting.reported = true;
    std::string format;
    ids_text_copy(format, ex.message_key);
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), ex.max_depth);
    g_codegen.report(REPORT_SEMANTIC, text, ex.getLine(), ex.getColumn());
}

// The second arm of a conditional expression: loaded and brought to the type of the first
// arm, whose value is already on the stack when the second arm's code begins. A numeric
// constant is loaded in that type at once; a numeric value on the stack is converted.
inline bool tc_is_numeric_stack_type(int type)
{
    switch (type) {
        case TYP_CHAR:
        case TYP_INT:
        case TYP_BYTE:
        case TYP_WORD:
        case TYP_LONG:
        case TYP_DWORD:
        case TYP_FLOAT:
            return true;
        default:
            return false;
    }
}

inline void tc_load_second_arm(valdesc& second, uint16_t first_type)
{
    const bool numeric_constant =
        second.type == VAL_LONG || second.type == VAL_DWORD || second.type == VAL_FLOAT;
    if (numeric_constant && tc_is_numeric_stack_type(first_type)) {
        g_codegen.load_const_as(&second, first_type);
        return;
    }
    g_codegen.load_const(&second);
    if (second.type != first_type && tc_is_numeric_stack_type(second.type) &&
        tc_is_numeric_stack_type(first_type)) {
        g_codegen.gen_convert(second.type, first_type, 0);
        second.type = first_type;
    }
}

// The step part of a for statement is compiled into a buffer of the statement's own. The
// redirection must end before that buffer goes away, also when a syntax error leaves the
// rule between the redirection and its normal end.
class tc_redirect_guard {
public:
    tc_redirect_guard() = default;
    ~tc_redirect_guard() { restore(); }
    tc_redirect_guard(const tc_redirect_guard&) = delete;
    tc_redirect_guard& operator=(const tc_redirect_guard&) = delete;

    void redirect(binobj* buffer)
    {
        g_codegen.redirect_code(buffer);
        active_ = true;
    }
    void restore()
    {
        if (!active_)
            return;
        active_ = false;
        g_codegen.redirect_code(nullptr);
    }

private:
    bool active_ = false;
};
