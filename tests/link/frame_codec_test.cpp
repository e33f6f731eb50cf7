// Frame stuffing, the reply decoder, reply tails, checksums, byte order and result texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_utils.hpp"
#include "eth_device.hpp"
#include "frame_codec.hpp"
#include "hardware_type.hpp"
#include "link_result.hpp"
#include "link_texts.hpp"

using namespace tarn::link;

namespace {

// Checks the byte-level rules of the link against literal inputs and expected bytes, without
// opening a port or starting the worker. Encode and Decode wrap the two directions: a command goes
// through EncodeFrame in one call, while a reply is fed to a fresh ReplyDecoder byte by byte, so
// that its state can be inspected where the input stops. The other tests call free functions
// directly. The Ethernet test builds a reply, parses it back, then shortens and alters it to see
// it refused.
std::string Encode(const std::string& cmd) {
  std::string f;
  EXPECT_TRUE(EncodeFrame(reinterpret_cast<const uint8_t*>(cmd.data()), cmd.size(), f));
  return f;
}

// Nothing is flushed after the last byte, so an escape cut off at the end shows up in the state
// and not in the output.
std::string Decode(const std::string& in, int* state = nullptr) {
  ReplyDecoder d;
  std::string out;
  for (char c : in) d.Feed(static_cast<uint8_t>(c), out);
  if (state) *state = d.state();
  return out;
}

}  // namespace

TEST(FrameCodec, StuffsTheThreeSpecialBytesAndEndsInCr) {
  EXPECT_EQ(Encode("GP01"), "GP01\r");
  // The explicit length 6 keeps the NUL inside the command. 00 becomes 10 01, 0D becomes 10 02 and
  // 10 becomes 10 10, so three letters, three pairs and the CR make 10 bytes. The expected literal
  // is split because B and C are hex digits and would be read as part of the preceding \x escape.
  EXPECT_EQ(Encode(std::string("A\0B\rC\x10", 6)), std::string("A\x10\x01"
                                                               "B\x10\x02"
                                                               "C\x10\x10\r",
                                                               10));
  // An empty command is still a frame: the bare terminator.
  EXPECT_EQ(Encode(""), "\r");
}

TEST(FrameCodec, RefusesCommandsThatDoNotFitTheFrameBuffer) {
  std::string f;
  std::vector<uint8_t> plain(2046, 'A');  // 2046 bytes, CR and NUL: exactly 2048
  EXPECT_TRUE(EncodeFrame(plain.data(), plain.size(), f));
  EXPECT_EQ(f.size(), 2047u);
  plain.push_back('A');
  EXPECT_FALSE(EncodeFrame(plain.data(), plain.size(), f));
  // A refusal clears the output, which still held the 2047-byte frame of the call before.
  EXPECT_TRUE(f.empty());
  std::vector<uint8_t> escapes(1023, 0x10);  // each byte doubles: 2046 + CR + NUL
  EXPECT_TRUE(EncodeFrame(escapes.data(), escapes.size(), f));
  // CR doubles too, so 1024 input bytes need 2048 stuffed bytes plus CR and NUL, 2050 in all. The
  // limit applies to the stuffed length, not to the command's own.
  escapes.push_back(0x0D);
  EXPECT_FALSE(EncodeFrame(escapes.data(), escapes.size(), f));
}

TEST(ReplyDecoder, KeepsEscapePairsAndDropsTheFfTriple) {
  struct Case {
    std::string in, out;
    // State after the last byte: 0 between sequences, 1 after a 0x10 whose partner is still to
    // come, 2 after 0x10 0xFF, when one more byte will be swallowed. In the first case 10 FF 42
    // vanishes and 41 43 remains; in the last, the second 0x10 completes the pair and does not
    // open a new one.
    int state;
  } cases[] = {
      {std::string("\x41\x10\xFF\x42\x43", 5), "\x41\x43", 0},
      {std::string("\x41\x10\x41", 3), std::string("\x41\x10\x41", 3), 0},
      {std::string("AB\x10", 3), "AB", 1},
      {std::string("AB\x10\xFF", 4), "AB", 2},
      {std::string("\x10\x10", 2), std::string("\x10\x10", 2), 0},
  };
  for (const Case& c : cases) {
    int state = -1;
    EXPECT_EQ(Decode(c.in, &state), c.out);
    EXPECT_EQ(state, c.state);
  }
}

TEST(ReplyDecoder, AnEscapeCutAtAChunkEndIsCompletedByTheNextByte) {
  ReplyDecoder d;
  std::string out;
  d.Feed('A', out);
  d.Feed(0x10, out);
  EXPECT_EQ(d.state(), 1);
  // The held 0x10 comes out only now, together with its partner. The same decoder must therefore
  // be kept from one chunk to the next; a new one would lose the escape.
  d.Feed('B', out);
  EXPECT_EQ(out, std::string("A\x10"
                             "B",
                             3));
}

TEST(ReplyTail, MatchesTheWordBeforeTheDigitAndCr) {
  int mode = -1;
  // Only the end of the reply counts, so the echo and the value before it are ignored, and the
  // digit's value is handed back in mode.
  EXPECT_TRUE(MatchReplyTail("GP01\r0401\rOK1\r", "OK", mode));
  EXPECT_EQ(mode, 1);
  EXPECT_TRUE(MatchReplyTail("GP01\r?L0\r", "?L", mode));
  EXPECT_EQ(mode, 0);
  // Refused in turn: no CR at the end, a reply shorter than word, digit and CR together, and a
  // complete tail that is not at the very end.
  EXPECT_FALSE(MatchReplyTail("OK1", "OK", mode));
  EXPECT_FALSE(MatchReplyTail("K1\r", "OK", mode));
  EXPECT_FALSE(MatchReplyTail("xxOK1\rx", "OK", mode));
}

