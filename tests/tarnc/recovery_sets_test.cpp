// Every rule of the generated TarnC parser recovers from a syntax error by skipping to its
// follow set, which the generator computes from the whole grammar. This check reads the
// generated parser and compares each rule's recovery set with the set the grammar is meant
// to give it, so that a change anywhere in the grammar that moves a follow set is noticed.
#include "TC_LexerTokenTypes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Set = std::set<int>;
using T = TC_LexerTokenTypes;

// Returns the union of two sets. The left operand is taken by value, so the named constants below
// are never changed by a sum, and a token that stands in both operands is simply kept once.
Set operator+(Set a, const Set& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// HASH opens the directive lines and ID an item that begins with a name. SEMI is absent, so a
// stray semicolon is not a place where a top-level rule may resume.
const Set kTopLevelStart = {T::HASH,
                            T::ID,
                            T::LITERAL_typedef,
                            T::LITERAL_struct,
                            T::LITERAL_union,
                            T::LITERAL_extern,
                            T::LITERAL_void,
                            T::LITERAL_signed,
                            T::LITERAL_unsigned,
                            T::LITERAL_int,
                            T::LITERAL_char,
                            T::LITERAL_long,
                            T::LITERAL_static,
                            T::LITERAL_flash,
                            T::LITERAL_byte,
                            T::LITERAL_word,
                            T::LITERAL_dword,
                            T::LITERAL_float,
                            T::LITERAL_ptr};
// The sums at namespace scope read constants defined above them. Initialisation runs from top to
// bottom within this file, so moving a sum above one of its operands would build it from an empty
// set.
const Set kTopLevelRecovery = kTopLevelStart + Set{T::EOF_};
// HASH is here because a line marker may stand between statements. The type words are kept apart
// in kDeclarationWords, since not every rule that recovers to a statement also recovers to a
// declaration.
const Set kStatementStart = {T::INV,
                             T::PLUS,
                             T::MINUS,
                             T::NOT,
                             T::INC,
                             T::DEC,
                             T::HASH,
                             T::LPAREN,
                             T::LCURLY,
                             T::SEMI,
                             T::ID,
                             T::DECIMALINT,
                             T::STRING_LITERAL,
                             T::LITERAL_break,
                             T::LITERAL_continue,
                             T::LITERAL_return,
                             T::LITERAL_goto,
                             T::LITERAL_if,
                             T::LITERAL_while,
                             T::LITERAL_do,
                             T::LITERAL_for,
                             T::LITERAL_switch,
                             T::LITERAL_sizeof,
                             T::CHAR_LITERAL,
                             T::FLOAT,
                             T::LITERAL_true,
                             T::LITERAL_false,
                             T::LITERAL___LINE__,
                             T::LITERAL___FILE__,
                             T::LITERAL___FUNCTION__,
                             T::HEXAINT,
                             T::BINAINT};
// This is kTopLevelStart without HASH, ID, typedef, extern and void.
const Set kDeclarationWords = {
    T::LITERAL_struct, T::LITERAL_union, T::LITERAL_signed, T::LITERAL_unsigned, T::LITERAL_int,
    T::LITERAL_char,   T::LITERAL_long,  T::LITERAL_static, T::LITERAL_flash,    T::LITERAL_byte,
    T::LITERAL_word,   T::LITERAL_dword, T::LITERAL_float,  T::LITERAL_ptr};

// Binary operators by level, loosest first: || && | ^ & (== !=) (< <= > >=) (<< >>) (+ -) (% * /).
const Set kLevelOps[10] = {
    {T::ORL},
    {T::ANDL},
    {T::OR},
    {T::XOR},
    {T::AND},
    {T::EQUALS, T::NOT_EQUALS},
    {T::LESS, T::LESSEQ, T::GREAT, T::GREATEQ},
    {T::SHL, T::SHR},
    {T::PLUS, T::MINUS},
    {T::MOD, T::MULT, T::DIV},
};
// Level 0 gives the empty set, level 2 gives {ORL, ANDL} and level 10 gives the operators of the
// whole table. The argument must stay within 0 to 10, because a larger one reads past the end of
// kLevelOps.
Set looserThan(int level)  // operators of all levels before this index
{
  Set s;
  for (int i = 0; i < level; ++i) s = s + kLevelOps[i];
  return s;
}
// Has to stay below kLevelOps, which looserThan reads while this constant is being initialised.
const Set kAllBinaryOps = looserThan(10);
const Set kExpressionEnd = {T::RPAREN, T::RBRACK, T::SEMI, T::COLON, T::COMMA, T::QUESTION};
// Unlike an ordinary expression, a constant can be followed by the closing brace of an initial
// value list, but not by a semicolon or a question mark.
const Set kConstantEnd = {T::RPAREN, T::RCURLY, T::RBRACK, T::COLON, T::COMMA};

// Builds the table by hand from the named sets, keyed by the rule's method name in the generated
// parser. A changed grammar rule needs its entry changed here, and a new rule with a recovery
// handler needs a new entry.
std::map<std::string, Set> expectedRecoverySets() {
  std::map<std::string, Set> e;
  e["program"] = {T::EOF_};
  e["externalDecl"] = kTopLevelRecovery;
  e["userTypeDecl"] = kTopLevelRecovery;
  e["functionDef"] = kTopLevelRecovery;
  // A declaration can stand at top level as well as among the statements of a block, so its set
  // joins what may follow in both places, with the closing brace of the block.
  e["declaration"] = kTopLevelRecovery + kStatementStart + Set{T::RCURLY};
  e["declSpec"] = {T::ID};
  e["typeSpec"] = {T::ID};
  e["intType"] = {T::ID};
  e["initDeclarator"] = {T::SEMI, T::COMMA};
  // Differs from literal by the top-level set: an integer literal also ends a "#thread" directive,
  // and the next top-level item or the end of the input comes right after it.
  e["intLiteral"] = kAllBinaryOps + kExpressionEnd + Set{T::RCURLY} + kTopLevelRecovery;
  e["literal"] = kAllBinaryOps + kExpressionEnd + Set{T::RCURLY};
  e["parameter"] = {T::RPAREN, T::COMMA};
  // A block can be a function body, which brings in the top-level set, or a nested statement,
  // which brings in else, case and default.
  e["compound"] = kTopLevelRecovery + kStatementStart +
                  Set{T::RCURLY, T::LITERAL_else, T::LITERAL_case, T::LITERAL_default};
  const Set statementRecovery =
      kStatementStart + kDeclarationWords +
      Set{T::LCURLY, T::RCURLY, T::LITERAL_else, T::LITERAL_case, T::LITERAL_default};
  e["statementOrBlock"] = statementRecovery;
  e["statement"] = statementRecovery;
  // An expression can also end at the colon of a conditional or at the comma between arguments,
  // which an assignment cannot.
  e["expr"] = {T::RPAREN, T::SEMI, T::COLON, T::COMMA};
  e["assignment"] = {T::RPAREN, T::SEMI};
  const char* const levels[10] = {
      "logicalOrExpr", "logicalAndExpr", "bitOrExpr", "bitXorExpr",   "bitAndExpr",
      "equalityExpr",  "relationalExpr", "shiftExpr", "additiveExpr", "multiplicativeExpr"};
  // A level's set holds only the operators looser than its own. For additiveExpr, i is 8, so the
  // set runs from ORL to the shifts and leaves out PLUS, MINUS and the multiplicative operators.
  for (int i = 0; i < 10; ++i) e[levels[i]] = looserThan(i) + kExpressionEnd;
  e["unaryExpr"] = kAllBinaryOps + kExpressionEnd;
  e["primaryExpr"] = kAllBinaryOps + kExpressionEnd;
  e["call"] = kAllBinaryOps + kExpressionEnd;  // the call's tokens end where primaryExpr ends
  e["lvalue"] = kAllBinaryOps + kExpressionEnd + Set{T::ASSIGN, T::INC, T::DEC};
  // Reads the entry for lvalue, so that one must be assigned first; operator[] would otherwise
  // insert an empty set without complaint. DOT is added because a member name may follow an
  // element, as in "a[i][j].k".
  e["element"] = e["lvalue"] + Set{T::DOT};
  const char* const constLevels[10] = {
      "constExpr",         "constAndExpr",           "constBitOrExpr",      "constBitXorExpr",
      "constBitAndExpr",   "constEqualityExpr",      "constRelationalExpr", "constShiftExpr",
      "constAdditiveExpr", "constMultiplicativeExpr"};
  for (int i = 0; i < 10; ++i) e[constLevels[i]] = looserThan(i) + kConstantEnd;
  e["constUnaryExpr"] = kAllBinaryOps + kConstantEnd;
  e["constPrimary"] = kAllBinaryOps + kConstantEnd;
  return e;
}

// If the file cannot be opened, nothing is copied and the result is the empty string, which the
// test checks before it goes on.
std::string readGeneratedParser() {
  std::ifstream file(TARNC_GENERATED_PARSER);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Rule name -> the members of the set its handler recovers to, read from the generated code.
std::map<std::string, Set> generatedRecoverySets(const std::string& code) {
  // First pass: collects the bit sets by their number. The pattern captures the number in the
  // array's name and the text between the braces.
  std::map<int, Set> sets;
  const std::regex data(R"(TC_Parser::_tokenSet_(\d+)_data_\[\] = \{([^}]*)\})");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), data); it != std::sregex_iterator();
       ++it) {
    std::istringstream words((*it)[2].str());
    std::string word;
    Set members;
    // Member numbers come from the word's place and the bit: bit 31 of word 1 is 1 * 32 + 31 = 63,
    // the type ID. std::stoul stops at the first character that is no digit, so a suffix on the
    // number does no harm, but a piece without digits throws.
    for (int index = 0; std::getline(words, word, ','); ++index) {
      unsigned long bits = std::stoul(word);  // each word holds 32 token types
      for (int bit = 0; bit < 32; ++bit) {
        if (bits & (1UL << bit)) members.insert(index * 32 + bit);
      }
    }
    sets[std::stoi((*it)[1].str())] = members;
  }

  std::map<std::string, Set> rules;
  // Second pass: finds the method definitions. The pattern wants a letter or underscore directly
  // after a line end, so indented calls inside a body do not match.
  const std::regex rule(R"(\n[A-Za-z_][^\n]*TC_Parser::(\w+)\()");
  const std::regex recover(R"(recover\(ex,_tokenSet_(\d+)\))");
  std::vector<std::pair<std::string, std::size_t>> starts;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), rule); it != std::sregex_iterator();
       ++it)
    starts.emplace_back((*it)[1].str(), static_cast<std::size_t>(it->position()));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // A method's text runs up to the start of the next definition, and the last one's to the end
    // of the file.
    std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : code.size();
    std::string body = code.substr(starts[i].second, end - starts[i].second);
    std::smatch m;
    // Only the first recover call in a body counts, and a method without one gets no entry. The
    // lookup with at() throws if the handler names a set whose data the first pass did not find.
    if (std::regex_search(body, m, recover))
      rules[starts[i].first] = sets.at(std::stoi(m[1].str()));
  }
  return rules;
}

// Lists the members as token numbers in ascending order, each after a blank, for the failure
// messages.
std::string names(const Set& s) {
  std::string text;
  for (int t : s) text += " " + std::to_string(t);
  return text;
}

TEST(RecoverySets, EveryRuleRecoversToItsFollowSet) {
  const std::string code = readGeneratedParser();
  ASSERT_FALSE(code.empty()) << "cannot read " << TARNC_GENERATED_PARSER;
  const auto generated = generatedRecoverySets(code);
  const auto expected = expectedRecoverySets();
  // Looks up every expected rule in the generated map; a missing one ends the test, while a
  // differing set is reported and the loop goes on.
  for (const auto& [rule, set] : expected) {
    auto it = generated.find(rule);
    ASSERT_NE(it, generated.end()) << "no recovery found for rule " << rule;
    EXPECT_EQ(it->second, set) << "rule " << rule << "\n  generated:" << names(it->second)
                               << "\n  expected: " << names(set);
  }
  // The opposite direction: without it a rule added to the grammar would go unnoticed, since the
  // loop above visits only the rules already listed.
  for (const auto& [rule, set] : generated)
    EXPECT_TRUE(expected.count(rule)) << "rule " << rule << " has no expected recovery set";
}

}  // namespace
