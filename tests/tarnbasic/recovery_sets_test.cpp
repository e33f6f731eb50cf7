// Every rule of the generated TarnBasic parser recovers from a syntax error by skipping to
// its follow set, which the generator computes from the whole grammar. This check reads the
// generated parser and compares each rule's recovery set with the set the language fixes
// for it, so that a change anywhere in the grammar that moves a follow set is noticed.
#include "TBAS_LexerTokenTypes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Set = std::set<int>;
using T = TBAS_LexerTokenTypes;

// Takes the left set by value, so the merge works on a copy and the constants used as operands
// stay unchanged. A token in both sets is kept once.
Set operator+(Set a, const Set& b) {
  a.insert(b.begin(), b.end());
  return a;
}

const Set kTopLevelStart = {T::BAS_HASH,      T::BAS_DOLLAR,     T::BAS_KW_STRUCTURE,
                            T::BAS_KW_UNION,  T::BAS_KW_TYPEDEF, T::BAS_KW_DIM,
                            T::BAS_KW_STATIC, T::BAS_KW_FLASH,   T::BAS_KW_SUB};
const Set kLiteralStart = {T::BAS_DECIMALINT,    T::BAS_STRING_LITERAL, T::BAS_CHAR_LITERAL,
                           T::BAS_FLOAT,         T::BAS_KW_TRUE,        T::BAS_KW_FALSE,
                           T::BAS_KW_LINE_MACRO, T::BAS_KW_FILE_MACRO,  T::BAS_KW_FUNCTION_MACRO,
                           T::BAS_HEXAINT,       T::BAS_HEXAINT2,       T::BAS_BINAINT};
// Built from kLiteralStart during initialization, which runs from top to bottom within this file;
// placed above that constant, it would copy a set not yet constructed. kStatementStart depends on
// this one in the same way.
const Set kExpressionStart =
    kLiteralStart + Set{T::BAS_KW_NOT, T::BAS_PLUS,   T::BAS_MINUS, T::BAS_INC,
                        T::BAS_DEC,    T::BAS_LPAREN, T::BAS_IDENT, T::BAS_KW_SIZEOF};
const Set kStatementStart =
    kExpressionStart + Set{T::BAS_HASH,    T::BAS_KW_EXIT, T::BAS_KW_RETURN,
                           T::BAS_KW_GOTO, T::BAS_KW_LAB,  T::BAS_KW_IF,
                           T::BAS_KW_DO,   T::BAS_KW_FOR,  T::BAS_KW_SELECT};
const Set kBlockEnd = {T::BAS_KW_END,  T::BAS_KW_ELSEIF, T::BAS_KW_ELSE,
                       T::BAS_KW_LOOP, T::BAS_KW_NEXT,   T::BAS_KW_CASE};
// Narrower than kExpressionStart: a constant cannot begin with an identifier, ++ or --.
const Set kConstantStart =
    kLiteralStart + Set{T::BAS_KW_NOT, T::BAS_PLUS, T::BAS_MINUS, T::BAS_LPAREN, T::BAS_KW_SIZEOF};
const Set kEof = {T::EOF_};

// Binary operators by level, loosest first: Or Xor | And | relations | shifts | + - | Mod | * /.
// "Not" stands between And and the relations but is a prefix, no binary operator.
const Set kLevelOps[7] = {
    {T::BAS_KW_OR, T::BAS_KW_XOR},
    {T::BAS_KW_AND},
    {T::BAS_EQUALS, T::BAS_NOT_EQUALS, T::BAS_LESS, T::BAS_LESSEQ, T::BAS_GREAT, T::BAS_GREATEQ},
    {T::BAS_SHL, T::BAS_SHR},
    {T::BAS_PLUS, T::BAS_MINUS},
    {T::BAS_KW_MOD},
    {T::BAS_MULT, T::BAS_DIV},
};
// The loop stops before index level, so looserThan(0) is empty and looserThan(2) holds Or, Xor and
// And. The argument must not exceed 7, or the loop reads past the end of kLevelOps.
Set looserThan(int level)  // the operators of all levels before this index
{
  Set s;
  for (int i = 0; i < level; ++i) s = s + kLevelOps[i];
  return s;
}
// 7 is one past the last index, so all levels are taken in. This has to stay below kLevelOps,
// which the call reads during initialization.
const Set kAllBinaryOps = looserThan(7);
const Set kExpressionEnd = {T::BAS_LES,     T::BAS_RPAREN, T::BAS_COLON,  T::BAS_COMMA,
                            T::BAS_KW_THEN, T::BAS_KW_TO,  T::BAS_KW_STEP};
