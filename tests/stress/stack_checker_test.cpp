// Tests of the value-stack balance checker on hand-assembled linked images: each image is
// written twice by the same little program, the first time to learn where its labels lie.

#include "stack_checker.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "opcodes.hpp"

namespace {

// Writes a linked image byte by byte: an 80-byte header, then whatever the program emits. Labels
// are kept as offsets into the image and turned into module addresses only when an operand is
// written, so one builder's labels can seed another.
class image_builder {
 public:
  // For chip 4 module addresses start 0x8000 higher than iplen. The labels come from an earlier
  // pass and are empty on the first one.
  image_builder(int chip, uint32_t iplen, std::map<std::string, int> labels)
      : chip_(chip), base_(iplen + (chip == 4 ? 0x8000 : 0)), labels_(std::move(labels)) {
    bytes_.assign(80, 0);
    bytes_[3] = static_cast<uint8_t>(chip);
    // Stored as four little-endian bytes at offset 8. It has to agree with base_, or the addresses
    // written into operands would not match the instructions.
    put(iplen, 4, 8);
  }

  // An instruction with its operand (as many bytes as its linked length leaves).
  void op(uint8_t code, uint32_t operand = 0) {
    bytes_.push_back(code);
    // Low byte first. The opcode table alone fixes the length, so operand bits beyond it are cut
    // off and an omitted operand becomes zeros.
    for (int i = 1; i < opcode_table[code].linked_len; ++i)
      bytes_.push_back(static_cast<uint8_t>(operand >> (8 * (i - 1))));
  }
  // A jump, call, branch or Switch to a label (16- or 24-bit address by the opcode's length).
  void to(uint8_t code, const std::string& label, int frame = -1) {
    // The label is resolved now: a forward label still unknown in the first pass gives a wrong
    // address, but the same number of bytes, which is all that pass needs.
    bytes_.push_back(code);
    const uint32_t a = address(label);
    // A frame of 0 or more adds a 16-bit operand behind the address, as the For instructions take
    // it, so those two bytes are not part of the address; -1 means there is none.
    const int addr_bytes = opcode_table[code].linked_len - 1 - (frame >= 0 ? 2 : 0);
    for (int i = 0; i < addr_bytes; ++i) bytes_.push_back(static_cast<uint8_t>(a >> (8 * i)));
    if (frame >= 0) {
      bytes_.push_back(static_cast<uint8_t>(frame));
      bytes_.push_back(static_cast<uint8_t>(frame >> 8));
    }
  }
  // The offset counts the header too. In the second pass it stores the same value again, because
  // instruction lengths do not depend on where labels lie.
  void at(const std::string& label) { labels_[label] = static_cast<int>(bytes_.size()); }
  // A case table block: the cases' targets and the default, as distances from the Switch.
  void case_table(const std::string& sw, const std::vector<std::string>& cases,
                  const std::string& dflt) {
    const bool big = chip_ == 4;
    const int entry = big ? 8 : 7;
    // The length covers the entries and the default's distance, not the length field itself: two
    // 7-byte cases give 2 * 7 + 2 = 16, one 8-byte case gives 10. The single length byte of the
    // small form holds up to 36 cases (254).
    const int length = static_cast<int>(cases.size()) * entry + 2;
    if (big) {
      bytes_.push_back(static_cast<uint8_t>(length >> 8));
      bytes_.push_back(static_cast<uint8_t>(length));
    } else {
      bytes_.push_back(static_cast<uint8_t>(length));
    }
    auto distance = [&](const std::string& target) {
      // Measured from the Switch opcode itself, not from the instruction behind it, so the label
      // named by sw must stand directly before the Switch. The cut to 16 bits also lets the first
      // pass run with unknown labels.
      const auto d = static_cast<uint16_t>(pos(target) - pos(sw));
      if (big) {
        bytes_.push_back(static_cast<uint8_t>(d >> 8));
        bytes_.push_back(static_cast<uint8_t>(d));
      } else {
        bytes_.push_back(static_cast<uint8_t>(d));
        bytes_.push_back(static_cast<uint8_t>(d >> 8));
      }
    };
    int value = 1;
    for (const auto& c : cases) {
      // The last two bytes of an entry are its target, so this loop writes all the others and
      // leaves the target to distance().
      for (int i = 0; i < entry - 2; ++i)
        bytes_.push_back(i == entry - 4 ? static_cast<uint8_t>(value) : 0);
      distance(c);
      ++value;
    }
    distance(dflt);
  }

