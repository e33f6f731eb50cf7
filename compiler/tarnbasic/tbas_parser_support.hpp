#pragma once
// Helpers of the generated TarnBasic parser (tarnbasic.g): the value a rule hands on when
// it has read nothing usable, a token-stream mark that cannot be left behind, and the
// loading of a For statement's start, end and step values.

#include <antlr/LLkParser.hpp>

#include "codegen.hpp"

// The value of a rule that recovered from a syntax error or read a name without looking
// it up: no type, no symbol. The code generator passes such a value through unharmed.
inline valdesc tbas_no_value()
{
    valdesc v;
    v.type = TYP_UNDEF;
    return v;
}

// A mark of the parser's token stream for a rule that reads tokens twice (a declaration
// line, the dry run of a call). rewind() goes back to the mark. A rule that is left by a
// syntax error before its rewind releases the mark here instead, staying where recovery
// left it; otherwise the token buffer would keep every later token of the pass.
class tbas_token_mark {
public:
    explicit tbas_token_mark(ANTLR_USE_NAMESPACE(antlr)LLkParser& parser) : parser_(parser) {}
    ~tbas_token_mark() { release(); }
    tbas_token_mark(const tbas_token_mark&) = delete;
    tbas_token_mark& operator=(const tbas_token_mark&) = delete;

    void set()
    {
        release();
        position_ = parser_.mark();
        active_ = true;
    }

    void rewind()
    {
        if (!active_)
            return;
        active_ = false;
        parser_.rewind(position_);
    }

private:
    void release()
    {
        if (!active_)
            return;
        active_ = false;
        // Back to the mark, which drops it, then forward again to where the parser stands.
        const unsigned int here = parser_.mark();
        parser_.rewind(here);
        parser_.rewind(position_);
        for (unsigned int i = position_; i < here; ++i)
            parser_.consume();
    }

    ANTLR_USE_NAMESPACE(antlr)LLkParser& parser_;
    unsigned int position_ = 0;
    bool active_ = false;
};

// Loads a For statement's start, end or step value as a value of the counter's type
// (Integer: the code generator accepts no other counter). The loop instructions keep
// 16-bit words, so a Long, ULong or Single value is converted first instead of being
// stored as the low half of its bit pattern.
void tbas_load_for_value(codegen& cg, valdesc* value);