// Differs from kExpressionEnd in both directions: a closing brace can follow a constant, but Then
// and Step cannot. A literal occurs in both kinds of expression, so its entry below joins
// kExpressionEnd with the brace.
const Set kConstantEnd = {T::BAS_LES,   T::BAS_RPAREN, T::BAS_RCURLY,
                          T::BAS_COLON, T::BAS_COMMA,  T::BAS_KW_TO};

std::map<std::string, Set> expectedRecoverySets() {
  std::map<std::string, Set> e;
  // Frame and top level.
  e["program"] = kEof;
  e["topLevel"] = kEof + kTopLevelStart;
  e["endOfStatement"] = kEof + kTopLevelStart + kStatementStart + kBlockEnd;
  // Spelled out instead of using kBlockEnd, because Loop, Next and Case do not belong to this set.
  e["separators"] = kStatementStart + Set{T::BAS_KW_END, T::BAS_KW_ELSEIF, T::BAS_KW_ELSE};
  e["intConst"] = kEof + kAllBinaryOps + kTopLevelStart +
                  Set{T::BAS_LES,   T::BAS_RPAREN,  T::BAS_RCURLY, T::BAS_COLON,
                      T::BAS_COMMA, T::BAS_KW_THEN, T::BAS_KW_TO,  T::BAS_KW_STEP};
  // Declarations.
  e["declaration"] = kEof + kTopLevelStart + kStatementStart + Set{T::BAS_KW_END};
  e["declaratorScan"] = {T::BAS_COMMA, T::BAS_KW_AS};
  e["declarator"] = {T::BAS_COMMA, T::BAS_KW_AS};
  e["typeSpec"] = {T::BAS_LES, T::BAS_RPAREN, T::BAS_COLON, T::BAS_COMMA, T::BAS_IDENT};
  e["subDefinition"] = kEof + kTopLevelStart;
  e["parameterList"] = {T::BAS_RPAREN};
  e["parameter"] = {T::BAS_RPAREN, T::BAS_COMMA};
  // Statements.
  e["statementItem"] = kStatementStart + kBlockEnd;
  e["statement"] = kStatementStart + kBlockEnd;
  // Run-time expressions.
  e["expression"] = kExpressionEnd;
  const char* const levels[7] = {
      "orExpression",       "andExpression", "relationalExpression",    "shiftExpression",
      "additiveExpression", "modExpression", "multiplicativeExpression"};
  // A rule's own operators and the tighter ones are absent from its set; only looser ones can
  // follow it. For i = 4, additiveExpression gets Or, Xor, And, the relations and the shifts plus
  // kExpressionEnd, but neither + nor -. For i = 0 just kExpressionEnd remains.
  for (int i = 0; i < 7; ++i) e[levels[i]] = looserThan(i) + kExpressionEnd;
  // Must come after the loop that fills relationalExpression: operator[] on a key not yet present
  // would silently insert an empty set and copy that.
  e["notExpression"] = e["relationalExpression"];
  e["unaryExpression"] = kAllBinaryOps + kExpressionEnd;
  e["primary"] = kAllBinaryOps + kExpressionEnd;
  // Each of these two entries extends the one before it, so a change to primary carries through to
  // both.
  e["memberAccess"] = e["primary"] + Set{T::BAS_INC, T::BAS_DEC};
  e["variableAccess"] = e["memberAccess"] + Set{T::BAS_DOT};
  e["assignment"] = {T::BAS_LES, T::BAS_COLON};
  // Uses the starts of a constant, so BAS_IDENT, BAS_INC and BAS_DEC are not expected here.
  e["relationalOperator"] = kConstantStart;
  // Constant expressions and literals.
  e["literal"] = kAllBinaryOps + kExpressionEnd + Set{T::BAS_RCURLY};
  const char* const constLevels[7] = {"constExpression",
                                      "constAndExpression",
                                      "constRelationalExpression",
                                      "constShiftExpression",
                                      "constAdditiveExpression",
                                      "constModExpression",
                                      "constMultiplicativeExpression"};
  for (int i = 0; i < 7; ++i) e[constLevels[i]] = looserThan(i) + kConstantEnd;
  e["constNotExpression"] = e["constRelationalExpression"];
  e["constUnaryExpression"] = kAllBinaryOps + kConstantEnd;
  e["constPrimary"] = kAllBinaryOps + kConstantEnd;
  return e;
}

