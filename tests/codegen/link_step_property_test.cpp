// Property test of the link step over generated programs: every address operand of the
// linked image names its label's final address, on every chip, with IPLen values that put
// the 64 KB boundary inside the code, with and without debug code and optimizers.
//
// The generator tags every referring instruction with a preceding IndexCheck <id> (an
// instruction it uses for nothing else) and follows every label with a marker LoadImm32
// 0xC0000000|label, so that the checker can find both again in the decoded image.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "codegen_fixture.hpp"
#include "image_probe.hpp"
#include "disassembler.hpp"
#include "symbol_file.hpp"

namespace {

// The top four bits mark a marker and the low 28 hold the label: label 5 becomes 0xC0000005.
// Pointers also end up as LoadImm32, but on chip 4 they start with 0x8 and elsewhere they are
// plain addresses, so the two are not confused.
constexpr uint32_t MARKER = 0xC0000000u;

// What a tagged reference must point at.
struct expectation {
  enum kind_t { code_label, data_block, func_ptr, data_ptr, case_table } kind;
  int label;                     // code label (code_label, func_ptr) or data label
  uint8_t data_id;               // first content byte of the data block
  std::vector<int> case_labels;  // case_table: case labels then the default label
};

// Writes a random program into cg and records in tags what each tagged reference must resolve to;
// check_image compares the linked image with that record. make runs once on a fresh codegen and
// drives the other methods. They share one random stream, so adding or moving a draw changes the
// choices after it.
struct generator {
  generator(codegen& c, uint32_t seed) : cg(c), rng(seed) {}

  codegen& cg;
  std::mt19937 rng;
  std::vector<symentry*> functions;
  std::vector<int> data_labels;
  std::map<int, uint8_t> data_ids;
  std::map<int, expectation> tags;
  int next_tag = 1;

  // n must be above 0, since it is the divisor; callers drawing from a list that can be empty test
  // it first.
  int pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }

  void place(int label) {
    cg.place_label(label);
    cg.gen_op32(LoadImm32, MARKER | static_cast<uint32_t>(label));
  }

  // Has to come directly before the reference, because the checker looks at what follows the
  // IndexCheck. The largest programs have 4 functions of 9000 items with at most one tag per item,
  // so ids fit the 16-bit operand.
  int tag(expectation e) {
    const int id = next_tag++;
    tags[id] = std::move(e);
    cg.gen_op16(IndexCheck, id);
    return id;
  }

  void make(int chip, int32_t iplen, int functions_wanted, int body_items) {
    const int main_label = begin_program(cg, chip, iplen);
    functions.push_back(cg.fsym->find("main"));
    for (int i = 1; i < functions_wanted; ++i)
      functions.push_back(add_function(cg, ("f" + std::to_string(i)).c_str()));
    // All function entries and data labels exist before the first body is made, so a body can call
    // functions placed later and refer to any block.
    const int blocks = pick(5);
    for (int i = 0; i < blocks; ++i) {
      // About one block in four has 256 to 455 bytes and needs the long length prefix outside chip
      // 4; the others have 1 to 40, so content[0] exists.
      std::vector<uint8_t> content(pick(4) == 0 ? 256 + pick(200) : 1 + pick(40));
      for (auto& b : content) b = static_cast<uint8_t>(rng());
      content[0] = static_cast<uint8_t>(0x10 + i);
      const int label = add_data_block(cg, content);
      data_labels.push_back(label);
      data_ids[label] = content[0];
    }
    if (pick(3) == 0) {  // initialisation code of globals, placed after the stub's Stop
      cg.out = &cg.initdata;
      cg.gen_op16(LoadImm16, 7);
      cg.gen_op16(StoreTopAdr16, 2);
      // Output has to return to the code area, or the function bodies below would land in
      // initdata.
      cg.out = &cg.code;
    }
    (void)main_label;
    for (symentry* f : functions) make_function(f, body_items);
  }