  const std::map<std::string, int>& labels() const { return labels_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  int pos(const std::string& label) const {
    // An unknown label counts as offset 0 instead of failing. The first pass relies on this, but a
    // misspelled label therefore goes unnoticed and points at the start of the image.
    auto it = labels_.find(label);
    return it == labels_.end() ? 0 : it->second;
  }
  uint32_t address(const std::string& label) const { return pos(label) + base_; }
  void put(uint32_t v, int n, size_t at) {
    for (int i = 0; i < n; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  int chip_;
  // Module address of the image's first byte, the header's, so offset 0x55 with base 0x1000 is
  // address 0x1055.
  uint32_t base_;
  // Offsets into bytes_, not module addresses.
  std::map<std::string, int> labels_;
  std::vector<uint8_t> bytes_;
};

using program = std::function<void(image_builder&)>;

// The program must emit the same instructions on both runs and keep no state between them;
// otherwise the labels learned first would not fit the second image.
std::vector<uint8_t> assemble(const program& p, int chip = 1, uint32_t iplen = 0x1000) {
  image_builder first(chip, iplen, {});
  p(first);
  image_builder second(chip, iplen, first.labels());
  p(second);
  return second.bytes();
}

stack_check_result check(const program& p, int chip = 1) {
  const auto image = assemble(p, chip);
  return check_stack_balance(image.data(), image.size());
}

// The start stub: Stop, Call main, Stop; main follows.
void stub(image_builder& b) {
  // With the 80-byte (0x50) header and iplen 0x1000, Stop lies at 0x1050, Call at 0x1051 and the
  // second Stop at 0x1054, so main starts at 0x1055. The addresses in the expected reports count
  // on this.
  b.op(Stop);
  b.to(Call, "main");
  b.op(Stop);
}

bool mentions(const stack_check_result& r, const std::string& text) {
  return describe(r).find(text) != std::string::npos;
}

// ---- Programs that balance ----------------------------------------------------------------

struct balanced_case {
  const char* name;
  program code;
  int chip;
};

// Tests elsewhere pick a case by its index (4 is the switch), so add new cases at the end.
const balanced_case balanced_cases[] = {
    {"straight_line",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadImm8, 1);
       b.op(LoadImm8, 2);
       // Depth goes 1, 2, then back to 1 here, and the store brings it to 0 for Ret.
       b.op(Add16Sig);
       b.op(StoreTopAdr16, 4);
       b.op(Ret);
       b.op(Init_DB);
     },
     1},
    {"if_else_joins_with_equal_depths",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadStRel16, 2);
       b.to(BranchFalse, "else");
       b.op(LoadImm8, 1);
       b.op(StoreStRel16, 2);
       b.to(Goto, "end");
       b.at("else");
       b.op(LoadImm8, 2);
       b.op(StoreStRel16, 2);
       b.at("end");
       b.op(Ret);
       b.op(Init_DB);
     },
     1},
    {"conditional_expression_leaves_one_value_on_both_paths",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadStRel16, 2);
       b.to(BranchFalse, "else");
       b.op(LoadImm8, 1);
       b.to(Goto, "end");
       b.at("else");
       b.op(LoadImm8, 2);
       // Both paths arrive with one entry: equal depths are enough, they need not be 0. The store
       // behind the join takes it.
       b.at("end");
       b.op(StoreStRel16, 4);
       b.op(Ret);
       b.op(Init_DB);
     },
     1},
    {"while_loop_with_break_and_dropped_call_value",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.at("top");
       b.op(LoadStRel16, 2);
       b.to(BranchFalse, "out");
       b.to(Call, "f");
       // f returns one entry; without this Drop the back edge would reach top at depth 1 instead
       // of 0.
       b.op(Drop, 1);
       b.op(LoadStRel16, 4);
       b.to(BranchTrue, "out");
       b.to(Goto, "top");
       b.at("out");
       b.op(Ret);
       b.at("f");
       b.op(LoadImm8, 7);
       b.op(Ret);
       b.op(Init_DB);
     },
     1},
    {"switch_cases_and_default_reach_the_end_balanced",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadStRel16, 2);
       b.at("sw");
       b.to(Switch, "table");
       b.at("c1");
       b.op(LoadImm8, 1);
       b.op(StoreStRel16, 4);
       b.to(Goto, "end");
       b.at("c2");
       b.op(LoadImm8, 2);
       b.op(StoreStRel16, 4);
       // Reached three ways, all at depth 0: the Goto of c1, the fall-through from c2 and the
       // default.
       b.at("end");
       b.op(Ret);
       b.op(Init_DB);
       b.at("table");
       b.case_table("sw", {"c1", "c2"}, "end");
     },
     1},
    {"chip4_long_forms_and_big_endian_case_table",
     [](image_builder& b) {
       // Written out instead of using stub(), which emits the short Call.
       b.op(Stop);
       b.to(Call_24, "main");
       b.op(Stop);
       b.at("main");
       b.op(LoadStRel32, 2);
       b.at("sw");
       b.to(Switch_24, "table");
       b.at("c1");
       b.op(LoadImm32, 5);
       // The target is the next instruction, so both outcomes meet at once; the branch has taken
       // the LoadImm32 entry, leaving depth 0.
       b.to(BranchFalse32, "end");
       b.at("end");
       b.op(Ret);
       b.op(Init_DB);
       b.op(NOP);
       b.at("table");
       b.case_table("sw", {"c1"}, "end");
     },
     4},
    {"recursive_function_result_settled_by_its_base_case",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.to(Call, "f");
       b.op(StoreTopAdr16, 2);
       b.op(Ret);
       b.at("f");
       b.op(LoadStRel16, 2);
       b.to(BranchFalse, "base");
       b.op(LoadStRel16, 2);
       b.to(Call, "f");
       // With r for f's result the depth here is 1 + r, and the operator reads 2, so r must be 1.
       // It then leaves 1, matching the base case's Ret.
       b.op(Mul16Sig);
       b.op(Ret);
       b.at("base");
       b.op(LoadImm8, 1);
       b.op(Ret);
       b.op(Init_DB);
     },
     1},
    {"library_results_settled_by_their_use",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(GenFunc, 9);  // result used: one entry
       b.op(StoreTopAdr16, 2);
       b.op(GenFunc, 3);  // void routine as a statement
       b.op(GenFunc, 9);  // same routine as a statement: dropped
       b.op(Drop, 1);
       // Balanced by one choice per call site: 1, 0, 1 and here 0 for the GenFunc calls and 1 for
       // AsmCall bring Ret to depth 0.
       b.op(GenFunc, 9);  // the number bound again, to a void prototype
       b.op(LoadStRel16, 2);
       b.to(BranchFalse, "skip");
       b.op(NOP);
       b.at("skip");
       b.op(AsmCall, 0x4343);  // an assembler routine whose value is used
       b.op(WriteSP2);
       b.op(Ret);
       b.op(Init_DB);
     },
     1},
    {"for_instructions_loop_and_exit",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.to(ForCheck, "out", 6);
       b.at("body");
       b.op(LoadImm8, 1);
       b.op(StoreStRel16, 2);
       // The back edge reaches body at depth 0, as ForCheck did; falling through joins ForCheck's
       // exit at out, also at 0.
       b.to(ForJump, "body", 6);
       b.at("out");
       b.op(Ret);
       b.op(Init_DB);
     },
     1},
    {"uncalled_function_and_dead_code_after_return",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(Ret);
       b.op(IncSP_8Bit, 2);  // dead: behind the return
       b.op(Ret);
       // Returns one entry while main returns none, which is allowed because this code is walked
       // as a routine of its own.
       b.op(LoadImm8, 3);  // a function nobody calls
       b.op(Ret);
       b.op(Init_DB);
     },
     1},
};

