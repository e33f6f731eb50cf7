/*
 * Puts a compiled program on the connected module. DetectTransferUnit runs first and its result
 * goes to TransferImage, which reads the byte code and then the interpreter image, stops at the
 * first check that fails, and hands both to EightBit or ThirtyTwoBit. EightBit writes interpreter
 * and byte code as one run of blocks; ThirtyTwoBit writes them separately, with a restart of the
 * module in between when the interpreter changes. A result starts out as Stopped and becomes
 * Transferred only once the module has confirmed the checksum or is found to hold the program.
 */
#include "program_transfer.hpp"

#include <algorithm>
#include <exception>
#include <fstream>
#include <limits>
#include <string_view>

#include "byte_utils.hpp"

namespace tarn::link {
namespace {

// Each row holds the key, the German and the English text. Both texts of a row need the same
// placeholders in the same order, because the arguments are the same whichever language is active.
const TextEntry kTexts[] = {
    {"IDS_66", "Interpreter Code %s existiert nicht", "Interpreter Code %s does not exist"},
    {"IDS_164", "Programm nach Kompilieren nicht \u00fcbertragen. Trotzdem Starten?",
     "Program not transferred after compilation. Start anyway?"},
    {"IDS_171", "Bytecode Datei %s existiert nicht", "Bytecode FIle %s does not exist"},
    {"IDS_175", "Kann Speicher nicht anfordern", "cannot allocate memory"},
    {"IDS_176", "Programm ist kompiliert f\u00fcr %s, aber CPU ist %s",
     "Program is compiled for %s, but CPU is %s"},
    {"IDS_177",
     "Programm ist f\u00fcr einen anderen Interpreter kompiliert. Bitte neu \u00fcbersetzen.",
     "Program is compiled for another Interpreter version. Please re-compile."},
    {"IDS_275", "Bytecode \u00f6ffnen", "Open Bytecode"},
    {"IDS_284", "CPU Anpassen", "Adapt CPU"},
    {"IDS_301", "Program ist schon \u00fcbertragen", "Program already transfered"},
    // A byte-code file too short for its header, an interpreter file of a length no image has.
    {"IDS_1001", "Bytecode Datei %s ist zu kurz", "Bytecode file %s is too short"},
    {"IDS_1002", "Interpreter Code %s hat eine ung\u00fcltige L\u00e4nge",
     "Interpreter Code %s has an invalid length"},
    // A made-up image of the build tree in place of the module's interpreter.
    {"IDS_1003",
     "Interpreter Code %s ist ein Platzhalter aus dem Build, kein Interpreter: f\u00fcr die "
     "\u00dcbertragung wird ein echtes Interpreter-Image ben\u00f6tigt",
     "Interpreter Code %s is a placeholder made by the build, not an interpreter: a real "
     "interpreter image is needed for the transfer"},
};

// Little-endian, so the bytes 00 75 00 00 give 0x7500 = 29952. The top byte is widened first
// because 0x80 or more shifted by 24 does not fit an int. The caller makes sure that four bytes
// exist at `at`.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Shows one of the transfer's own boxes.
void Show(Link& link, BoxKind kind, const std::string& key, const std::string& arg = {}) {
  // Only one argument is passed on, so a key shown this way may hold at most one %s; IDS_176 has
  // two and cannot go through here.
  std::string text = TransferText(key, link.language());
  if (text.find('%') != std::string::npos) text = FormatText(text.c_str(), arg.c_str());
  link.ui().ShowMessage(kind, key, text);
}

// A whole file; none when it cannot be opened. `short_read` when it could not be read whole.
std::optional<std::vector<uint8_t>> ReadWhole(const std::string& path, bool& too_big) {
  // With `too_big` set the returned vector is empty, so callers have to test the flag before they
  // look at the size. An empty file is no failure: it yields an empty vector with the flag clear.
  too_big = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  std::streamoff len = in.tellg();
  in.seekg(0, std::ios::beg);
  if (len < 0) return std::nullopt;
  std::vector<uint8_t> data;
  // Lengths travel on as int (the flash limits are far below).
  if (len > std::numeric_limits<int>::max() / 2) {
    too_big = true;
    return data;
  }
  try {
    data.resize(static_cast<size_t>(len));
  } catch (const std::exception&) {
    too_big = true;
    return data;
  }
  in.read(reinterpret_cast<char*>(data.data()), len);
  if (in.gcount() != len) return std::nullopt;
  return data;
}

// Module facts the 32-bit flow compares against.
struct OrskaState {
  uint32_t interpreter_id = 0;
  int checksum = -1;
};

// A failure is shown here, so callers just return. The record's numbers are big-endian, unlike
// those in the files: 0x12 at 18 and 0x34 at 19 make the checksum 0x1234.
bool ReadInfo(Link& link, OrskaState& st) {
  uint8_t rec[24];
  TLinkResult r = link.UdpGetInfo(rec);
  if (r != lrOk) {
    link.ShowLinkError(r);
    return false;
  }
  st.checksum = (rec[18] << 8) | rec[19];
  st.interpreter_id = static_cast<uint32_t>((rec[22] << 8) | rec[23]);
  return true;
}

// The 8-bit units: interpreter and byte code in one block sequence through the bootloader.
TransferResult EightBit(Link& link, const TransferUnit& unit, const std::vector<uint8_t>& buffer,
                        int ip_len, int bc_len, uint32_t header_ip_len) {
  TransferResult res;
  res.chip = res.type = unit.type();
  if (header_ip_len != static_cast<uint32_t>(ip_len)) {
    Show(link, BoxKind::Error, "IDS_177");
    return res;
  }
  const int total = ip_len + bc_len;
  // The sum covers interpreter and byte code but not the 0xFF filler behind them, and it includes
  // blocks that are skipped below.
  const uint16_t sum = ByteSum16(buffer.data(), static_cast<size_t>(total));
  int stored_size = 0;
  // The stored size is asked of a running interpreter, which is started first when the unit
  // answered in mode 0. If that start fails, the size stays 0, matches no image (an empty one was
  // refused earlier), and everything is written.
  if (unit.mode != 0 || link.StartInterpreter(false)) {
    stored_size = link.GetParam(2);
    link.SendCommand("RE", 500);  // the bootloader takes the blocks
  }
  int start = 0;
  if (ip_len == stored_size) {  // the module holds this interpreter: skip its whole blocks
    int size = 0, limit = 0;
    GetFlashLayout(unit.id, size, limit);
    if (size == 0) return res;
    // Rounded down to a block start: with 30000 interpreter bytes and blocks of 256, writing
    // begins at 117 * 256 = 29952. The last 48 interpreter bytes are sent again because their
    // block also holds the start of the byte code. The size of 0 is turned away above, as it would
    // divide by zero.
    start = ip_len / size * size;
  }
  if (!link.WriteFlash(unit.id, buffer, start, total)) return res;
  // Length in five hexadecimal digits, then the sum in four: 35000 bytes begin the command with
  // "CS088b8".
  TLinkResult r = link.ExecCommand(FormatText("CS%05x%04x", total, sum), 1000);
  if (r != lrOk) {
    link.ShowFailure(r);
    return res;  // the module did not confirm the program: it counts as not transferred
  }
  res.outcome = TransferOutcome::Transferred;
  return res;
}

// A checksum command over the current interface (UDP command 5 with the socket kept).
TLinkResult SendChecksum(Link& link, const std::string& text) {
  return link.eth_device() ? link.ExecUdpCommand(5, &text, true, false, 1000, 0)
                           : link.ExecCommand(text, 1000);
}

// The 32-bit unit: the interpreter through the bootloader when the module's differs, then the
// byte code through the running interpreter unless the module holds it already.
TransferResult ThirtyTwoBit(Link& link, TransferUnit unit, const std::vector<uint8_t>& image,
                            const std::vector<uint8_t>& bytecode, uint16_t header_ip_id) {
  // `unit` is a copy because its id is read anew after an interpreter change.
  TransferResult res;
  res.chip = res.type = unit.type();
  const bool eth = link.eth_device().has_value();
  const uint16_t image_id = Le16(image, 0);
  if (image_id != header_ip_id) {
    Show(link, BoxKind::Error, "IDS_177");
    return res;
  }
  OrskaState st;
  if (eth) {
    if (!ReadInfo(link, st)) return res;
  } else {
    st.interpreter_id = static_cast<uint32_t>(link.GetParam(8));
  }
  int mode = link.link_mode();
  // Only the low 16 bits count, as the image's id is a u16.
  if ((st.interpreter_id & 0xFFFF) != image_id) {
    // A failed switch is not final: the unit is queried again, and the transfer goes on if it has
    // left mode 1 after all.
    if (mode == 1 && !link.StartBootloader()) {
      link.GetHardwareId();
      if (link.link_mode() == 1) return res;
    }
    if (eth) link.ActivateSocket();
    // The leading id is not part of the blocks. `length` is taken before the filler is added, so
    // the 0xFF tail is never counted as image data.
    std::vector<uint8_t> payload(image.begin() + kOrskaImageIdSize, image.end());
    const int length = static_cast<int>(payload.size());
    payload.resize(payload.size() + 1024, 0xFF);
    if (!link.WriteInterpreter(payload, length)) return res;
    const std::string cs = FormatText(
        "CS%05x%04x", static_cast<int>(OrskaInterpreterLength(static_cast<int64_t>(image.size()))),
        image_id);
    TLinkResult r = SendChecksum(link, cs);
    if (r != lrOk) {
      link.ShowFailure(r);
      return res;
    }
    // The new interpreter has to run before the byte code can follow. The unit is then identified
    // again, and anything but a 32-bit unit in mode 1 ends the transfer.
    if (!link.StartInterpreter(true)) return res;
    if (eth) {
      link.Sleep(3000);
      if (!ReadInfo(link, st)) return res;
    } else {
      link.Sleep(300);
    }
    unit.id = link.GetHardwareId();
    mode = link.link_mode();
    if (unit.id < 0 || unit.type() != ORSKA || mode != 1) return res;
  }
  // Read after a possible interpreter change, so that the comparison uses what the module reports
  // now; over Ethernet, ReadInfo has already supplied it.
  if (!eth) st.checksum = link.GetParam(6);
  const uint16_t crc = Crc16Xmodem(bytecode.data(), bytecode.size());
  if (st.checksum == crc) {
    Show(link, BoxKind::Information, "IDS_301");
    res.outcome = TransferOutcome::Transferred;
    res.already_there = true;
    return res;
  }
  // Reached in mode 0 only when the interpreter already matched, since the branch above leaves
  // with mode 1 or returns.
  if (mode == 0) {
    if (!link.StartInterpreter(true)) return res;
    link.Sleep(300);
  }
  if (eth) link.ActivateSocket();
  std::vector<uint8_t> buffer(bytecode);
  buffer.resize(buffer.size() + 1024, 0xFF);
  if (!link.WriteFlash(unit.id, buffer, 0, static_cast<int>(bytecode.size()))) return res;
  TLinkResult r = SendChecksum(link, FormatText("CS%04x", crc));
  if (r != lrOk) {
    link.ShowFailure(r);
    return res;
  }
  res.outcome = TransferOutcome::Transferred;
  return res;
}

}  // namespace

std::string InterpreterFileName(int chip) {
  switch (chip) {
    case 1: return "interp_kaldo.bin";
    case 2: return "interp_virna.bin";
    case 3: return "interp_virnanet.bin";
    case 4: return "interp_orska.bin";
    default: return {};
  }
}

// The length is tested first, which keeps the comparison inside a short image. The view ends
// before the mark's terminating zero, so that byte is not compared.
bool IsMadeUpInterpreterImage(const std::vector<uint8_t>& image) {
  const std::string_view mark = kMadeUpImageMark;
  return image.size() >= mark.size() &&
         std::equal(mark.begin(), mark.end(), image.begin(),
                    [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
}

// Whole blocks only: a file of 53202 bytes has (53202 - 2) / 532 = 100 blocks, hence 51200 payload
// bytes.
int64_t OrskaInterpreterLength(int64_t file_size) {
  return (file_size - static_cast<int64_t>(kOrskaImageIdSize)) / kInterpreterBlockSize *
         kOrskaPayloadPerBlock;
}

// The mode is read after the hardware query, as it belongs to that answer.
TransferUnit DetectTransferUnit(Link& link) {
  TransferUnit u;
  int id = link.GetHardwareId();
  u.mode = link.link_mode();
  if (id >= 0 && id < kFirstRefusedHardwareId) u.id = id;
  return u;
}

TransferResult TransferImage(Link& link, const TransferUnit& unit, const std::string& bytecode_path,
                             const std::string& interpreter_folder) {
  TransferResult res;
  res.type = unit.type();
  bool too_big = false;
  std::optional<std::vector<uint8_t>> bc = ReadWhole(bytecode_path, too_big);
  if (!bc) {
    Show(link, BoxKind::Error, "IDS_171", bytecode_path);
    return res;
  }
  if (too_big) {
    Show(link, BoxKind::Error, "IDS_175");
    return res;
  }
  if (bc->size() < kBytecodeHeaderSize) {
    Show(link, BoxKind::Error, "IDS_1001", bytecode_path);
    return res;
  }
  int chip = (*bc)[3];
  if (chip > CHIP_COUNT) chip = 0;
  res.chip = chip;
  // Compared before the interpreter file is opened, so a mismatch is reported even when that image
  // is absent. A unit without an id has type -1 and ends here too.
  if (chip != unit.type()) {
    res.outcome = TransferOutcome::ChipMismatch;
    return res;
  }
  // The image of the byte code's chip: the program names the interpreter it was built for.
  const std::string ip_path = interpreter_folder + InterpreterFileName(chip);
  std::optional<std::vector<uint8_t>> ip = ReadWhole(ip_path, too_big);
  if (!ip) {
    Show(link, BoxKind::Error, "IDS_66", ip_path);
    return res;
  }
  if (too_big) {
    Show(link, BoxKind::Error, "IDS_175");
    return res;
  }
  if (IsMadeUpInterpreterImage(*ip)) {
    Show(link, BoxKind::Error, "IDS_1003", ip_path);
    return res;
  }
  const bool orska = chip == ORSKA;
  // A 32-bit image needs its id and at least one whole block, so 534 bytes is the smallest
  // accepted; an 8-bit image only has to be non-empty.
  if (orska ? ip->size() <= kOrskaImageIdSize ||
                  (ip->size() - kOrskaImageIdSize) % kInterpreterBlockSize != 0
            : ip->empty()) {
    Show(link, BoxKind::Error, "IDS_1002", ip_path);
    return res;
  }
  TransferResult r;
  if (orska) {
    r = ThirtyTwoBit(link, unit, *ip, *bc, Le16(*bc, 78));
  } else {
    const int ip_len = static_cast<int>(ip->size());
    const int bc_len = static_cast<int>(bc->size());
    std::vector<uint8_t> buffer;
    // The byte code follows the interpreter without a gap, so it starts at offset `ip_len`,
    // wherever that falls within a flash block.
    buffer.reserve(ip->size() + bc->size() + 1024);
    buffer.insert(buffer.end(), ip->begin(), ip->end());
    buffer.insert(buffer.end(), bc->begin(), bc->end());
    buffer.resize(buffer.size() + 1024, 0xFF);
    r = EightBit(link, unit, buffer, ip_len, bc_len, Le32(*bc, 8));
  }
  // Both transfer routines return here on failure as well, so a socket they activated is released
  // in either case.
  link.DeactivateSocket();
  return r;
}

// Transferring wins over asking when both options are on. With both off, an untransferred program
// is started without a question.
StartCheck CheckTransferredStep(bool not_transferred, bool transfer_at_start,
                                bool ask_after_compile) {
  if (!not_transferred) return StartCheck::Go;
  if (transfer_at_start) return StartCheck::Transfer;
  if (!ask_after_compile) return StartCheck::Go;
  return StartCheck::Ask;
}

std::string TransferText(const std::string& key, Language lang) {
  return TableText(kTexts, key, lang);
}

}  // namespace tarn::link