  void make_function(symentry* f, int body_items) {
    place(code_label(f));
    std::vector<int> labels(2 + pick(8));
    for (int& l : labels) l = cg.new_label();
    // labels keeps the jump targets, pending those not placed yet. Drawing from labels gives
    // backward and forward jumps alike, and removal from pending keeps a label from being placed
    // twice.
    std::vector<int> pending = labels;
    for (int i = 0; i < body_items; ++i) {
      switch (pick(12)) {
        case 0:
          if (!pending.empty()) {
            const int at = pick(static_cast<int>(pending.size()));
            place(pending[at]);
            pending.erase(pending.begin() + at);
          }
          break;
        case 1: {
          static const uint8_t jumps[] = {Goto, BranchFalse, BranchTrue, BranchFalse32,
                                          BranchTrue32};
          const int l = labels[pick(static_cast<int>(labels.size()))];
          tag({expectation::code_label, l, 0, {}});
          cg.gen_op32(jumps[pick(5)], static_cast<uint32_t>(l));
          break;
        }
        case 2: {  // a constant condition the peephole pass may fold
          const int l = labels[pick(static_cast<int>(labels.size()))];
          tag({expectation::code_label, l, 0, {}});
          cg.gen_op8(LoadImm8, pick(2));
          cg.gen_op32(pick(2) ? BranchFalse : BranchTrue, static_cast<uint32_t>(l));
          break;
        }
        case 3: {
          const int l = labels[pick(static_cast<int>(labels.size()))];
          tag({expectation::code_label, l, 0, {}});
          cg.gen_op32_16(pick(2) ? ForCheck : ForJump, static_cast<uint32_t>(l), pick(100));
          break;
        }
        case 4: {
          symentry* callee = functions[pick(static_cast<int>(functions.size()))];
          tag({expectation::code_label, code_label(callee), 0, {}});
          cg.gen_op32(Call, static_cast<uint32_t>(code_label(callee)));
          break;
        }
        case 5: {
          symentry* callee = functions[pick(static_cast<int>(functions.size()))];
          tag({expectation::func_ptr, code_label(callee), 0, {}});
          cg.gen_op32(LoadFuncPtr, static_cast<uint32_t>(code_label(callee)));
          break;
        }
        case 6:
          if (!data_labels.empty()) {
            static const uint8_t refs[] = {StorageCopy, LoadFlash8, LoadFlash16_SExt, LoadStorePtr};
            const int d = data_labels[pick(static_cast<int>(data_labels.size()))];
            const uint8_t op = refs[pick(4)];
            // LoadStorePtr is turned into a LoadImm32 by the link step and needs its own check,
            // while the other three keep an operand naming the block.
            tag({op == LoadStorePtr ? expectation::data_ptr : expectation::data_block,
                 d,
                 data_ids[d],
                 {}});
            cg.gen_op32(op, static_cast<uint32_t>(d));
          }
          break;
        case 7: {  // switch: the first case label follows the Switch, the others come later
          sbin cases;
          std::vector<int> targets;
          const int n = 1 + pick(3);
          const int table = cg.new_label();
          tag({expectation::case_table, table, 0, {}});
          cg.gen_op32(Switch, static_cast<uint32_t>(table));
          for (int k = 0; k < n; ++k) {
            const int l = cg.new_label();
            // One case takes four entries: relation, value, second value and label. In the linked
            // table the label has become a distance.
            cases.push(0);
            cases.push(k);
            cases.push(0);
            cases.push(l);
            targets.push_back(l);
            if (k == 0)
              place(l);
            else
              pending.push_back(l);
          }
          const int dflt = labels[pick(static_cast<int>(labels.size()))];
          targets.push_back(dflt);
          // next_tag - 1 is still this Switch's id, because place adds a marker but no tag. The
          // default goes last, where check_image expects a distance without a case in front.
          tags[next_tag - 1].case_labels = targets;
          cg.gen_switch_table(cases, table, dflt);
          break;
        }
        case 8: cg.line += 1 + pick(3); break;
        default: {
          static const uint8_t plain[] = {Add16Sig, Dup, Swap16, Not16, Ret};
          const int which = pick(8);
          if (which < 5)
            cg.gen_op(plain[which]);
          else if (which == 5)
            cg.gen_op16(LoadStRel16, pick(60000));
          else if (which == 6)
            cg.gen_op8(QuickAddSig8, pick(200));
          else
            cg.gen_op16(LoadImm16, pick(60000));
          break;
        }
      }
    }
    // Labels left over are placed here so that each jump has a target; an unplaced one would make
    // the link fail.
    for (int l : pending) place(l);
    cg.gen_op(Ret);
  }
};

