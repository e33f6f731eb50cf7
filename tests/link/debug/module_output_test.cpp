// The module-output scanner: terminal text, status lines across blocks, their texts and events.

#include <gtest/gtest.h>

#include "module_output.hpp"

namespace tarn::debug {
namespace {

using Kind = StatusEvent::Kind;

// Feeds raw module text to a ModuleOutputScanner and checks the terminal text and the events that
// each Scan returns. The scanner holds an unfinished status line in pending() from one call to the
// next, so tests of split input keep using one scanner, while the table starts a new one for each
// case. ScanAll appends the output and events of several blocks in order, so that a stream cut in
// two can be compared with the same stream scanned whole.
ScanResult ScanAll(ModuleOutputScanner& s, std::initializer_list<std::string_view> blocks) {
  ScanResult all;
  for (std::string_view b : blocks) {
    ScanResult r = s.Scan(b);
    all.output += r.output;
    all.events.insert(all.events.end(), r.events.begin(), r.events.end());
  }
  return all;
}

// The x before the status line comes out at once; the rest is held because no CR has come. The
// second block completes the line, and its hex pair 1a2:3f0 becomes address 0x1A2 and frame 0x3F0
// without adding any output.
TEST(ModuleOutput, BreakSplitOverTwoBlocks) {
  ModuleOutputScanner s(Language::English);
  ScanResult first = s.Scan("x#!BRE");
  EXPECT_EQ(first.output, "x");
  EXPECT_EQ(s.pending(), "#!BRE");
  ScanResult second = s.Scan("AK 1a2:3f0\r");
  EXPECT_EQ(second.output, "");
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_EQ(second.events[0].kind, Kind::Break);
  EXPECT_EQ(second.events[0].address, 0x1A2u);
  EXPECT_EQ(second.events[0].frame, 0x3F0u);
  EXPECT_EQ(s.pending(), "");
}

// A last # may be the first half of #!, so it is held back. The x that follows rules that out, and
// both characters then come out in their order.
TEST(ModuleOutput, HashAtTheEndWaits) {
  ModuleOutputScanner s;
  EXPECT_EQ(s.Scan("ab#").output, "ab");
  EXPECT_EQ(s.pending(), "#");
  EXPECT_EQ(s.Scan("x").output, "#x");
}

// After #! the scanner waits for CR through 29 characters; the thirtieth without one releases
// everything, the #! included, as ordinary text.
TEST(ModuleOutput, ThirtyCharactersWithoutCrAreOrdinaryOutput) {
  ModuleOutputScanner s;
  std::string thirty(30, 'a');
  ScanResult r = s.Scan("#!" + thirty);
  EXPECT_EQ(r.output, "#!" + thirty);
  EXPECT_TRUE(r.events.empty());
  EXPECT_EQ(s.pending(), "");
  // 29 characters and then CR: still a status line (an unknown one: removed).
  ModuleOutputScanner t;
  EXPECT_EQ(t.Scan("#!" + std::string(29, 'b') + "\rz").output, "z");
  // 29 characters and no CR yet: waits, at most 31 characters.
  ModuleOutputScanner u;
  EXPECT_EQ(u.Scan("#!" + std::string(29, 'c')).output, "");
  EXPECT_EQ(u.pending().size(), 31u);
  // The d is the thirtieth character after #!, so the 31 held characters come out together with
  // it.
  EXPECT_EQ(u.Scan("d").output, "#!" + std::string(29, 'c') + "d");
}

TEST(ModuleOutput, CrLfIsOneLineBreakAndLfAloneStays) {
  ModuleOutputScanner s;
  // A CR is written as CR LF at once, without waiting for the next block. An LF that opens that
  // block must then be swallowed, or the line break would appear twice.
  EXPECT_EQ(s.Scan("abc\r").output, "abc\r\n");
  // The LF of a CR LF split over two blocks.
  EXPECT_EQ(s.Scan("\nx\r\n").output, "x\r\n");
  EXPECT_EQ(s.Scan("A1\r\nB2\nC3\rD4\r\nE5\r\n").output, "A1\r\nB2\nC3\r\nD4\r\nE5\r\n");
  // The block before ended with a complete CR LF, so neither LF here is the second half of a pair.
  EXPECT_EQ(s.Scan("\n\n").output, "\n\n");  // LF alone, twice: two line breaks
  // The LF after a status line's CR is dropped as well; the line break before z comes from the
  // message text.
  EXPECT_EQ(s.Scan("#!OK0\r\nz").output, "Bootloader ready\r\nz");
  EXPECT_EQ(s.Scan("#a").output, "#a");
}

TEST(ModuleOutput, NulDoesNotCutTheBlock) {
  ModuleOutputScanner s;
  // The lengths 9 and 21 are given because construction from a plain literal would stop at the
  // NUL.
  ScanResult r = s.Scan(std::string_view("a\0b#!OK0\r", 9));
  EXPECT_EQ(r.output, std::string("a\0bBootloader ready\r\n", 21));
}

// An empty kinds list means that the line gives no event, which is different from an event that
// writes no text.
struct LineCase {
  const char* line;
  const char* output;
  std::vector<Kind> kinds;
};

TEST(ModuleOutput, StatusLineTable) {
  // STOP carries 16 hex digits of milliseconds: 0000000100000002 is 4294967298, too large for 32
  // bits. STOPM counts in steps of 10 ms, so 0000000A gives 100ms. Error addresses arrive in hex
  // and are printed in decimal: 1F4 becomes 500.
  const LineCase cases[] = {
      {"#!START4\r", "\r\nInterpreter started - 4kb RAM\r\n", {Kind::Start}},
      {"#!START\r", "", {}},
      {"#!STOP0000000100000002\r",
       "\r\nInterpreter stopped\r\nTime 4294967298ms\r\n",
       {Kind::Stop}},
      {"#!STOPM0000000A\r", "\r\nInterpreter stopped\r\nTime 100ms\r\n", {Kind::Stop}},
      {"#!STOPX\r", "", {Kind::Stop}},  // leaves debug mode all the same
      {"#!BREAK 1a2:3f0\r", "", {Kind::Break}},
      {"#!BREAK1a2:3f0\r", "", {Kind::Break}},
      {"#!BREAK 1a2\r", "", {}},
      {"#!ERR1,0,64\r",
       "\r\nglobal variables RAM access failure at address 100\r\n",
       {Kind::Error}},
      {"#!ERR2,1,1F4\r",
       "\r\nstack RAM access failure at address 500 in Thread 1\r\n",
       {Kind::Error}},
      {"#!ERR3,0,10\r",
       "\r\nmain thread has less than 30 byte left at address 16\r\n",
       {Kind::Error}},
      {"#!ERR4,0,0\r", "\r\nnot enough memory for  other threads\r\n", {Kind::Error}},
      {"#!ERR5,2,20\r", "\r\nArray Index too big at Address 32 in Thread 2\r\n", {Kind::Error}},
      {"#!ERR9,0,0\r", "", {Kind::Error}},
      {"#!ERRzz\r", "", {Kind::Error}},
      {"#! Tarnis Pro\r", "\r\nTarnis Pro - Tarnis Modul neu gestartet\r\n", {Kind::Reset}},
      {"#!OK0\r", "Bootloader ready\r\n", {Kind::Bootloader}},
      {"#!OK1\r", "", {}},
  };
  for (const LineCase& c : cases) {
    ModuleOutputScanner s(Language::English);
    ScanResult r = s.Scan(c.line);
    EXPECT_EQ(r.output, c.output) << c.line;
    std::vector<Kind> kinds;
    for (const StatusEvent& e : r.events) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, c.kinds) << c.line;
  }
}

TEST(ModuleOutput, ErrorEventCarriesItsFields) {
  ModuleOutputScanner s;
  ScanResult r = s.Scan("#!ERR2,1,1F4\r");
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].error_kind, 2);
  EXPECT_EQ(r.events[0].thread, 1);
  EXPECT_EQ(r.events[0].address, 0x1F4u);
  EXPECT_TRUE(r.events[0].parsed);
  // An ERR line without its fields still gives an event, and only parsed tells it from a complete
  // one.
  EXPECT_FALSE(s.Scan("#!ERR2\r").events[0].parsed);
}