class balanced_images : public ::testing::TestWithParam<balanced_case> {};

TEST_P(balanced_images, pass) {
  const auto r = check(GetParam().code, GetParam().chip);
  EXPECT_TRUE(r.decoded);
  EXPECT_TRUE(r.balanced) << describe(r);
}

INSTANTIATE_TEST_SUITE_P(stack_checker, balanced_images, ::testing::ValuesIn(balanced_cases));

// ---- Programs that do not balance ---------------------------------------------------------

struct unbalanced_case {
  const char* name;
  program code;
  const char* expected;  // part of the report: the faulty address and what is wrong
};

// The path report test uses entry 0, so that case must stay first.
const unbalanced_case unbalanced_cases[] = {
    {"then_branch_leaves_a_value",
     [](image_builder& b) {
       stub(b);
       b.at("main");  // 0x1055
       b.op(LoadStRel16, 2);
       b.to(BranchFalse, "else");
       b.op(LoadImm8, 1);  // left on the stack: no store follows
       b.to(Goto, "end");
       b.at("else");
       b.op(NOP);
       // 0x1055 plus 3 + 3 + 2 + 3 + 1 bytes. Goto arrives with one entry, the NOP with none.
       b.at("end");  // 0x1061
       b.op(Ret);
       b.op(Init_DB);
     },
     "0x1061 Ret: paths join with different depths"},
    {"loop_body_grows_the_stack",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.at("top");  // 0x1055
       b.op(LoadStRel16, 2);
       b.to(BranchFalse, "out");
       b.op(LoadImm8, 1);
       b.to(Goto, "top");
       b.at("out");
       b.op(Ret);
       b.op(Init_DB);
     },
     "0x1055 LoadStRel16: paths join with different depths"},
    {"one_switch_case_leaves_a_value",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadStRel16, 2);
       b.at("sw");
       b.to(Switch, "table");
       b.at("c1");
       b.op(LoadImm8, 1);
       b.to(Goto, "end");
       b.at("c2");
       b.op(NOP);
       b.at("end");
       b.op(Ret);
       b.op(Init_DB);
       b.at("table");
       b.case_table("sw", {"c1", "c2"}, "end");
     },
     "paths join with different depths"},
    {"operator_without_its_left_operand",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadImm8, 1);
       b.op(Sub16Sig);  // 0x1057
       b.op(Drop, 1);
       b.op(Ret);
       b.op(Init_DB);
     },
     "0x1057 Sub16Sig reads 2 entries but the value stack holds 1"},
    {"drop_of_more_than_the_statement_left",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadImm8, 1);
       b.op(Drop, 2);
       b.op(Ret);
       b.op(Init_DB);
     },
     "Drop reads 2 entries but the value stack holds 1"},
    {"returns_with_two_values",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadImm8, 1);
       b.op(LoadImm8, 2);
       b.op(Ret);
       b.op(Init_DB);
     },
     "Ret: returns with 2 entries"},
    {"function_returns_a_value_on_one_path_only",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.to(Call, "f");
       b.op(Ret);
       b.at("f");
       b.op(LoadStRel16, 2);
       b.to(BranchFalse, "none");
       b.op(LoadImm8, 1);
       b.op(Ret);
       b.at("none");
       // The fall-through path's Ret has set f's result to 1, so the fault is reported here, at
       // depth 0.
       b.op(Ret);
       b.op(Init_DB);
     },
     "0x1062 Ret: returns with 0 entries where the routine at 0x1059 returns 1"},
    {"library_routine_result_dropped_twice",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(GenFunc, 9);
       // Settles the first call's result as 1 and leaves nothing, so the report below names only
       // the second call.
       b.op(Drop, 1);
       b.op(GenFunc, 9);
       b.op(Drop, 2);  // 0x105B: one call leaves one entry at most
       b.op(Ret);
       b.op(Init_DB);
     },
     "0x105B Drop reads 2 entries but the value stack holds (result of GenFunc 9 at 0x1059)"},
    {"assembler_routine_result_used_twice",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(AsmCall, 0x4343);
       b.op(Dup);
       b.op(Add16Sig);
       b.op(Add16Sig);  // 0x105A: reads 2, at most the call's result is there
       b.op(Drop, 1);
       b.op(Ret);
       b.op(Init_DB);
     },
     "0x105A Add16Sig reads 2 entries"},
    {"jump_into_an_instruction",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(LoadImm16, 5);
       b.op(StoreStRel16, 2);
       // Given as a raw address, since labels can only stand between instructions.
       b.op(Goto, 0x1056);  // the middle of LoadImm16
       b.op(Init_DB);
     },
     "0x105B Goto: target 0x1056 is no instruction"},
    {"code_runs_past_its_end",
     [](image_builder& b) {
       stub(b);
       b.at("main");
       b.op(NOP);
     },
     "the code runs past its end"},
};

