// Switch and Select statements: the selector check, the case values and their checks, the
// case table in the data area, and the data-block helpers used by every writer of the data
// area (string constants, initial data, case tables).
//
// A case table is a data block: per case relation, low value, high value and label (7 bytes
// in the little-endian form, 8 in the big-endian one), then the default label. The link step
// replaces the label numbers by the distances of their targets from the Switch instruction.

#include "codegen.hpp"

#include "catalogue.hpp"
#include "output_channels.hpp"
#include "link_messages.hpp"

#include <vector>

namespace {
constexpr int LOC_CASE_LABEL_RANGE = 6300;

// A case list holds four ints per case: relation, low value, high value, label.
constexpr int CASE_INTS = 4;
constexpr int MAX_CASES = 1024;
constexpr int RELATION_EQUAL = 0;
constexpr int RELATION_RANGE = 16;

bool list_full(const sbin& cases) {
  return cases.count / CASE_INTS >= MAX_CASES;
}
}  // namespace

void codegen::gen_switch(sbin& /*cases*/, int* table_label, valdesc* selector) {
  if (!emit) return;
  // A void function's missing result is no integer either (it would leave Switch nothing to read),
  // nor is a whole flash array, which naming puts nothing on the stack for.
  const bool flash_array = (selector->flags & MOD_FLASH) && (selector->flags & MOD_ARRAY) &&
                           selector->nindex == 0 && selector->sym;
  if ((type_class(selector->type) & (CLS_STRING | CLS_FLOAT | CLS_VOID)) ||
      (selector->flags & (MOD_PTR | MOD_FUNCREF)) || flash_array)
    report_val(REPORT_SEMANTIC, ids_copy("IDS_498").c_str(), *selector);
  *table_label = new_label();
  const uint16_t type = selector->type;
  switch_selectors_.push_back(type);
  if (switch_by_compare(type)) {
    // The selector stays on the stack for the chain of comparisons behind the cases, which
    // the table's label names; the cases' code counts without it, as behind Switch.
    gen_goto(*table_label);
    stack_depth -= 1;
    return;
  }
  gen_op32(Switch, static_cast<uint32_t>(*table_label));
}

bool codegen::switch_by_compare(uint16_t selector_type) {
  return selector_type == TYP_LONG || selector_type == TYP_DWORD || selector_type == TYP_WORD;
}

uint16_t codegen::current_switch_selector() const {
  return switch_selectors_.empty() ? TYP_INT : switch_selectors_.back();
}

bool codegen::check_case_const(valdesc* value) {
  if (type_class(value->type) & CLS_NUMCONST) return false;
  report_val(REPORT_SEMANTIC, ids_copy(value->type == VAL_STR ? "IDS_306" : "IDS_307").c_str(),
             *value);
  return true;
}

bool codegen::check_case_int16(valdesc* value) {
  const int t = const_type(value);
  // A selector compared value by value takes every value of its own type (C converts the case
  // value to the selector's type): a word from -32768 to 65535, a long or dword any integer.
  const uint16_t selector = current_switch_selector();
  if (selector == TYP_LONG || selector == TYP_DWORD) {
    if (value->type == VAL_LONG || value->type == VAL_DWORD) return false;
  } else if (selector == TYP_WORD) {
    if (t == TYP_CHAR || t == TYP_INT || t == TYP_BYTE || t == TYP_WORD) return false;
    if (value->type == VAL_DWORD && value->uval() <= 0xFFFF) return false;
  }
  if (t == TYP_CHAR || t == TYP_INT || t == TYP_BYTE) return false;
  if (value->type == VAL_DWORD && value->uval() < 0x8000) return false;
  report_val(REPORT_SEMANTIC, ids_copy("IDS_501").c_str(), *value);
  return true;
}

// Adds one case: its label is placed here, the case's code follows it.
static void add_case(codegen& cg, sbin& cases, int relation, int low, int high) {
  const int label = cg.new_label();
  cg.place_label(label);
  cases.push(relation);
  cases.push(low);
  cases.push(high);
  cases.push(label);
}

static bool equal_value_used(const sbin& cases, int value) {
  for (int i = 0; i + CASE_INTS <= cases.count; i += CASE_INTS)
    if (cases.items[i] == RELATION_EQUAL && cases.items[i + 1] == value) return true;
  return false;
}

// A case value as the selector's type reads it: a word's low 16 bits, unsigned.
static void as_selector_value(valdesc* value, uint16_t selector) {
  if (selector == TYP_WORD) value->val &= 0xFFFF;
}

void codegen::gen_case(valdesc* value, sbin& cases) {
  if (!emit) return;
  if (check_case_const(value) || check_case_int16(value)) return;
  as_selector_value(value, current_switch_selector());
  if (equal_value_used(cases, value->val)) {
    report_val(REPORT_SEMANTIC, ids_copy("IDS_308").c_str(), *value);
    return;
  }
  if (list_full(cases)) {
    report_too_many_cases(*this, *value, MAX_CASES);
    return;
  }
  add_case(*this, cases, RELATION_EQUAL, value->val, 0);
}

void codegen::gen_case_rel(valdesc* low, valdesc* high, int relation, sbin& cases) {
  if (!emit) return;
  if (check_case_const(low) || check_case_int16(low)) return;
  const uint16_t selector = current_switch_selector();
  as_selector_value(low, selector);
  if (relation == 1) relation = RELATION_EQUAL;
  if (relation == RELATION_EQUAL && equal_value_used(cases, low->val)) {
    report_val(REPORT_SEMANTIC, ids_copy("IDS_308").c_str(), *low);
    return;
  }
  if (relation == RELATION_RANGE) {
    if (check_case_const(high) || check_case_int16(high)) return;
    as_selector_value(high, selector);
    const bool unsigned_order = is_unsigned(selector);
    if (unsigned_order ? low->uval() > high->uval() : low->val > high->val) {
      report_val(REPORT_SEMANTIC, ids_copy("IDS_437").c_str(), *low);
      return;
    }
  }
  if (list_full(cases)) {
    report_too_many_cases(*this, *low, MAX_CASES);
    return;
  }
  add_case(*this, cases, relation, low->val, relation == RELATION_RANGE ? high->val : 0);
}

