// The link step: joins the intermediate code, the global initialisation code and the data
// area into the byte-code image, gives every label its address, chooses the 16-bit or
// 24-bit form of every jump, keeps instructions and data blocks clear of the 64 KB bank
// boundary (8-bit models), aligns data blocks (32-bit model), fills in every address, builds the
// line table of debug code and records the positions of assembler calls.

#include "codegen.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "catalogue.hpp"
#include "output_channels.hpp"
#include "link_messages.hpp"
#include "symbol_file.hpp"

namespace {

constexpr int LOC_LINK_ALLOC = 6100;
constexpr int LOC_COMPACT_OPCODE = 6102;
constexpr int LOC_COMPACT_LABEL = 6103;
constexpr int LOC_PLACE_OPCODE = 6104;
constexpr int LOC_PLACE_IGNORE = 6105;
constexpr int LOC_ZERO_ADDRESS = 6106;
constexpr int LOC_UPGRADE = 6107;
constexpr int LOC_REFERENCES_FULL = 6108;
constexpr int LOC_ASM_ROUTINE = 6109;
constexpr int LOC_CASE_TABLE = 6110;
constexpr int LOC_MEMORY = 6111;
constexpr int LOC_CUT_CODE = 6112;

// The reference list holds at most this many entries (its two halves have one more slot).
constexpr int MAX_REFERENCES = 63999;
constexpr int REFERENCE_SLOTS = 64000;
constexpr int64_t BANK_END = 0x10000;
constexpr int BC_HEADER_BYTES = 80;

struct c_free {
  void operator()(void* p) const { std::free(p); }
};
using int_table = std::unique_ptr<int[], c_free>;

uint32_t get16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | p[1] << 8);
}
uint32_t get24(const uint8_t* p) {
  return get16(p) | static_cast<uint32_t>(p[2]) << 16;
}
uint32_t get32(const uint8_t* p) {
  return get24(p) | static_cast<uint32_t>(p[3]) << 24;
}
void set16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void set24(uint8_t* p, uint32_t v) {
  set16(p, v);
  p[2] = static_cast<uint8_t>(v >> 16);
}
void set32(uint8_t* p, uint32_t v) {
  set24(p, v);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Jumps whose form follows the target address.
bool is_code_jump(int op) {
  return op == Goto || op == Call || op == BranchFalse || op == BranchTrue || op == ForCheck ||
         op == ForJump;
}
// References to data blocks with a short and a long form.
bool is_data_jump(int op) {
  return op == StorageCopy || op == Switch;
}
// Instructions that always carry a 24-bit address.
bool is_always24(int op) {
  return op == LoadFlash8 || op == LoadFlash16 || op == LoadFlash32 || op == LoadFlash8_SExt ||
         op == LoadFlash16_SExt || op == BranchFalse32 || op == BranchTrue32;
}
// Short forms whose 16-bit operand is an address.
bool is_short_form(int op) {
  return is_code_jump(op) || is_data_jump(op);
}

int linked_len(int op) {
  return opcode_table[op].linked_len;
}

}  // namespace

// The 24-bit form of a jump; 0 for an opcode without one.
int long_form_of(int op) {
  switch (op) {
    case Goto: return Goto_24;
    case Call: return Call_24;
    case BranchFalse: return BranchFalse_24;
    case BranchTrue: return BranchTrue_24;
    case StorageCopy: return StorageCopy_24;
    case Switch: return Switch_24;
    case ForCheck: return ForCheck_24;
    case ForJump: return ForJump_24;
    default: return 0;
  }
}

int codegen::data_block_size(const uint8_t* p) {
  if (is_big_endian()) return static_cast<int>((p[0] << 8 | p[1]) + 2);
  if (p[0] != 0) return p[0] + 1;
  return static_cast<int>(get16(p + 1) + 3);
}

namespace {

// One run of the link step over the code of a compilation.
class link_run {
 public:
  explicit link_run(codegen& cg) : cg_(cg) {}
  void run();

 private:
  struct line_entry {
    int file;
    int line;
    int64_t address;
  };

  bool allocate_tables();
  void join_parts();
  bool compact(const binobj& from, binobj& to);
  bool place(const binobj& from, binobj& to);
  bool widen_cut_references(const binobj& image);
  bool fix_up(binobj& image);
  bool patch_case_table(binobj& image, int switch_pos, int table_label);
  void finish(binobj& image);
  void log_results();