class unbalanced_images : public ::testing::TestWithParam<unbalanced_case> {};

// The images must still decode, so the reported fault comes from the walk and not from a refused
// image.
TEST_P(unbalanced_images, are_reported_where_the_fault_shows) {
  const auto r = check(GetParam().code);
  EXPECT_TRUE(r.decoded);
  EXPECT_FALSE(r.balanced);
  EXPECT_TRUE(mentions(r, GetParam().expected)) << describe(r);
}

INSTANTIATE_TEST_SUITE_P(stack_checker, unbalanced_images, ::testing::ValuesIn(unbalanced_cases));

TEST(stack_checker, report_names_the_path_to_the_join) {
  const auto r = check(unbalanced_cases[0].code);
  // Both ways into the join: the then-branch's Goto, and the else branch reached by the
  // BranchFalse and falling through into the join.
  EXPECT_TRUE(mentions(r, "1 via path: start 0x1055 0x105D->0x1061;")) << describe(r);
  EXPECT_TRUE(mentions(r, "0 via path: start 0x1055 0x1058->0x1060 0x1060->0x1061")) << describe(r);
}

TEST(stack_checker, damaged_images_are_refused) {
  std::vector<uint8_t> image(80, 0);
  // Shorter than the 80-byte header.
  auto r = check_stack_balance(image.data(), 40);
  EXPECT_FALSE(r.decoded);
  EXPECT_FALSE(r.balanced);

  image.push_back(200);  // no opcode
  r = check_stack_balance(image.data(), image.size());
  EXPECT_FALSE(r.decoded);
  EXPECT_TRUE(mentions(r, "unknown opcode")) << describe(r);

  r = check_stack_balance_file("/nonexistent/x.bc");
  EXPECT_FALSE(r.balanced);
  EXPECT_TRUE(mentions(r, "cannot read")) << describe(r);
}

