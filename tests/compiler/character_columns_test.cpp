// Columns of the lexers: how many columns a run of bytes takes, UTF-8 characters counting
// one column where the bytes are valid UTF-8 and every other byte counting one.

#include "character_columns.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The columns that text takes when every byte is consumed in turn.
int columns_of(const std::string& text) {
  character_columns columns;
  int count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte_at = [&](unsigned int i) {
      const std::size_t index = at + i - 1;
      return index < text.size() ? static_cast<unsigned char>(text[index]) : -1;
    };
    if (columns.takes_column(byte_at)) ++count;
  }
  return count;
}

struct columns_case {
  const char* what;
  std::string text;
  int columns;
};

TEST(character_columns, count_characters_of_valid_utf8_and_bytes_otherwise) {
  const columns_case cases[] = {
      {"plain text", "a = 1;", 6},
      {"two-byte characters", "\xc3\xa4\xc3\xb6\xc3\xbc", 3},
      {"three-byte character", "x\xe2\x82\xacy", 3},
      {"four-byte character", "\xf0\x9f\x98\x80!", 2},
      {"Windows-1252 umlauts", "\xe4\xf6\xfc", 3},
      {"lead byte before plain text", "\xe4x", 2},
      {"three-byte lead cut after one continuation", "\xe4\xbbx", 3},
      {"cut at the end of the input", "a\xe2\x82", 3},
      {"overlong two-byte form", "\xc0\xaf\xc1\xbf", 4},
      {"overlong three-byte form", "\xe0\x80\xaf", 3},
      {"surrogate", "\xed\xa0\x80", 3},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", 4},
      {"last valid forms", "\xed\x9f\xbf\xf4\x8f\xbf\xbf", 2},
      {"stray continuation bytes", "\x80\xbf", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(columns_of(c.text), c.columns) << c.what;
}

}  // namespace
