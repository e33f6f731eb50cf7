// Two lexers on one in-memory stream, as the compile driver builds them: each keeps its own
// look-ahead, and a rewind of the stream with a reset of both input states reproduces the
// same tokens with the same lines and columns (the second pass relies on it).
#include "TC_Lexer.hpp"

#include "TC_Parser.hpp"
#include "front_end.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
  int type;
  std::string text;
  int line;
  int column;
  bool operator==(const Seen&) const = default;
};

Seen next(TC_Lexer& lexer) {
  antlr::RefToken token = lexer.nextToken();
  return {token->getType(), token->getText(), token->getLine(), token->getColumn()};
}

void rewind(text_source& input, TC_Lexer& first, TC_Lexer& second) {
  input.rewind();
  first.getInputState()->reset();
  second.getInputState()->reset();
}

TEST(SharedStream, EachLexerKeepsItsOwnLookAhead) {
  text_source input("ab+cd");
  front_end<TC_Lexer, TC_Parser> first_dialect(input), second_dialect(input);
  TC_Lexer& first = first_dialect.lexer;
  TC_Lexer& second = second_dialect.lexer;
  // The first lexer reads "ab" and one character beyond it, "+", which stays in its queue.
  EXPECT_EQ(next(first), (Seen{63, "ab", 1, 1}));
  // The second lexer goes on from the stream's position: it never sees the "+".
  EXPECT_EQ(next(second), (Seen{63, "cd", 1, 1}));
  EXPECT_EQ(next(second).type, antlr::Token::EOF_TYPE);
  EXPECT_EQ(next(first), (Seen{11, "+", 1, 3}));
  EXPECT_EQ(next(first).type, antlr::Token::EOF_TYPE);
}

TEST(SharedStream, RewindAndResetReproduceTokensLinesAndColumns) {
  text_source input("int a;\n\tx = 0x1F; // c\n/* d\n*/ y\n\"s\n\"t\" z");
  front_end<TC_Lexer, TC_Parser> first_dialect(input), second_dialect(input);
  TC_Lexer& first = first_dialect.lexer;
  TC_Lexer& second = second_dialect.lexer;

  auto readAll = [&] {
    std::vector<Seen> seen;
    for (Seen s = next(first);; s = next(first)) {
      seen.push_back(s);
      if (s.type == antlr::Token::EOF_TYPE) break;
    }
    return seen;
  };

  std::vector<Seen> pass1 = readAll();
  ASSERT_GT(pass1.size(), 8u);
  // A line marker in pass 1 moves the counter; the reset must undo it.
  first.setLine(500);
  // The other lexer has read ahead in its own queue too.
  EXPECT_EQ(next(second).type, antlr::Token::EOF_TYPE);

  rewind(input, first, second);
  std::vector<Seen> pass2 = readAll();
  EXPECT_EQ(pass1, pass2);

  // Same again, with the second lexer taking a token in between before the reset.
  rewind(input, first, second);
  EXPECT_EQ(next(second), (Seen{79, "int", 1, 1}));
  rewind(input, first, second);
  EXPECT_EQ(readAll(), pass1);
}

TEST(SharedStream, ResetDropsBufferedCharacters) {
  text_source input("abc+def");
  front_end<TC_Lexer, TC_Parser> dialect(input);
  TC_Lexer& lexer = dialect.lexer;
  EXPECT_EQ(next(lexer), (Seen{63, "abc", 1, 1}));  // the "+" is buffered now
  lexer.getInputState()->reset();
  EXPECT_EQ(next(lexer), (Seen{63, "def", 1, 1}));
}

}  // namespace