// A file that cannot be opened yields an empty string instead of an exception; the test checks for
// that before parsing the text.
std::string readGeneratedParser() {
  std::ifstream file(TARNBASIC_GENERATED_PARSER);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Rule name -> the members of the set its handler recovers to, read from the generated code.
std::map<std::string, Set> generatedRecoverySets(const std::string& code) {
  std::map<int, Set> sets;
  // Group 1 is the set's number, group 2 the comma-separated words between the braces.
  const std::regex data(R"(TBAS_Parser::_tokenSet_(\d+)_data_\[\] = \{([^}]*)\})");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), data); it != std::sregex_iterator();
       ++it) {
    std::istringstream words((*it)[2].str());
    std::string word;
    Set members;
    for (int index = 0; std::getline(words, word, ','); ++index) {
      // stoul skips leading blanks and stops at the first non-digit, so a suffix such as UL does
      // no harm; a piece without digits throws.
      const unsigned long bits = std::stoul(word);  // each word holds 32 token types
      for (int bit = 0; bit < 32; ++bit) {
        // A word of 18 at index 1 has bits 1 and 4 set, which gives token types 33 and 36.
        if (bits & (1UL << bit)) members.insert(index * 32 + bit);
      }
    }
    sets[std::stoi((*it)[1].str())] = members;
  }

  std::map<std::string, Set> rules;
  // The match needs a letter or underscore right after the line break, so indented calls inside a
  // body are not taken for definitions.
  const std::regex rule(R"(\n[A-Za-z_][^\n]*TBAS_Parser::(\w+)\()");
  const std::regex recover(R"(recover\(ex,_tokenSet_(\d+)\))");
  std::vector<std::pair<std::string, std::size_t>> starts;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), rule); it != std::sregex_iterator();
       ++it)
    starts.emplace_back((*it)[1].str(), static_cast<std::size_t>(it->position()));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // A body extends to the next matched heading, and the last one to the end of the text.
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : code.size();
    const std::string body = code.substr(starts[i].second, end - starts[i].second);
    std::smatch m;
    // Takes the first recovery call in the body; a definition without one gets no entry. at()
    // throws if the call names a set whose data was not found above, so a mismatch cannot pass as
    // an empty set.
    if (std::regex_search(body, m, recover))
      rules[starts[i].first] = sets.at(std::stoi(m[1].str()));
  }
  return rules;
}

// Lists the token types in ascending order, each after a blank, so two sets can be compared by eye
// in a failure message.
std::string numbers(const Set& s) {
  std::string text;
  for (int t : s) text += " " + std::to_string(t);
  return text;
}

TEST(TbasRecoverySets, EveryRuleRecoversToItsFollowSet) {
  const std::string code = readGeneratedParser();
  ASSERT_FALSE(code.empty()) << "cannot read " << TARNBASIC_GENERATED_PARSER;
  const auto generated = generatedRecoverySets(code);
  const auto expected = expectedRecoverySets();
  // A rule that is absent ends the test at once, since its iterator cannot be dereferenced; a
  // differing set is only noted, so one run shows all that moved.
  for (const auto& [rule, set] : expected) {
    auto it = generated.find(rule);
    ASSERT_NE(it, generated.end()) << "no recovery found for rule " << rule;
    EXPECT_EQ(it->second, set) << "rule " << rule << "\n  generated:" << numbers(it->second)
                               << "\n  expected: " << numbers(set);
  }
  // The reverse direction: a rule added to the grammar without an expected set would go unnoticed
  // in the loop above.
  for (const auto& [rule, set] : generated)
    EXPECT_TRUE(expected.count(rule)) << "rule " << rule << " has no expected recovery set";
}

}  // namespace