  // Placement helpers.
  int64_t address_of(int64_t pos) const { return pos + cg_.iplen + cg_.addr_base; }
  int bank_guard(binobj& to, int n);
  int bank_guard_data(binobj& to, int n);
  int align_data(binobj& to);
  // The value of a LoadFuncPtr: the code address, tagged on the models that tag code pointers.
  uint32_t code_pointer_value(uint32_t address) const {
    return address + cg_.chip_facts().code_pointer_tag();
  }
  // The value of a LoadStorePtr: the data block's address; where code pointers are tagged the
  // pointer is tagged as well and points past the block's 2-byte length to its content.
  uint32_t data_pointer_value(uint32_t address) const {
    const uint32_t tag = cg_.chip_facts().code_pointer_tag();
    return tag == 0 ? address : address + tag + 2;
  }
  bool add_reference(int label, int pos, int src);
  bool label_ok(uint32_t label);
  void unplaced_pointer(int label);
  symentry* asm_routine(uint32_t operand);
  void put8(binobj& to, unsigned b) { mem_ok_ &= to.put8(b); }
  void put16(binobj& to, unsigned v) { mem_ok_ &= to.put16(v); }
  void fill(binobj& to, unsigned b, int n) { mem_ok_ &= to.fill(b, n); }
  void put_bytes(binobj& to, const void* p, int n) { mem_ok_ &= to.put_bytes(p, n); }
  void count(int op, int n = 1) { counts_[op] += n; }
  void fail(const char* message, int location) {
    cg_.internal_error(message, "codegen", location);
    failed_ = true;
  }

