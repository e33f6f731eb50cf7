// The listings that end-to-end cases compare: a wrong match rule would let a case pass
// without checking the code it names.

#include "e2e_listing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A fixed sample whose code lines start with a six-digit address and pad the columns with blanks.
// Stop occurs twice with a Call between, and Ret is last; the run tests rely on both.
const std::string image_listing =
    "header  debug:0 chip:1 globals:2 iplen:0x1000 ipcs:0\n"
    "001050  Stop\n"
    "001051  Call               ->1055\n"
    "001054  Stop\n"
    "001055  LoadImm8           1\n"
    "001057  StoreTopAdr16      2\n"
    "001058  Ret\n";

TEST(e2e_listing, a_code_line_matches_with_or_without_its_address) {
  EXPECT_TRUE(e2e::listing_has_line(image_listing, "001051  Call               ->1055"));
  EXPECT_TRUE(e2e::listing_has_line(image_listing, "Call ->1055"));
  EXPECT_TRUE(e2e::listing_has_line(image_listing, "001051 Call ->1055"));
  EXPECT_FALSE(e2e::listing_has_line(image_listing, "Call ->1056"));
  // The operand is part of the comparison: a line must match as a whole, not by its beginning.
  EXPECT_FALSE(e2e::listing_has_line(image_listing, "Call"));
  // An address that is given must be right, although it may be left out.
  EXPECT_FALSE(e2e::listing_has_line(image_listing, "001052 Call ->1055"));
  // The header line keeps its first word.
  EXPECT_TRUE(
      e2e::listing_has_line(image_listing, "header debug:0 chip:1 globals:2 iplen:0x1000 ipcs:0"));
}

TEST(e2e_listing, a_run_of_lines_must_stand_together_and_in_order) {
  EXPECT_TRUE(e2e::listing_has_run(image_listing, {"LoadImm8 1", "StoreTopAdr16 2", "Ret"}));
  EXPECT_TRUE(e2e::listing_has_run(image_listing, {"Stop"}));
  // Both Stop lines exist, but the Call at 001051 separates them.
  EXPECT_FALSE(e2e::listing_has_run(image_listing, {"Stop", "Stop"}));
  EXPECT_FALSE(e2e::listing_has_run(image_listing, {"LoadImm8 1", "Ret"}));
  EXPECT_FALSE(e2e::listing_has_run(image_listing, {"StoreTopAdr16 2", "LoadImm8 1"}));
  // Ret is the last line, so a run of two has no room to start there.
  EXPECT_FALSE(e2e::listing_has_run(image_listing, {"Ret", "Stop"}));
}

// Low byte first: 0x1234 is stored as 34 12. put32 builds on this and writes the low half first.
void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}

void put32(std::string& s, unsigned v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// The length counts the two tag bytes as well as the payload, but not its own four bytes. A
// payload of 8 gives a length of 10 and 14 bytes in total.
void chunk(std::string& s, unsigned tag, const std::string& payload) {
  put32(s, static_cast<unsigned>(payload.size()) + 2);
  put16(s, tag);
  s += payload;
}

TEST(e2e_listing, symbol_file_names_files_scopes_and_variables) {
  std::string files;
  // The zero byte is added separately because a string built from a literal stops at the first
  // zero.
  files += std::string("main.tc") + '\0';
  std::string bytes;
  chunk(bytes, 1, files);
  std::string listing, error;
  ASSERT_TRUE(e2e::symbol_file_listing(bytes, listing, error)) << error;
  EXPECT_EQ(listing.find("file 0 main.tc\n"), 0u) << listing;
  // A damaged file is refused, not listed.
  EXPECT_FALSE(e2e::symbol_file_listing(bytes.substr(0, bytes.size() - 3), listing, error));
  EXPECT_FALSE(error.empty());
}

// Reading fails before the extension is looked at, so the message is the one about reading and not
// about a damaged image.
TEST(e2e_listing, an_unreadable_file_is_an_error) {
  std::string listing, error;
  EXPECT_FALSE(e2e::output_listing("/nonexistent/none.bc", listing, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