TEST(ByteUtils, ChecksumsAndByteOrder) {
  const std::string check = "123456789";
  // 0x31C3 is the published check value of CRC-16/XMODEM for these nine digits.
  EXPECT_EQ(Crc16Xmodem(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x31C3);
  EXPECT_EQ(Crc16Xmodem(nullptr, 0), 0);
  const uint8_t bytes[] = {0xFF, 0xFF, 0x02};
  // 255 + 255 + 2 = 512: bytes are added as unsigned values and the carry reaches the high byte.
  EXPECT_EQ(ByteSum16(bytes, 3), 0x0200);
  EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
  EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
}

TEST(ByteUtils, ParameterRepliesAreParsedWithinTheirLength) {
  EXPECT_EQ(ParseParamReply("0401\r"), 0x0401u);
  EXPECT_EQ(ParseParamReply("a\r"), 0xAu);
  // The sign and the leading space are listed because the C library's number parsers would accept
  // them. Nine hex digits are more than 32 bits can hold.
  for (const char* bad : {"", "\r", "04x1\r", "0401", "-1\r", " 1\r", "123456789\r"})
    EXPECT_FALSE(ParseParamReply(bad).has_value()) << bad;
}

TEST(ByteUtils, PinTextBecomesEightBit) {
  EXPECT_EQ(Utf8ToLatin1("ab\xC3\xA4"), "ab\xE4");
  // U+20AC lies above 0xFF, so its three bytes become a single question mark.
  EXPECT_EQ(Utf8ToLatin1("\xE2\x82\xAC"), "?");
  // Counts characters, not bytes: three two-byte letters and four plain ones give 7 out of 10
  // bytes.
  EXPECT_EQ(Utf8Length("\xC3\xA4\xC3\xB6\xC3\xBC"
                       "abcd"),
            7u);
}

TEST(LinkResult, MessageKeysAndTexts) {
  const std::pair<int, const char*> keys[] = {
      {0, ""},       {1, "IDS_54"}, {2, "IDS_55"}, {3, "IDS_56"},  {4, "IDS_57"}, {5, ""},
      {6, "IDS_58"}, {7, "IDS_59"}, {8, "IDS_60"}, {9, "IDS_155"}, {10, ""},      {-1, ""}};
  for (auto [result, key] : keys) {
    EXPECT_EQ(LinkResultKey(result), key) << result;
    // Results without a message have an empty key; each other key must have a text in both
    // languages.
    if (*key) {
      EXPECT_FALSE(LinkText(key, Language::German).empty());
      EXPECT_FALSE(LinkText(key, Language::English).empty());
    }
  }
  EXPECT_EQ(LinkText("IDS_54", Language::English), "Tarnis Hardware does not answer");
  EXPECT_EQ(LinkText("IDS_32", Language::English), "USB Port");  // no English text: the German one
  EXPECT_EQ(LinkText("IDS_9999", Language::German), "");
  EXPECT_EQ(FormatText(LinkText("IDS_117", Language::English).c_str(), 3, 45), "Repeat #3 at 45%");
}

TEST(HardwareType, NamesRevisionsAndFlashLayouts) {
  // The high byte of the id is the type and the low byte the revision, so 0x0403 is type 4,
  // revision 3.
  EXPECT_EQ(HardwareTypeOf(0x0400), 4);
  EXPECT_EQ(HardwareRevisionOf(0x0403), 3);
  EXPECT_EQ(HardwareDisplayName(4), "Tarnis ORSKABit");
  EXPECT_EQ(HardwareDisplayName(0), "Unknown Hardware");
  EXPECT_EQ(HardwareDisplayName(5), "Unknown Hardware");
  struct Case {
    int id, size, limit;
  } cases[] = {{0x0100, 128, 0x7000},  {0x0201, 256, 0x1F000}, {0x0300, 256, 0x1F000},
               {0x0400, 512, 0x78000}, {0x0500, 0, 0},         {0, 0, 0}};
  for (const Case& c : cases) {
    int size = -1, limit = -1;
    GetFlashLayout(c.id, size, limit);
    EXPECT_EQ(size, c.size) << c.id;
    // Size 0 means that the type has no known layout; the limit is then not compared.
    if (c.size) {
      EXPECT_EQ(limit, c.limit) << c.id;
    }
  }
}

TEST(EthDevice, SearchReplyRoundTripAndRefusals) {
  TEthDevice dev{{1, 2, 3, 4, 5, 6},  {192, 168, 1, 20}, 0x0401, 0x0102, 0x0203,
                 {'u', 'n', 'i', 't'}};
  std::vector<uint8_t> reply = BuildSearchReply(dev, 1);
  ASSERT_EQ(reply.size(), 37u);
  EXPECT_EQ(reply[15], 0x04);  // most significant byte first on the wire
  auto parsed = ParseSearchReply(reply.data(), reply.size());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, dev);
  // One byte short of the full 37 is enough for a refusal.
  EXPECT_FALSE(ParseSearchReply(reply.data(), 36));
  // The length is right again here, so the refusal comes from this one changed byte.
  reply[1] = 0x58;
  EXPECT_FALSE(ParseSearchReply(reply.data(), reply.size()));
  std::vector<uint8_t> req = BuildSearchRequest();
  EXPECT_EQ(req.size(), 37u);
  EXPECT_EQ(req[0], 0x13);
  EXPECT_EQ(req[8], 1);
}
