// Whether the end of a function body can be reached: a walk over the intermediate code of the
// body (label operands are still label numbers) from its first instruction, following falls
// through, jumps, branches, loop instructions and case tables. A function with a result whose
// end is reachable returns 0 there.

#include "codegen.hpp"

#include <map>
#include <vector>

namespace {

uint32_t label_operand(const unsigned char* p) {
  return static_cast<uint32_t>(p[1] | p[2] << 8 | p[3] << 16 | static_cast<uint32_t>(p[4]) << 24);
}

}  // namespace

bool codegen::end_reachable(int start) const {
  const binobj& buf = *out;
  const unsigned char* data = buf.data();
  const int end = buf.length();
  if (start < 0 || start >= end) return true;

  // Where each label of the body stands; code that cannot be decoded counts as reaching the end.
  std::map<uint32_t, int> label_at;
  for (int p = start; p < end;) {
    const opcode_info* info = find_opcode(data[p]);
    if (!info || info->inter_len <= 0 || p + info->inter_len > end) return true;
    if (data[p] == Label) label_at[label_operand(data + p)] = p;
    p += info->inter_len;
  }

  std::vector<char> seen(static_cast<size_t>(end - start) + 1, 0);
  std::vector<int> work{start};
  auto go_to_label = [&](uint32_t label) {
    if (auto it = label_at.find(label); it != label_at.end()) work.push_back(it->second);
  };
  while (!work.empty()) {
    const int p = work.back();
    work.pop_back();
    if (p >= end) return true;
    if (seen[static_cast<size_t>(p - start)]) continue;
    seen[static_cast<size_t>(p - start)] = 1;
    const int op = data[p];
    const int next = p + find_opcode(op)->inter_len;
    switch (op) {
      case Ret:
      case Stop: break;
      case Goto: go_to_label(label_operand(data + p)); break;
      case Switch: {
        auto it = switch_targets_.find(static_cast<int>(label_operand(data + p)));
        if (it == switch_targets_.end()) return true;
        for (int label : it->second) go_to_label(static_cast<uint32_t>(label));
        break;
      }
      // Both ways: the condition is a run-time value (a loop's constant condition has been
      // decided when compiling and left no branch, gen_loop_condition).
      case BranchFalse:
      case BranchTrue:
      case BranchFalse32:
      case BranchTrue32:
      case ForCheck:
      case ForJump:
        go_to_label(label_operand(data + p));
        work.push_back(next);
        break;
      default: work.push_back(next); break;
    }
  }
  return false;
}