TEST(stack_checker, case_table_outside_the_image_is_reported) {
  auto image = assemble([](image_builder& b) {
    stub(b);
    b.at("main");
    b.op(LoadImm8, 1);
    // 0xF000 less the base 0x1000 is offset 0xE000, far behind the end of this small image.
    b.op(Switch, 0xF000);
    b.op(Init_DB);
  });
  const auto r = check_stack_balance(image.data(), image.size());
  EXPECT_TRUE(mentions(r, "case table outside the data area")) << describe(r);
}

}  // namespace

namespace {

// Damaged images (cut anywhere, any byte changed) are reported or checked, never read
// beyond their end: the sanitizer build runs this too.
TEST(stack_checker, survives_every_cut_and_changed_byte) {
  const auto image = assemble(balanced_cases[4].code);  // a switch with its case table
  for (size_t len = 0; len <= image.size(); ++len) {
    const auto r = check_stack_balance(image.data(), len);
    // A damaged image may still happen to balance; what must not occur is an unbalanced result
    // without any problem listed.
    EXPECT_TRUE(r.balanced || !r.problems.empty());
  }
  // Starts behind the header, so only code and case table bytes change, one at a time.
  for (size_t i = 80; i < image.size(); ++i) {
    for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF), uint8_t(image[i] + 1)}) {
      auto changed = image;
      changed[i] = value;
      const auto r = check_stack_balance(changed.data(), changed.size());
      EXPECT_TRUE(r.balanced || !r.problems.empty());
    }
  }
}

}  // namespace
