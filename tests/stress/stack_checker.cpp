/*
 * Checks that a linked image keeps its value stack balanced by walking the decoded code and
 * tracking the depth before each instruction. A call of unknown effect adds an unknown worth 0 or
 * 1 entries, so a depth is a constant plus a sum of unknowns. Reads, joins and returns become
 * constraints on these sums; each is checked at once, and again when an unknown it names gets a
 * value. The run decodes the image, walks routines from a queue until all code is reached, then
 * tries combinations for what is still open. Problems are collected as text, and an empty list
 * means balanced.
 */
#include "stack_checker.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "linked_disassembler.hpp"
#include "opcodes.hpp"

namespace {

// After 20 reports one closing line is added and the rest are dropped, so the list stops at 21
// entries.
constexpr size_t MAX_PROBLEMS = 20;
// The search doubles with each unknown, so 16 of them mean up to 65536 combinations. Above the
// limit it is skipped and the unknowns only count as unsettled.
constexpr int MAX_BRUTE_FORCE_UNKNOWNS = 16;

// Cuts the result at 255 characters; callers append path() with + instead of passing it in.
std::string format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Entries an instruction reads before it acts: the depth before it may not be smaller.
int entries_read(uint8_t op, const opcode_info& info, uint32_t operand) {
  // stack_effect is only the net change, so instructions that replace what they read are listed
  // here: one that reads 1 entry and writes 1 nets 0 and would otherwise count as reading nothing.
  switch (op) {
    case Drop: return static_cast<int>(operand);
    case WriteSP1:
    case WriteSP2:
    case WriteSP4: return 1;
    case Swap16:
    case Swap32: return 2;
    case Dup:
    case Not16:
    case Inv16:
    case Min16:
    case Not32:
    case Inv32:
    case Min32:
    case MinFloat:
    case LoadAdr8XT:
    case LoadAdr16XT:
    case LoadAdr32XT:
    case LoadAdr8XT_SExt:
    case LoadAdr16XT_SExt:
    case LoadStRel8XT:
    case LoadStRel16XT:
    case LoadStRel32XT:
    case LoadStRel8XT_SExt:
    case LoadStRel16XT_SExt:
    case QuickAddSig8:
    case AddAdr16SigPre:
    case AddAdr8SigPre:
    case AddAdr16SigPst:
    case AddAdr8SigPst:
    case AddAdr32SigPre:
    case AddAdr32SigPst:
    case AddAdrStRel:
    case ConvertOp:
    case ConvGLX:
    case IndexCheck:
    case LoadFlash8:
    case LoadFlash16:
    case LoadFlash32:
    case LoadFlash8_SExt:
    case LoadFlash16_SExt: return 1;
    default: break;
  }
  if (info.stack_effect >= 0) return 0;
  // One-byte instructions that remove one entry are the binary operators: two operands in,
  // one result out. Everything else removes what it reads (stores, branches, Switch).
  if (info.stack_effect == -1 && info.linked_len == 1) return 2;
  // An effect of -3 gives 3 entries read.
  return -info.stack_effect;
}

// A depth: a constant plus a sum of unknown results with their multiplicities.
struct form {
  long c = 0;
  // No unknown appears twice and cancelled terms are erased, so equal sums have equal vectors and
  // operator== can compare them directly.
  std::vector<std::pair<int, int>> terms;  // (unknown, coefficient), sorted by unknown

