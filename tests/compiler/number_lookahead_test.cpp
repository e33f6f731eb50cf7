// The number rules' float check: it must decide what matching the digits and one more
// character would decide, and read exactly as far (the lexers share one input).
#include "number_lookahead.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// A scanner over a fixed text that remembers the farthest position asked for.
struct recording_scanner {
  std::string text;
  unsigned int farthest = 0;
  int LA(unsigned int i) {
    if (i > farthest) farthest = i;
    return i <= text.size() ? static_cast<unsigned char>(text[i - 1]) : -1;
  }
};

TEST(NumberLookahead, DecidesAndReadsUpToTheFirstCharacterAfterTheDigits) {
  const struct {
    const char* text;
    bool is_float;
    unsigned int reads;
  } cases[] = {
      {"1.5", true, 2},         {"12.", true, 3},  {"7e3", true, 2},   {"7E", true, 2},
      {"3f", true, 2},          {"3F;", true, 2},  {"08", false, 3},   {"42;", false, 3},
      {"7u", false, 2},         {"99", false, 3},  {"0x1F", false, 2}, {"5L", false, 2},
      {"", false, 1},           {"a1.", false, 1}, {".5", false, 1},   {"1 .", false, 2},
      {"123456789.", true, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    recording_scanner scanner{c.text};
    EXPECT_EQ(digits_begin_float(scanner), c.is_float);
    EXPECT_EQ(scanner.farthest, c.reads);
  }
}

}  // namespace