TEST(ModuleOutput, GermanTexts) {
  ModuleOutputScanner s(Language::German);
  EXPECT_EQ(s.Scan("#!STOPM00000001\r").output, "\r\nInterpreter gestoppt\r\nZeit 10ms\r\n");
  // Texts join the 8-bit stream as Latin-1, like the module's own bytes around them.
  EXPECT_EQ(s.Scan("\xfc#!ERR4,0,0\r").output,
            "\xfc\r\nZuwenig Speicher f\xfcr Thread Speicheraufteilung\r\n");
}

TEST(ModuleOutput, EveryBlockSplitGivesTheSameResult) {
  const std::string stream = "hi\r#!START4\r#x#!BREAK 1a2:3f0\rmid#!ERR2,1,1F4\r#!STOPM0000000A\r";
  ModuleOutputScanner whole(Language::English);
  ScanResult expected = whole.Scan(stream);
  // Cuts at 0 and at the full size are included, so an empty first or last block must change
  // nothing either.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    ModuleOutputScanner s(Language::English);
    ScanResult r =
        ScanAll(s, {std::string_view(stream).substr(0, cut), std::string_view(stream).substr(cut)});
    EXPECT_EQ(r.output, expected.output) << cut;
    EXPECT_EQ(r.events.size(), expected.events.size()) << cut;
  }
  // START, BREAK, ERR2 and STOPM give one event each; the #x in the stream is a false start and
  // gives none.
  EXPECT_EQ(expected.events.size(), 4u);
}

}  // namespace
}  // namespace tarn::debug