  form plus(long k) const {
    form f = *this;
    f.c += k;
    return f;
  }
  // k must not be 0 for an unknown that is not in the sum yet, or a zero term would be stored and
  // break the comparison.
  form plus_unknown(int u, int k = 1) const {
    form f = *this;
    // INT32_MIN sorts before the coefficients in use, so the search lands on the term of u if
    // there is one and otherwise on the place to insert it.
    auto it = std::lower_bound(f.terms.begin(), f.terms.end(), std::make_pair(u, INT32_MIN));
    if (it != f.terms.end() && it->first == u) {
      it->second += k;
      if (it->second == 0) f.terms.erase(it);
    } else {
      f.terms.insert(it, {u, k});
    }
    return f;
  }
  // Common terms cancel: (3 + 2a + b) minus (1 + 2a) gives 2 + b.
  form minus(const form& o) const {
    form f = plus(-o.c);
    for (const auto& [u, k] : o.terms) f = f.plus_unknown(u, -k);
    return f;
  }
  bool operator==(const form& o) const { return c == o.c && terms == o.terms; }
};

enum constraint_kind { EQUAL_ZERO, NOT_NEGATIVE };

struct constraint {
  // Stays as recorded; check() puts in the values settled since then.
  form f;
  constraint_kind kind;
  std::string what;  // the report when it cannot hold
};

// Filled at the first arrival and then left alone; later arrivals are compared with depth. The
// pred links form the chain that path() follows back to the routine's start.
struct visit {
  int region = -1;  // routine whose walk reached the instruction first; -1: not reached
  int pred = -1;    // instruction it was first reached from (-1: the routine's start)
  form depth;       // depth before the instruction
};

// Holds the state of one check. Unknowns, constraints and problems pile up without a reset, so
// run() is for one call per object. The image bytes are not copied and must outlive it.
class checker {
 public:
  checker(const uint8_t* image, size_t len) : image_(image), len_(len) {}

  stack_check_result run();

 private:
  // Unknowns.
  int new_unknown(std::string name) {
    // names_, value_ and watch_ grow together, and an unknown is its index in all three. The value
    // -1 means not settled; settled values are 0 or 1.
    names_.push_back(std::move(name));
    value_.push_back(-1);
    watch_.emplace_back();
    return static_cast<int>(names_.size()) - 1;
  }
  int routine_unknown(int index);

  form settle(const form& f) const;
  std::string text(const form& f) const;
  void require(const form& f, constraint_kind kind, std::string what);
  void check(int id);
  void assign(int u, int v);
  void finish_unsettled();
  void problem(std::string what) {
    if (result_.problems.size() < MAX_PROBLEMS)
      result_.problems.push_back(std::move(what));
    else if (result_.problems.size() == MAX_PROBLEMS)
      result_.problems.push_back("... further problems left out");
  }

  // Walk.
  int index_at_address(uint32_t address) const;
  std::string where(int index) const;
  std::string path(int index) const;
  void walk(int start, int region);
  void step(int index, int region, std::vector<int>& work);
  void flow(int from, int to, const form& depth, int region, std::vector<int>& work);
  std::vector<int> switch_targets(int index);

  const uint8_t* image_;
  size_t len_;
  linked_image_view view_;
  // Address that belongs to image offset 0.
  uint32_t base_ = 0;
  // Instruction index by byte offset in the image; -1 where no instruction starts, such as inside
  // a longer one.
  std::vector<int> index_of_pos_;
  std::vector<visit> visits_;
  std::vector<int> region_root_;    // instruction index where each routine starts
  std::vector<int> region_result_;  // unknown of each routine's result
  // Start instruction to routine number, so that calls of one routine share a single result
  // unknown.
  std::map<int, int> routine_of_start_;
  // Routines registered but not walked yet, oldest first.
  std::vector<int> pending_routines_;