void codegen::gen_default(sbin& /*cases*/, int* default_label) {
  if (!emit) return;
  *default_label = new_label();
  place_label(*default_label);
}

void codegen::gen_switch_table(sbin& cases, int table_label, int default_label) {
  if (!emit) return;
  const uint16_t selector = current_switch_selector();
  if (!switch_selectors_.empty()) switch_selectors_.pop_back();
  if (switch_by_compare(selector)) {
    gen_compare_chain(cases, table_label, default_label, selector);
    return;
  }
  const int n = cases.count / CASE_INTS;
  const bool big = is_big_endian();
  // Case and default labels travel in 16-bit fields until the link step replaces them; a
  // larger number would name another label.
  bool labels_fit = default_label <= 0xFFFF;
  for (int i = 0; i < n; ++i) labels_fit = labels_fit && cases.items[i * CASE_INTS + 3] <= 0xFFFF;
  if (!labels_fit) internal_error("case label number too large", "codegen", LOC_CASE_LABEL_RANGE);

  data.put8(StorageLabel);
  data.put32(static_cast<uint32_t>(table_label));
  put_block_length(n * (big ? 8 : 7) + 2, data);
  for (int i = 0; i < n; ++i) {
    const int* c = &cases.items[i * CASE_INTS];
    if (big)
      data.put16(target_order16(static_cast<uint16_t>(c[0])));
    else
      data.put8(static_cast<uint8_t>(c[0]));
    data.put16(target_order16(static_cast<uint16_t>(c[1])));
    data.put16(target_order16(static_cast<uint16_t>(c[2])));
    data.put16(static_cast<uint16_t>(c[3]));
  }
  data.put16(static_cast<uint16_t>(default_label));
  std::vector<int>& targets = switch_targets_[table_label];
  for (int i = 0; i < n; ++i) targets.push_back(cases.items[i * CASE_INTS + 3]);
  targets.push_back(default_label);
}

int codegen::new_data_block() {
  if (!emit) return 0;
  const int label = new_label();
  data.put8(StorageLabel);
  data.put32(static_cast<uint32_t>(label));
  return label;
}

void codegen::put_block_length(int length, binobj& buffer) {
  if (length > 0xFFFF) {
    // The length field holds at most 65535; a longer block cannot be described.
    report_data_block_too_long(*this, length);
    length = 0xFFFF;
  }
  if (is_big_endian()) {
    buffer.put16(target_order16(static_cast<uint16_t>(length)));
  } else if (length >= 1 && length <= 255) {
    buffer.put8(static_cast<uint8_t>(length));
  } else {
    buffer.put8(0);
    buffer.put16(static_cast<uint16_t>(length));
  }
}

// The comparisons of a switch whose selector the case table cannot compare (a long, dword or
// word: the table holds signed 16-bit values). Behind the cases' code, named by the table's
// label, with the selector on the stack: each case in order compares it (a range as
// selector - low <= high - low, unsigned), the first that holds drops it and jumps to its case,
// and when none holds it is dropped before the default.
void codegen::gen_compare_chain(const sbin& cases, int chain_label, int default_label,
                                uint16_t selector) {
  const bool wide = selector != TYP_WORD;
  const bool is_signed = selector == TYP_LONG;
  auto load = [&](int value) {
    if (wide)
      gen_op32(LoadImm32, static_cast<uint32_t>(value));
    else
      gen_load_word(value & 0xFFFF);
  };
  auto compare_op = [&](int relation) -> uint8_t {
    switch (relation) {
      case 2: return wide ? Neq32Bit : Neq16Bit;
      case 3: return wide ? (is_signed ? Lt32BitSig : Lt32Bit) : Lt16Bit;
      case 4: return wide ? (is_signed ? Le32BitSig : Le32Bit) : Le16Bit;
      case 5: return wide ? (is_signed ? Gt32BitSig : Gt32Bit) : Gr16Bit;
      case 6: return wide ? (is_signed ? Ge32BitSig : Ge32Bit) : Ge16Bit;
      default: return wide ? Eq32Bit : Eq16Bit;
    }
  };
  const int depth = stack_depth;
  int end_label = 0;
  gen_goto_new(&end_label);
  place_label(chain_label);
  stack_depth = depth + 1;
  const int n = cases.count / CASE_INTS;
  std::vector<int> hits;
  for (int i = 0; i < n; ++i) {
    const int* c = &cases.items[i * CASE_INTS];
    gen_op(Dup);
    load(c[1]);
    if (c[0] == RELATION_RANGE) {
      gen_op(wide ? Sub132Sig : Sub16Sig);
      load(static_cast<int>(static_cast<uint32_t>(c[2]) - static_cast<uint32_t>(c[1])));
      gen_op(wide ? Le32Bit : Le16Bit);
    } else {
      gen_op(compare_op(c[0]));
    }
    hits.push_back(new_label());
    gen_op32(BranchTrue, static_cast<uint32_t>(hits.back()));
  }
  gen_op8(Drop, 1);
  gen_goto(default_label);
  for (int i = 0; i < n; ++i) {
    place_label(hits[static_cast<size_t>(i)]);
    gen_op8(Drop, 1);
    gen_goto(cases.items[i * CASE_INTS + 3]);
  }
  place_label(end_label);
  stack_depth = depth;
}
