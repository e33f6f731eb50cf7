// Result codes of every exchange with the module, serial and UDP alike.
#pragma once

#include <string>

namespace tarn::link {

// The UDP reply carries the same numbers in its result byte. There is no value 5.
enum TLinkResult : int {
  lrOk = 0,
  lrTimeout = 1,
  lrErrorReply = 2,
  lrEchoMismatch = 3,
  lrPortClosed = 4,
  lrLocked = 6,
  lrProtection = 7,
  lrParameter = 8,
  lrRunning = 9,
};

// The message key shown for a result ("IDS_54" ...), empty for 0, 5 and unknown values.
std::string LinkResultKey(int result);
// The result's name for a log or a test's message ("timeout", "port closed" ...).
std::string LinkResultName(int result);

}  // namespace tarn::link