  std::vector<std::string> names_;
  std::vector<int> value_;
  // For each unknown, the constraints to check again once it gets a value.
  std::vector<std::vector<int>> watch_;
  std::vector<constraint> constraints_;
  std::vector<bool> open_;  // deferred constraints not yet decided
  stack_check_result result_;
};

// Registers and queues a routine at its first mention. The caller gets the result unknown before
// the routine has been walked, which is also what lets a routine call itself.
int checker::routine_unknown(int index) {
  auto it = routine_of_start_.find(index);
  if (it != routine_of_start_.end()) return region_result_[it->second];
  const int region = static_cast<int>(region_root_.size());
  region_root_.push_back(index);
  region_result_.push_back(
      new_unknown(format("result of the routine at 0x%04X", view_.code[index].address)));
  routine_of_start_[index] = region;
  pending_routines_.push_back(region);
  return region_result_.back();
}

// Terms are only dropped, never reordered, so the result is still sorted by unknown.
form checker::settle(const form& f) const {
  form out;
  out.c = f.c;
  for (const auto& [u, k] : f.terms) {
    if (value_[u] >= 0)
      out.c += static_cast<long>(k) * value_[u];
    else
      out.terms.push_back({u, k});
  }
  return out;
}

// A constant of 0 is left out when there are terms. For example -1 with terms (a, 1) and (b, -2)
// prints as -1 + (a) - 2 x (b).
std::string checker::text(const form& raw) const {
  const form f = settle(raw);
  std::string s = f.c != 0 || f.terms.empty() ? std::to_string(f.c) : "";
  for (const auto& [u, k] : f.terms) {
    const int n = k < 0 ? -k : k;
    if (!s.empty() || k < 0) s += k < 0 ? (s.empty() ? "-" : " - ") : " + ";
    s += (n == 1 ? "" : std::to_string(n) + " x ") + "(" + names_[u] + ")";
  }
  return s;
}

void checker::require(const form& f, constraint_kind kind, std::string what) {
  const int id = static_cast<int>(constraints_.size());
  constraints_.push_back({f, kind, std::move(what)});
  open_.push_back(true);
  // Each unsettled unknown needs a watch, or its later value would not bring the constraint back
  // to check(). Settled ones do not change during the walk.
  for (const auto& [u, k] : f.terms)
    if (value_[u] < 0) watch_[u].push_back(id);
  check(id);
}

// Decides a constraint as far as the settled unknowns allow: a violated one is reported, one
// that leaves a single possible value for its last unknown settles it.
void checker::check(int id) {
  // Several unknowns may watch the same constraint, so it can come back after it was decided.
  if (!open_[id]) return;
  // A reference into the vector: nothing called from here may add a constraint, as growth could
  // move the elements.
  constraint& c = constraints_[id];
  const form f = settle(c.f);
  // With unknowns of 0 or 1, the lowest value takes just the negative coefficients and the highest
  // just the positive ones: 1 + 2a - b lies between 0 and 3.
  long low = f.c, high = f.c;
  for (const auto& [u, k] : f.terms) (k < 0 ? low : high) += k;
  if (c.kind == NOT_NEGATIVE) {
    if (low >= 0) {
      open_[id] = false;
      return;
    }
    if (high < 0) {
      open_[id] = false;
      problem(c.what);
      return;
    }
  } else {
    if (f.terms.empty()) {
      open_[id] = false;
      if (f.c != 0) problem(c.what);
      return;
    }
    if (low > 0 || high < 0) {
      open_[id] = false;
      problem(c.what);
      return;
    }
  }
  // Sums without unknowns were decided above. With two or more the constraint stays open until
  // another value arrives or finish_unsettled() tries them.
  if (f.terms.size() != 1) return;
  const auto [u, k] = f.terms[0];
  // Both values of the last unknown are tried. r - 1 = 0 leaves only r = 1, while 2r - 1 = 0
  // passes the range test above but fits neither.
  const bool zero_ok = c.kind == EQUAL_ZERO ? f.c == 0 : f.c >= 0;
  const bool one_ok = c.kind == EQUAL_ZERO ? f.c + k == 0 : f.c + k >= 0;
  // Closed before assign(), which checks the watchers of u again, this constraint among them.
  open_[id] = false;
  if (zero_ok && one_ok) return;
  if (!zero_ok && !one_ok) {
    problem(c.what);
    return;
  }
  assign(u, one_ok ? 1 : 0);
}

// One value can set off a chain, since check() may call assign() for another unknown. The value is
// stored first because check() reads it through settle().
void checker::assign(int u, int v) {
  value_[u] = v;
  const std::vector<int> ids = std::move(watch_[u]);
  watch_[u].clear();
  for (int id : ids) check(id);
}

// What the walk left open names two or more unknowns each: try every choice for the
// unknowns involved (few in practice); report the first constraint when none fits.
void checker::finish_unsettled() {
  std::vector<int> ids;
  std::vector<int> unknowns;
  for (size_t id = 0; id < constraints_.size(); ++id) {
    if (!open_[id]) continue;
    ids.push_back(static_cast<int>(id));
    for (const auto& [u, k] : settle(constraints_[id].f).terms)
      if (std::find(unknowns.begin(), unknowns.end(), u) == unknowns.end()) unknowns.push_back(u);
  }
  if (!ids.empty() && static_cast<int>(unknowns.size()) <= MAX_BRUTE_FORCE_UNKNOWNS) {
    bool found = false;
    // Each bit of the counter is the value of one unknown: bits = 5 sets the first and third to 1
    // and the others to 0.
    for (uint32_t bits = 0; !found && bits < (1u << unknowns.size()); ++bits) {
      for (size_t i = 0; i < unknowns.size(); ++i) value_[unknowns[i]] = (bits >> i) & 1;
      found = std::all_of(ids.begin(), ids.end(), [&](int id) {
        const form f = settle(constraints_[id].f);
        return constraints_[id].kind == EQUAL_ZERO ? f.c == 0 : f.c >= 0;
      });
    }
    // Trial values are withdrawn even after a fit, as one fitting choice does not show that it is
    // the only one. These unknowns therefore count as unsettled below.
    for (int u : unknowns) value_[u] = -1;
    if (!found)
      problem(constraints_[ids.front()].what + " (no result of the unknown calls fits every path)");
  }
  for (int v : value_) result_.unsettled += v < 0;
}

// Gives -1 for an address before the image, past its end or not at the start of an instruction.
// The first test keeps the subtraction from wrapping.
int checker::index_at_address(uint32_t address) const {
  if (address < base_) return -1;
  const uint64_t pos = static_cast<uint64_t>(address) - base_;
  if (pos >= index_of_pos_.size()) return -1;
  return index_of_pos_[pos];
}

std::string checker::where(int index) const {
  const linked_insn& in = view_.code[index];
  return format("0x%04X %s", in.address, opcode_table[in.op].name);
}

// The jumps that led to an instruction, from the start of its routine (the last few).
std::string checker::path(int index) const {
  std::vector<std::string> hops;
  int guard = 0;
  for (int i = index; i >= 0 && guard < 1000000; ++guard) {
    const int p = visits_[i].pred;
    if (p < 0) {
      hops.push_back(format("start 0x%04X", view_.code[i].address));
      break;
    }
    // A step from the instruction directly before is not listed, which keeps straight-line code
    // out of the report.
    if (p != i - 1)
      hops.push_back(format("0x%04X->0x%04X", view_.code[p].address, view_.code[i].address));
    i = p;
  }
  std::string s;
  // hops runs backwards from the instruction, so its first 8 are the latest ones; printing them in
  // reverse gives the order of execution.
  const size_t shown = std::min<size_t>(hops.size(), 8);
  if (hops.size() > shown) s = "... ";
  for (size_t i = shown; i-- > 0;) s += hops[i] + (i ? " " : "");
  return "path: " + s;
}

std::vector<int> checker::switch_targets(int index) {
  const linked_insn& in = view_.code[index];
  std::vector<int> targets;
  // Wraps to a huge number when the value lies below base_, so the condition tests for that first.
  const uint64_t q = static_cast<uint64_t>(in.value) - base_;
  const bool big = view_.header.chip == 4;
  if (in.value < base_ || view_.data_pos < 0 || q < static_cast<uint64_t>(view_.data_pos) ||
      q + 3 > len_) {
    problem(where(index) + ": case table outside the data area");
    return targets;
  }
  const uint8_t* p = image_ + q;
  // The length is two bytes, high byte first, when big is set. Otherwise it is one nonzero byte,
  // or a zero byte followed by two bytes, low byte first: 00 2C 01 means 300.
  size_t length, content;
  if (big) {
    length = static_cast<size_t>(p[0] << 8 | p[1]);
    content = q + 2;
  } else if (p[0] != 0) {
    length = p[0];
    content = q + 1;
  } else {
    length = static_cast<size_t>(p[1] | p[2] << 8);
    content = q + 3;
  }
  const size_t entry = big ? 8 : 7;
  // Two bytes are the least a table can hold, as the target after the cases is read even when
  // there are none.
  if (length < 2 || content + length > len_) {
    problem(where(index) + ": case table cut off");
    return targets;
  }
  // Each case ends in a two-byte target, and one more target follows the last case. A length of 23
  // with 7-byte entries gives 3 cases, with targets at 5, 12 and 19 and the final one at 21.
  const size_t cases = (length - 2) / entry;
  auto target = [&](size_t field) {
    uint16_t raw = static_cast<uint16_t>(image_[field] | image_[field + 1] << 8);
    if (big) raw = static_cast<uint16_t>(raw >> 8 | raw << 8);
    // The field holds the target's distance from the Switch instruction, cut to 16 bits.
    const int64_t pos = in.pos + static_cast<int16_t>(raw);
    const int t = pos >= 0 && static_cast<uint64_t>(pos) < index_of_pos_.size()
                      ? index_of_pos_[static_cast<size_t>(pos)]
                      : -1;
    if (t < 0)
      problem(where(index) + format(": case target at offset %lld is no instruction",
                                    static_cast<long long>(pos)));
    else
      targets.push_back(t);
  };
  for (size_t i = 0; i < cases; ++i) target(content + i * entry + entry - 2);
  target(content + cases * entry);
  return targets;
}

// Passes a depth along one edge. The first arrival fixes the depth and queues the instruction;
// later ones must agree with it. An instruction is thus queued only once, so loops in the code do
// not keep the walk going.
void checker::flow(int from, int to, const form& depth, int region, std::vector<int>& work) {
  visit& v = visits_[to];
  if (v.region < 0) {
    v.region = region;
    v.pred = from;
    v.depth = depth;
    work.push_back(to);
    return;
  }
  if (v.region != region) return;  // code that another routine's walk owns
  // Both sides are settled first, since the stored depth may be older than some values. A stored 1
  // + r meeting a 2 leaves r - 1 = 0, which settles r as 1.
  const form diff = settle(v.depth).minus(settle(depth));
  if (diff.c == 0 && diff.terms.empty()) return;
  require(diff, EQUAL_ZERO,
          format("%s: paths join with different depths: %s via ", where(to).c_str(),
                 text(v.depth).c_str()) +
              path(to) + format("; %s via ", text(depth).c_str()) + path(from) +
              format(" 0x%04X->0x%04X", view_.code[from].address, view_.code[to].address));
}

void checker::step(int index, int region, std::vector<int>& work) {
  const linked_insn& in = view_.code[index];
  const opcode_info& info = opcode_table[in.op];
  const form depth = settle(visits_[index].depth);

  // Checked apart from the net effect: an operator that reads 2 and leaves 1 only lowers the depth
  // by 1 but needs 2 entries there.
  const int reads = entries_read(in.op, info, in.value);
  if (reads > 0)
    require(depth.plus(-reads), NOT_NEGATIVE,
            format("%s reads %d entries but the value stack holds %s; ", where(index).c_str(),
                   reads, text(depth).c_str()) +
                path(index));

  auto next = [&](const form& d) {
    if (index + 1 >= static_cast<int>(view_.code.size()))
      problem(where(index) + ": the code runs past its end; " + path(index));
    else
      flow(index, index + 1, d, region, work);
  };
  auto jump = [&](const form& d) {
    const int t = index_at_address(in.value);
    if (t < 0)
      problem(where(index) + format(": target 0x%04X is no instruction; ", in.value) + path(index));
    else
      flow(index, t, d, region, work);
  };

  switch (in.op) {
    // The path ends here, whatever the depth.
    case Stop:
    case Init_DB: return;
    case Ret:
      // The depth must equal the routine's result, the same unknown its callers add. Depth 0 or 1
      // settles it, a second return must agree, and depth 2 fits neither value and is reported.
      require(depth.plus_unknown(region_result_[region], -1), EQUAL_ZERO,
              format("%s: returns with %s entries where the routine at 0x%04X returns %s; ",
                     where(index).c_str(), text(depth).c_str(),
                     view_.code[region_root_[region]].address,
                     text(form{}.plus_unknown(region_result_[region])).c_str()) +
                  path(index));
      return;
    case Goto:
    case Goto_24: jump(depth); return;
    case Call:
    case Call_24: {
      const int t = index_at_address(in.value);
      if (t < 0) {
        problem(where(index) + format(": called address 0x%04X is no instruction; ", in.value) +
                path(index));
        return;
      }
      // The walk goes on after the call without entering the routine, which is queued and walked
      // on its own.
      next(depth.plus_unknown(routine_unknown(t)));
      return;
    }
    case GenFunc:
      // Per call site: one routine number may be bound to prototypes of different types.
      next(depth.plus_unknown(
          new_unknown(format("result of GenFunc %u at 0x%04X", in.value, in.address))));
      return;
    case AsmCall:
      next(depth.plus_unknown(
          new_unknown(format("result of the assembler call at 0x%04X", in.address))));
      return;
    case Drop: next(depth.plus(-static_cast<long>(in.value))); return;
    case BranchFalse:
    case BranchTrue:
    case BranchFalse_24:
    case BranchTrue_24:
    case BranchFalse32:
    case BranchTrue32:
      // The tested entry is gone on both ways out.
      jump(depth.plus(-1));
      next(depth.plus(-1));
      return;
    case ForCheck:
    case ForJump:
    case ForCheck_24:
    case ForJump_24:
      jump(depth);
      next(depth);
      return;
    case Switch:
    case Switch_24:
      // Control leaves only through the table, so nothing flows to the next instruction.
      for (int t : switch_targets(index)) flow(index, t, depth.plus(-1), region, work);
      return;
    default: next(depth.plus(info.stack_effect)); return;
  }
}

// Depth counts from zero at the routine's start, so a routine is measured by its own entries and
// not by what its caller holds.
void checker::walk(int start, int region) {
  if (visits_[start].region >= 0)
    return;  // reached already by the walk of another routine (fell or jumped into it)
  visits_[start].region = region;
  visits_[start].pred = -1;
  visits_[start].depth = form{};
  std::vector<int> work{start};
  while (!work.empty()) {
    const int i = work.back();
    work.pop_back();
    step(i, region, work);
  }
}

stack_check_result checker::run() {
  view_ = decode_linked_image(image_, len_);
  if (!view_.ok) {
    result_.problems.push_back("image cannot be decoded: " + view_.error);
    return result_;
  }
  result_.decoded = true;
  result_.instructions = static_cast<int>(view_.code.size());
  if (view_.code.empty()) {
    result_.problems.push_back("image holds no code");
    return result_;
  }
  base_ = view_.header.iplen + view_.header.addr_base;
  index_of_pos_.assign(len_, -1);
  for (size_t i = 0; i < view_.code.size(); ++i)
    index_of_pos_[static_cast<size_t>(view_.code[i].pos)] = static_cast<int>(i);
  visits_.assign(view_.code.size(), visit{});

  // The image's first instruction, then every routine that is called, then whatever code no
  // walk reached yet, each in turn.
  size_t scan = 0;
  // Called to queue the routine at instruction 0; the returned unknown is not needed here.
  routine_unknown(0);
  for (;;) {
    // A walk may queue more routines, so the queue is drained before the scan looks for unreached
    // code.
    while (!pending_routines_.empty()) {
      const int region = pending_routines_.front();
      pending_routines_.erase(pending_routines_.begin());
      walk(region_root_[region], region);
    }
    while (scan < view_.code.size() && visits_[scan].region >= 0) ++scan;
    if (scan == view_.code.size()) break;
    // Unreached code becomes a routine of its own, starting at its first instruction.
    routine_unknown(static_cast<int>(scan));
  }
  result_.routines = static_cast<int>(region_root_.size());
  // Waits for the last walk, as any return or join may still settle an unknown. It can add a
  // problem, so balanced is set after it.
  finish_unsettled();
  result_.balanced = result_.problems.empty();
  return result_;
}

}  // namespace

stack_check_result check_stack_balance(const uint8_t* image, size_t len) {
  return checker(image, len).run();
}

// An unreadable file comes back as a result with one problem, not as an exception.
stack_check_result check_stack_balance_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    stack_check_result r;
    r.problems.push_back("cannot read " + path);
    return r;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return check_stack_balance(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Ends each problem with a newline and gives an empty string when there are none.
std::string describe(const stack_check_result& result) {
  std::string s;
  for (const auto& p : result.problems) s += p + "\n";
  return s;
}