  codegen& cg_;
  bool failed_ = false;
  bool mem_ok_ = true;
  int_table labels_;          // label position table
  int_table ref_label_;       // reference list: label numbers
  int_table ref_pos_;         // reference list: image positions of the referring instructions
  std::vector<int> ref_src_;  // position of each referring instruction in the compacted code
  int ref_count_ = 0;
  std::vector<int> compacted_labels_;  // label positions after the first copy
  std::set<int> forced_long_;          // compacted positions of jumps that must be long
  std::set<int> reported_unplaced_;
  std::vector<line_entry> lines_;
  std::map<symentry*, std::vector<uint32_t>> asm_calls_;
  std::vector<symentry*> asm_order_;
  long counts_[OPCODE_COUNT] = {};
};

bool link_run::allocate_tables() {
  const int n = cg_.next_label;
  labels_.reset(reinterpret_cast<int*>(cg_.alloc(n * static_cast<int>(sizeof(int)), 0)));
  ref_label_.reset(
      reinterpret_cast<int*>(cg_.alloc(REFERENCE_SLOTS * static_cast<int>(sizeof(int)), 0)));
  ref_pos_.reset(
      reinterpret_cast<int*>(cg_.alloc(REFERENCE_SLOTS * static_cast<int>(sizeof(int)), 0)));
  if (!labels_ || !ref_label_ || !ref_pos_) {
    // The allocator has printed IDS_141; without its tables there is no image.
    cg_.errors++;
    log_print_level(4, "link step without working memory (%d)", LOC_LINK_ALLOC);
    return false;
  }
  std::memset(labels_.get(), 0, sizeof(int) * static_cast<size_t>(n));
  return true;
}

void link_run::join_parts() {
  // Stop of the start stub, then the initialisation code of the globals, then the rest.
  binobj& code = cg_.code;
  if (cg_.initdata.length() > 0)
    mem_ok_ &= code.insert(1, cg_.initdata.data(), cg_.initdata.length());
  put8(code, Init_DB);
  if (cg_.data.length() > 0) put_bytes(code, cg_.data.data(), cg_.data.length());
}

bool link_run::label_ok(uint32_t label) {
  return cg_.check_label(static_cast<int>(label));
}

// First copy: drops Ignore, shortens label operands to 24 bits and records where each label
// lies in the compacted code.
bool link_run::compact(const binobj& from, binobj& to) {
  to.clear();
  const uint8_t* s = from.data();
  const int n = from.length();
  int p = 0;
  while (p < n) {
    const int op = s[p];
    const opcode_info* info = find_opcode(op);
    if (!info) {
      fail(ids_copy("IDS_178").c_str(), LOC_COMPACT_OPCODE);
      return false;
    }
    if (p + info->inter_len > n) {
      fail(ids_copy("IDS_178").c_str(), LOC_CUT_CODE);
      return false;
    }
    const uint8_t* q = s + p;
    if (op == Ignore) {
      p += 1;
    } else if (op == Label || op == StorageLabel) {
      const uint32_t label = get32(q + 1);
      if (label >= static_cast<uint32_t>(cg_.next_label)) {
        fail(ids_copy("IDS_179").c_str(), LOC_COMPACT_LABEL);
        return false;
      }
      labels_[label] = to.length();
      put_bytes(to, q, 5);
      p += 5;
      if (op == StorageLabel) {
        const int size = data_block_size_within(cg_, s + p, n - p);
        if (size == 0) {
          fail(ids_copy("IDS_178").c_str(), LOC_CUT_CODE);
          return false;
        }
        put_bytes(to, s + p, size);
        p += size;
      }
    } else if (op == Line) {
      put_bytes(to, q, 4);
      p += 4;
    } else if (is_short_form(op) || is_always24(op)) {
      // Opcode and the low three bytes of the label number; ForCheck and ForJump keep
      // their frame offset behind it.
      put_bytes(to, q, 4);
      if (op == ForCheck || op == ForJump) put_bytes(to, q + 5, 2);
      p += info->inter_len;
    } else {
      put_bytes(to, q, info->inter_len);
      p += info->inter_len;
    }
  }
  compacted_labels_.assign(labels_.get(), labels_.get() + cg_.next_label);
  return true;
}

int link_run::bank_guard(binobj& to, int n) {
  if (!cg_.chip_facts().bank_rule()) return 0;
  const int64_t a = address_of(to.length());
  if (a >= BANK_END || a + n < BANK_END) return 0;
  const int pad = static_cast<int>(BANK_END - a - 1);
  put8(to, Addr_Trans);
  fill(to, NOP, pad);
  count(Addr_Trans);
  count(NOP, pad);
  return pad + 1;
}

int link_run::bank_guard_data(binobj& to, int n) {
  if (!cg_.chip_facts().bank_rule()) return 0;
  const int64_t a = address_of(to.length());
  if (a >= BANK_END || a + n < BANK_END) return 0;
  const int pad = static_cast<int>(BANK_END - a);
  fill(to, NOP, pad);
  count(NOP, pad);
  return pad;
}

int link_run::align_data(binobj& to) {
  if (!cg_.chip_facts().aligned_layout() || (address_of(to.length()) & 1) == 0) return 0;
  put8(to, NOP);
  count(NOP);
  return 1;
}

bool link_run::add_reference(int label, int pos, int src) {
  if (ref_count_ >= MAX_REFERENCES) {
    fail(ids_copy("IDS_179").c_str(), LOC_REFERENCES_FULL);
    return false;
  }
  ref_label_[ref_count_] = label;
  ref_pos_[ref_count_] = pos;
  ref_src_.push_back(src);
  ++ref_count_;
  return true;
}

// A function pointer or data pointer whose label is never placed: the function has no body
// (a prototype only). Named once per label; the image is not made.
void link_run::unplaced_pointer(int label) {
  failed_ = true;
  if (!reported_unplaced_.insert(label).second) return;
  if (cg_.fsym) {
    for (symentry* e = cg_.fsym->next(nullptr); e; e = cg_.fsym->next(e)) {
      if ((e->flags & (MOD_GENFUNC | MOD_ASM)) == 0 &&
          static_cast<int>(e->attach_value(SLOT_CODE)) == label) {
        report_function_without_body(cg_, e->name);
        return;
      }
    }
  }
  fail("tagtbl addr zero error", LOC_ZERO_ADDRESS);
}

symentry* link_run::asm_routine(uint32_t operand) {
  symentry* e = cg_.fsym ? cg_.fsym->nth(static_cast<int>(operand)) : nullptr;
  if (!e || (e->flags & MOD_ASM) == 0) {
    fail("assembler routine not found", LOC_ASM_ROUTINE);
    return nullptr;
  }
  return e;
}

// Second copy: the image behind an 80-byte header, with every label at its final position.
bool link_run::place(const binobj& from, binobj& to) {
  to.clear();
  fill(to, 0, BC_HEADER_BYTES);
  std::copy(compacted_labels_.begin(), compacted_labels_.end(), labels_.get());
  ref_count_ = 0;
  ref_src_.clear();
  lines_.clear();
  asm_calls_.clear();
  asm_order_.clear();
  std::fill(std::begin(counts_), std::end(counts_), 0);

  const uint8_t* s = from.data();
  const int n = from.length();
  int p = 0;
  while (p < n && !failed_) {
    const int op = s[p];
    const uint8_t* q = s + p;
    if (op >= OPCODE_COUNT) {
      fail(ids_copy("IDS_178").c_str(), LOC_PLACE_OPCODE);
      return false;
    }
    switch (op) {
      case Ignore: fail(ids_copy("IDS_178").c_str(), LOC_PLACE_IGNORE); return false;
      case Label: {
        const uint32_t label = get32(q + 1);
        if (!label_ok(label)) return false;
        labels_[label] = to.length();
        p += 5;
        break;
      }
      case StorageLabel: {
        const uint32_t label = get32(q + 1);
        if (!label_ok(label)) return false;
        const int size = cg_.data_block_size(q + 5);
        // At most one of the two applies: a model aligns data or keeps it off the boundary.
        labels_[label] = to.length();
        labels_[label] += align_data(to);
        labels_[label] += bank_guard_data(to, size);
        put_bytes(to, q + 5, size);
        p += 5 + size;
        break;
      }
      case Line:
        if (cg_.debug) {
          bank_guard(to, 1);
          put8(to, Line);
          count(Line);
          lines_.push_back({q[1], static_cast<int>(get16(q + 2)), address_of(to.length())});
        }
        p += 4;
        break;
      case Goto:
      case Call:
      case BranchFalse:
      case BranchTrue:
      case ForCheck:
      case ForJump:
      case StorageCopy:
      case Switch: {
        const uint32_t label = get24(q + 1);
        if (!label_ok(label)) return false;
        const int target = labels_[label];
        if (target == 0) {
          fail("tagtbl addr zero error", LOC_ZERO_ADDRESS);
          return false;
        }
        bool wide;
        if (is_code_jump(op))
          wide = cg_.chip_facts().long_jumps() || address_of(target) > 0xFFFF;
        else
          wide = cg_.chip_facts().long_data_refs;
        if (forced_long_.count(p)) wide = true;
        const int form = wide ? long_form_of(op) : op;
        if (form == 0) {
          fail("upgrade24 wrong", LOC_UPGRADE);
          return false;
        }
        bank_guard(to, linked_len(form));
        if (!add_reference(static_cast<int>(label), to.length(), p)) return false;
        put8(to, form);
        fill(to, 0xFF, wide ? 3 : 2);
        const bool loop = op == ForCheck || op == ForJump;
        if (loop) put16(to, get16(q + 4));
        count(form);
        p += loop ? 6 : 4;
        break;
      }
      case LoadFuncPtr:
      case LoadStorePtr: {
        const uint32_t label = get32(q + 1);
        bank_guard(to, 5);
        if (!label_ok(label)) return false;
        if (labels_[label] == 0) {
          unplaced_pointer(static_cast<int>(label));
        } else if (!add_reference(static_cast<int>(label), to.length(), p)) {
          return false;
        }
        put_bytes(to, q, 5);
        count(op);
        p += 5;
        break;
      }
      case AsmCall: {
        bank_guard(to, 3);
        put8(to, AsmCall);
        symentry* routine = asm_routine(get32(q + 1));
        if (!routine) return false;
        auto [it, added] = asm_calls_.try_emplace(routine);
        if (added) asm_order_.push_back(routine);
        it->second.push_back(static_cast<uint32_t>(to.length()));
        put8(to, 0x43);
        put8(to, 0x43);
        count(AsmCall);
        p += 5;
        break;
      }
      default:
        if (is_always24(op)) {
          const uint32_t label = get24(q + 1);
          bank_guard(to, 4);
          if (!label_ok(label)) return false;
          if (labels_[label] == 0) {
            fail("tagtbl addr zero error", LOC_ZERO_ADDRESS);
            return false;
          }
          if (!add_reference(static_cast<int>(label), to.length(), p)) return false;
          put8(to, op);
          fill(to, 0xFF, 3);
          count(op);
          p += 4;
        } else {
          const int len = linked_len(op);
          bank_guard(to, len);
          put_bytes(to, q, len);
          count(op);
          p += len;
        }
        break;
    }
  }
  if (!mem_ok_) {
    report_out_of_memory(cg_, "the image", LOC_MEMORY);
    failed_ = true;
    return false;
  }
  return !failed_;
}

// A short form whose target ended up above 0xFFFF would have its address cut to 16 bits:
// such a jump is marked for its long form, and the placement runs again. Returns true when
// a jump was marked.
bool link_run::widen_cut_references(const binobj& image) {
  bool marked = false;
  for (int i = 0; i < ref_count_; ++i) {
    const int op = image.data()[ref_pos_[i]];
    if (is_short_form(op) && address_of(labels_[ref_label_[i]]) > 0xFFFF) {
      marked |= forced_long_.insert(ref_src_[static_cast<size_t>(i)]).second;
    }
  }
  return marked;
}

// Replaces the label numbers of the case table of the Switch at switch_pos by the distances
// of their targets from the Switch instruction.
bool link_run::patch_case_table(binobj& image, int switch_pos, int table_label) {
  uint8_t* img = image.data();
  const int n = image.length();
  const int q = labels_[table_label];
  const bool big = cg_.is_big_endian();
  if (q <= 0 || q + 3 > n) {
    fail("case table outside the image", LOC_CASE_TABLE);
    return false;
  }
  int length;
  int content;
  if (big) {
    length = img[q] << 8 | img[q + 1];
    content = q + 2;
  } else if (img[q] != 0) {
    length = img[q];
    content = q + 1;
  } else {
    length = static_cast<int>(get16(img + q + 1));
    content = q + 3;
  }
  const int entry = big ? 8 : 7;
  if (length < 2 || content + length > n) {
    fail("case table outside the image", LOC_CASE_TABLE);
    return false;
  }
  const int cases = (length - 2) / entry;
  auto patch = [&](int field) {
    const uint32_t label = get16(img + field);
    if (!label_ok(label)) return false;
    const uint16_t distance = static_cast<uint16_t>(labels_[label] - switch_pos);
    set16(img + field, cg_.target_order16(distance));
    return true;
  };
  for (int i = 0; i < cases; ++i)
    if (!patch(content + i * entry + entry - 2)) return false;
  return patch(content + cases * entry);
}

bool link_run::fix_up(binobj& image) {
  uint8_t* img = image.data();
  for (int i = 0; i < ref_count_; ++i) {
    const int label = ref_label_[i];
    const int pos = ref_pos_[i];
    if (!label_ok(static_cast<uint32_t>(label))) return false;
    const uint32_t value = static_cast<uint32_t>(address_of(labels_[label]));
    const int op = img[pos];
    switch (op) {
      case Goto:
      case Call:
      case BranchFalse:
      case BranchTrue:
      case StorageCopy:
      case ForCheck:
      case ForJump: set16(img + pos + 1, value); break;
      case Switch:
        if (!patch_case_table(image, pos, label)) return false;
        set16(img + pos + 1, value);
        break;
      case Switch_24:
        if (!patch_case_table(image, pos, label)) return false;
        set24(img + pos + 1, value);
        break;
      case LoadFuncPtr:
        img[pos] = LoadImm32;
        set32(img + pos + 1, code_pointer_value(value));
        break;
      case LoadStorePtr:
        img[pos] = LoadImm32;
        set32(img + pos + 1, data_pointer_value(value));
        break;
      default:  // the 24-bit forms, LoadFlash.., BranchFalse32, BranchTrue32
        set24(img + pos + 1, value);
        break;
    }
  }
  return true;
}

void link_run::finish(binobj& image) {
  uint8_t* h = image.data();
  set32(h + 0, cg_.debug ? 1 : 0);
  h[3] = static_cast<uint8_t>(cg_.chip);
  set32(h + 4, static_cast<uint32_t>(cg_.global_size));
  set32(h + 8, static_cast<uint32_t>(cg_.iplen));
  for (int j = 0; j < THREAD_SLOTS; ++j) {
    set16(h + 12 + 2 * j, static_cast<uint32_t>(cg_.thread_v1[j]));
    set16(h + 40 + 2 * j, static_cast<uint32_t>(cg_.thread_v2[j]));
  }
  set16(h + 78, cg_.ipcs);

  // Positions of the assembler calls, one list per routine.
  for (symentry* routine : asm_order_) {
    symtable::free_attachment(routine, SLOT_ASM_CALLS);
    auto* list = new (std::nothrow) binobj();
    if (!list || !list->init(128, 128)) {
      delete list;
      mem_ok_ = false;
      continue;
    }
    for (uint32_t pos : asm_calls_[routine]) mem_ok_ &= list->put32(pos);
    routine->set_attach_binobj(SLOT_ASM_CALLS, list);
  }

  // The line table of debug code, as the symbol file's SYM_LINES record.
  if (cg_.debug) {
    binobj& sym = cg_.symfile;
    const int mark = sym.length();
    mem_ok_ &= sym.put32(0);
    mem_ok_ &= sym.put16(SYM_LINES);
    for (const line_entry& e : lines_) {
      mem_ok_ &= sym.put8(static_cast<unsigned>(e.file));
      mem_ok_ &= sym.put16(static_cast<unsigned>(e.line));
      mem_ok_ &= sym.put16(static_cast<unsigned>(e.address & 0xFFFF));
      mem_ok_ &= sym.put8(static_cast<unsigned>((e.address >> 16) & 0xFF));
      log_print("file:%d line:%d binadr:%d", e.file, e.line, static_cast<int>(e.address));
    }
    if (mem_ok_) set32(sym.data() + mark, static_cast<uint32_t>(sym.length() - mark - 4));
  }
}

void link_run::log_results() {
  for (int i = 0; i < cg_.filenames.count; ++i)
    log_print("Index :%d  File:%s", i, cg_.filenames.items[i]);
  std::vector<int> ops;
  for (int op = 0; op < OPCODE_COUNT; ++op)
    if (counts_[op] > 0) ops.push_back(op);
  std::stable_sort(ops.begin(), ops.end(), [&](int a, int b) { return counts_[a] < counts_[b]; });
  for (int op : ops)
    log_print("%s  len:%d  count:%ld", opcode_table[op].name, linked_len(op), counts_[op]);
}

void link_run::run() {
  if (cg_.emit != 1 || cg_.errors != 0) return;
  if (!allocate_tables()) return;
  // Without the interpreter's length no address of the image is known. The build always
  // writes the pragma; a source given to tarncomp alone may lack it.
  if (cg_.iplen == 0) {
    con_print_level(3, "%s", ids_text("IDS_977"));
    ++cg_.errors;
    failed_ = true;
    return;
  }
  join_parts();

  binobj* cur = &cg_.code;
  if (cg_.options & OPT_PEEPHOLE) {
    cg_.fold_constant_branches(*cur);
    if (cg_.errors) return;
  }
  if (cg_.options & OPT_UNUSED_CODE) {
    log_print("starting unused code analyzer");
    cg_.remove_unused_code(*cur, cg_.code2);
    if (cg_.errors) return;
    cur = &cg_.code2;
  }
  binobj* other = cur == &cg_.code ? &cg_.code2 : &cg_.code;
  if (!compact(*cur, *other)) return;

  // Placement; it runs again while a short jump turns out to reach beyond 0xFFFF. Every
  // round only widens, so the rounds end.
  do {
    if (!place(*other, *cur)) return;
  } while (!cg_.chip_facts().long_jumps() && widen_cut_references(*cur));
  if (!fix_up(*cur)) return;

  finish(*cur);
  if (!mem_ok_) {
    report_out_of_memory(cg_, "the image", LOC_MEMORY);
    return;
  }
  cg_.linked = cur;
  log_print("save data PROLOG mem table");
  log_results();
}

}  // namespace

void codegen::link() {
  // Their code labels are never placed: no image can be made.
  if (report_bodiless_calls()) {
    linked = nullptr;
    return;
  }
  try {
    link_run(*this).run();
  } catch (const std::bad_alloc&) {
    linked = nullptr;
    report_out_of_memory(*this, "the image", LOC_LINK_ALLOC);
  }
}