// Address of each label: its marker, moved back over what the link step put between the
// label and the marker (a Line instruction, bank padding).
std::map<int, uint32_t> label_addresses(const linked_image_view& v) {
  std::map<int, uint32_t> result;
  for (size_t i = 0; i < v.code.size(); ++i) {
    const linked_insn& in = v.code[i];
    if (in.op != LoadImm32 || (in.value & 0xF0000000u) != MARKER) continue;
    // Steps back from the marker to the first instruction of the run before it. For Dup, Line,
    // LoadImm32 the label's address is that of Line.
    size_t j = i;
    while (j > 0 &&
           (v.code[j - 1].op == NOP || v.code[j - 1].op == Addr_Trans || v.code[j - 1].op == Line))
      --j;
    result[static_cast<int>(in.value & 0x0FFFFFFF)] = v.code[j].address;
  }
  return result;
}

struct run_result {
  int checked = 0;
};

void check_image(const codegen& cg, const generator& g, run_result& r) {
  const linked_image_view v = decode(cg);
  ASSERT_TRUE(v.ok) << v.error;
  const uint8_t* img = cg.linked->data();
  const int len = cg.linked->length();
  const uint32_t base = static_cast<uint32_t>(cg.iplen + cg.addr_base);
  const std::map<int, uint32_t> labels = label_addresses(v);

  auto block_at = [&](uint32_t address, uint8_t id) {
    const int p = static_cast<int>(address - base);
    if (p < v.data_pos || p + 3 > len) return false;
    // Length 300 is stored as 01 2C on chip 4 and as 00 2C 01 elsewhere, where a nonzero first
    // byte is itself the length.
    const int prefix = cg.chip == 4 ? 2 : img[p] != 0 ? 1 : 3;
    const int size = cg.chip == 4  ? (img[p] << 8 | img[p + 1])
                     : img[p] != 0 ? img[p]
                                   : (img[p + 1] | img[p + 2] << 8);
    if (p + prefix + size > len) return false;
    if (cg.chip == 4 && (address & 1)) return false;  // chip 4 aligns data blocks
    if (cg.chip != 4 && address < 0x10000 && address + prefix + size > 0x10000) return false;
    return img[p + prefix] == id;
  };

  for (size_t i = 0; i < v.code.size(); ++i) {
    const linked_insn& in = v.code[i];
    // No instruction but Addr_Trans and NOP on the last byte of the first bank.
    if (cg.chip != 4 && in.address <= 0xFFFF && in.address + in.len > 0xFFFF) {
      // The condition catches an instruction that covers 0xFFFF: three bytes at 0xFFFD do, three
      // at 0xFFFC do not.
      EXPECT_TRUE(in.op == Addr_Trans || in.op == NOP)
          << opcode_table[in.op].name << " at " << in.address;
    }
    if (in.op != IndexCheck) continue;
    size_t k = i + 1;
    // LoadImm8 is skipped because the constant condition of a foldable branch stands between the
    // tag and the branch.
    while (k < v.code.size() &&
           (v.code[k].op == NOP || v.code[k].op == Addr_Trans || v.code[k].op == LoadImm8))
      ++k;
    if (k >= v.code.size()) continue;
    const linked_insn& ref = v.code[k];
    const expectation& e = g.tags.at(static_cast<int>(in.value));
    ++r.checked;
    switch (e.kind) {
      case expectation::code_label:
        // If the branch was folded away, ref is whatever came next. That cannot be another
        // generated reference, because those have their own IndexCheck in front.
        if (ref.kind == LOP_NONE || ref.kind == LOP_U8 || ref.kind == LOP_U16 ||
            ref.op == IndexCheck || ref.op == LoadImm32)
          break;  // a folded branch left nothing behind
        ASSERT_TRUE(labels.count(e.label)) << "label " << e.label;
        EXPECT_EQ(ref.value, labels.at(e.label))
            << opcode_table[ref.op].name << " at " << ref.address;
        if (cg.chip == 4) {
          EXPECT_TRUE(ref.kind == LOP_ADDR24 || ref.kind == LOP_ADDR24_FRAME);
        }
        break;
      case expectation::func_ptr:
        ASSERT_EQ(ref.op, LoadImm32);
        EXPECT_EQ(ref.value, labels.at(e.label) + (cg.chip == 4 ? 0x80000000u : 0u));
        break;
      case expectation::data_ptr:
        ASSERT_EQ(ref.op, LoadImm32);
        // On chip 4 the pointer has the top bit set and skips the two-byte length, so 0x80000002
        // is taken off to get back to the block's start.
        EXPECT_TRUE(block_at(ref.value - (cg.chip == 4 ? 0x80000002u : 0u), e.data_id));
        break;
      case expectation::data_block:
        EXPECT_TRUE(block_at(ref.value, e.data_id))
            << opcode_table[ref.op].name << " at " << ref.address;
        break;
      case expectation::case_table: {
        ASSERT_TRUE(ref.op == Switch || ref.op == Switch_24);
        const int p = static_cast<int>(ref.value - base);
        const int content = p + (cg.chip == 4 ? 2 : 1);
        // An entry is relation, two values and distance; the relation takes two bytes on chip 4
        // and one elsewhere, the rest two each.
        const int entry = cg.chip == 4 ? 8 : 7;
        for (size_t c = 0; c < e.case_labels.size(); ++c) {
          // The distance is the last field of an entry, and the default's follows the last entry.
          // With two cases outside chip 4 the fields lie at content + 5, + 12 and + 14.
          const int field = content + static_cast<int>(c) * entry +
                            (c + 1 < e.case_labels.size() ? entry - 2 : 0);
          const uint16_t raw = static_cast<uint16_t>(img[field] | img[field + 1] << 8);
          const uint16_t distance = cg.chip == 4 ? static_cast<uint16_t>(raw >> 8 | raw << 8) : raw;
          // Distances run from the Switch's own opcode and are compared modulo 65536, so a label
          // 0x20 bytes before it is stored as 0xFFE0.
          EXPECT_EQ(static_cast<uint16_t>(labels.at(e.case_labels[c]) - ref.address), distance);
        }
        break;
      }
    }
  }
  // The line table of debug code: every address follows a one-byte Line instruction.
  if (cg.debug) {
    symbol_file sf;
    ASSERT_TRUE(read_symbol_file(cg.symfile.data(), static_cast<size_t>(cg.symfile.length()), sf));
    for (const TLineEntry& e : sf.lines) EXPECT_EQ(img[e.address - base - 1], Line);
  }
}

