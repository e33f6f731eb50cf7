/*
 * Maps result numbers to message keys and to log names in two separate switches, so a new code
 * needs a case in each.
 */
#include "link_result.hpp"

namespace tarn::link {

std::string LinkResultKey(int result) {
  switch (result) {
    case lrTimeout: return "IDS_54";
    case lrErrorReply: return "IDS_55";
    case lrEchoMismatch: return "IDS_56";
    case lrPortClosed: return "IDS_57";
    case lrLocked: return "IDS_58";
    case lrProtection: return "IDS_59";
    case lrParameter: return "IDS_60";
    case lrRunning: return "IDS_155";
    // Covers lrOk too; ShowLinkError takes the empty key as no box to show.
    default: return {};
  }
}

std::string LinkResultName(int result) {
  switch (result) {
    case lrOk: return "ok";
    case lrTimeout: return "timeout";
    case lrErrorReply: return "error reply";
    case lrEchoMismatch: return "echo mismatch";
    case lrPortClosed: return "port closed";
    case lrLocked: return "locked";
    case lrProtection: return "protection";
    case lrParameter: return "parameter";
    case lrRunning: return "running";
    // An unlisted number stays readable: 5 gives "result 5".
    default: return "result " + std::to_string(result);
  }
}

}  // namespace tarn::link
