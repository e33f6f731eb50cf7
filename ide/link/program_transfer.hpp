// Putting the user's program on the module: the byte code checked against the connected unit
// and the interpreter it needs, the interpreter sent when the module does not hold it, then the
// byte code, each confirmed by its checksum command. Runs on the link's thread as a job; the
// window asks for the file and offers to adapt the CPU on a mismatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link.hpp"

namespace tarn::link {

// The byte code's header: chip at byte 3, interpreter length (u32 LE) at 8, interpreter id
// (u16 LE) at 78; the header is 80 bytes long.
constexpr size_t kBytecodeHeaderSize = 80;
// The 32-bit unit's interpreter file: a u16 id, then blocks of 532 bytes of 512 payload bytes.
constexpr size_t kOrskaImageIdSize = 2;
constexpr int kOrskaPayloadPerBlock = 512;

// The interpreter image's file name by chip ("interp_kaldo.bin" ...), empty outside 1 to 4.
std::string InterpreterFileName(int chip);
// The interpreter length the 32-bit unit's image carries: (size - 2) / 532 * 512.
int64_t OrskaInterpreterLength(int64_t file_size);

// The build tree's made-up interpreter images (cmake/MadeUpInterpreters.cmake) begin with this
// mark. They let a build tree compile projects but hold no interpreter: they are never sent.
inline constexpr char kMadeUpImageMark[] = "MADE-UP TARNIS INTERPRETER IMAGE";
bool IsMadeUpInterpreterImage(const std::vector<uint8_t>& image);

// The unit a transfer goes to (the first step of a transfer): `id` -1 when none answered (the
// detection showed why) or when its type is unknown (silently).
struct TransferUnit {
  int id = -1;
  int mode = 0;  // link_mode when it answered
  bool ok() const { return id >= 0; }
  int type() const { return id >> 8; }
};
TransferUnit DetectTransferUnit(Link& link);

enum class TransferOutcome {
  Transferred,   // the program is on the module (written, or found there already)
  Stopped,       // a message told why (or the user's unit vanished); nothing more to do
  ChipMismatch,  // compiled for `chip`, the unit is `type`: nothing was sent
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::Stopped;
  int chip = 0;
  int type = 0;
  bool already_there = false;  // the 32-bit unit held this program: nothing was written
};

// The rest of a transfer, from reading the files to the final checksum. `interpreter_folder`
// holds the images ("<program folder>/Interpreter/"). The image is the one of the byte code's
// chip, which must be the unit's type. Messages go through the link's user interface in the
// link's language.
TransferResult TransferImage(Link& link, const TransferUnit& unit, const std::string& bytecode_path,
                             const std::string& interpreter_folder);

// What starting the program needs first (the start action and the debugger's run).
enum class StartCheck {
  Go,        // nothing to do
  Transfer,  // transfer now ("Transfer at Program Start"); go on only when that succeeded
  Ask,       // ask whether to start the untransferred program (asked once per compile)
};
StartCheck CheckTransferredStep(bool not_transferred, bool transfer_at_start,
                                bool ask_after_compile);

// The transfer's texts (the main window's keys) in a language.
std::string TransferText(const std::string& key, Language lang);

}  // namespace tarn::link