TEST(link_property, every_operand_names_its_labels_final_address) {
  run_result r;
  int crossing = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    codegen_harness h;
    codegen& cg = h.cg;
    generator g(cg, seed);
    const int chip = 1 + static_cast<int>(seed % 4);
    // IPLen near 0xFF90 puts the bank boundary into the code; some programs lie far below it.
    const int32_t iplen = seed % 5 == 0 ? 0x200 : 0xFF00 + static_cast<int32_t>(g.rng() % 0xA0);
    // The divisors 3, 4, 5, 7 and 11 share no factor, so the settings mix: seed 28 is chip 1 with
    // the peephole pass alone.
    cg.debug = static_cast<int>(seed % 3 == 0);
    if (seed % 7 == 0) cg.options |= OPT_PEEPHOLE;
    if (seed % 11 == 0) cg.options |= OPT_UNUSED_CODE;
    g.make(chip, iplen, 1 + static_cast<int>(g.rng() % 5), 5 + static_cast<int>(g.rng() % 60));
    cg.link();
    ASSERT_EQ(cg.errors, 0) << "seed " << seed << "\n" << h.out << intermediate_listing(cg.code);
    ASSERT_NE(cg.linked, nullptr);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    check_image(cg, g, r);
    // A failed ASSERT in check_image leaves just that function, so the loop has to be stopped
    // here.
    if (HasFatalFailure()) return;
    if (chip != 4 && cg.iplen + cg.linked->length() > 0x10000) ++crossing;
  }
  // Guards against a run that passes because it checked little or hardly reached the boundary.
  EXPECT_GT(r.checked, 2000);
  EXPECT_GT(crossing, 100);
}

TEST(link_property, programs_larger_than_one_bank) {
  run_result r;
  for (uint32_t seed = 1000; seed < 1006; ++seed) {
    codegen_harness h;
    codegen& cg = h.cg;
    generator g(cg, seed);
    const int chip = 1 + static_cast<int>(seed % 4);
    cg.debug = static_cast<int>(seed % 2);
    // IPLen is low here, so the size of the code carries it over the boundary; the six seeds cover
    // each chip at least once.
    g.make(chip, 0x100, 4, 9000);
    cg.link();
    ASSERT_EQ(cg.errors, 0) << h.out;
    ASSERT_GT(cg.linked->length(), 0x10000);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    check_image(cg, g, r);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(r.checked, 1000);
}

}  // namespace
