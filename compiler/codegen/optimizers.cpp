// The two optional passes at the start of the link step, over the joined intermediate code
// (label operands are still label numbers): constant-branch folding and the unused-code
// analysis, which keeps only the functions, code and data blocks reachable from the start.

#include "codegen.hpp"

#include <new>

#include "catalogue.hpp"
#include "link_messages.hpp"
#include "output_channels.hpp"

namespace {

// Location numbers handed to internal_error, so that a failure tells which pass and which check
// stopped.
constexpr int LOC_FOLD_OPCODE = 6200;
constexpr int LOC_UNUSED_ALLOC = 6201;
constexpr int LOC_NO_MAIN = 6202;
constexpr int LOC_COLLECT_OPCODE = 6203;
constexpr int LOC_TRACE_OPCODE = 6204;
constexpr int LOC_TRACE_STORAGE = 6205;
constexpr int LOC_DATA_USAGE = 6206;
constexpr int LOC_CASE_USAGE = 6207;
constexpr int LOC_COPY_LABEL_USAGE = 6208;
constexpr int LOC_COPY_WRONG_LABEL = 6209;
constexpr int LOC_COPY_STORAGE_USAGE = 6210;
constexpr int LOC_COPY_OPCODE = 6211;
constexpr int LOC_COPY_MEMORY = 6212;

// Label states of the unused-code analysis.
constexpr uint8_t LABEL_UNSEEN = 0;
// Referenced by a branch, call or function pointer load and waiting in work_list; a label leaves
// this state once trace_from passes over its Label instruction.
constexpr uint8_t LABEL_QUEUED = 1;
// Its Label instruction was reached, so copy_used_code resumes copying there.
constexpr uint8_t LABEL_CODE = 2;
// Names a storage block. Using the same label both as a branch target and as data is reported as
// an error.
constexpr uint8_t LABEL_DATA = 3;

// Operands are assembled byte by byte, low byte first, so neither the alignment of p nor the byte
// order of the host matters.
uint32_t get16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | p[1] << 8);
}
uint32_t get32(const uint8_t* p) {
  return get16(p) | static_cast<uint32_t>(get16(p + 2)) << 16;
}

// These instructions carry a 32-bit storage label right after the opcode; trace_from reads it at p
// + 1.
bool is_data_reference(int op) {
  return op == StorageCopy || op == LoadStorePtr || op == LoadFlash8 || op == LoadFlash16 ||
         op == LoadFlash32 || op == LoadFlash8_SExt || op == LoadFlash16_SExt;
}

// These also hold a 32-bit label at p + 1, but execution can continue behind them. Goto and Switch
// are left out because they end a path and trace_from handles them on its own.
bool is_code_reference(int op) {
  return op == Call || op == BranchFalse || op == BranchTrue || op == BranchFalse32 ||
         op == BranchTrue32 || op == LoadFuncPtr || op == ForCheck || op == ForJump;
}

// Length of the instruction at p, or 0 when it is no opcode or runs past the end.
int instruction_length(const binobj& code, int p) {
  // Reads the opcode before any bounds check, so p must lie inside the code.
  const opcode_info* info = find_opcode(code.data()[p]);
  if (!info || p + info->inter_len > code.length()) return 0;
  return info->inter_len;
}

// The work of the unused-code analysis over one code buffer.
class unused_code_run {
 public:
  unused_code_run(codegen& cg, const binobj& code) : cg_(cg), code_(code) {}
  void run(binobj& out);

 private:
  void collect_labels();
  void trace_from(int pos);
  void push_label(uint32_t label);
  void mark_case_table(uint32_t label);
  void copy_used_code(binobj& out);
  int storage_record_size(int p);  // StorageLabel record with its data block; 0 when cut
  // Must come before each use of a label as an index into label_info. A refused label also sets
  // failed_, which stops the loops of the other methods.
  bool valid(uint32_t label) {
    return cg_.check_label(static_cast<int>(label)) || (failed_ = true, false);
  }
  void fail(const char* message, int location) {
    cg_.internal_error(message, "codegen", location);
    failed_ = true;
  }

  // A failed append is only remembered here; copy_used_code reports it once at its end.
  void copy(binobj& out, const uint8_t* p, int n) {
    if (!out.put_bytes(p, n)) mem_failed_ = true;
  }

  codegen& cg_;
  const binobj& code_;
  bool failed_ = false;
  bool mem_failed_ = false;
};

// The record is one opcode byte and four label bytes, followed by the data block, whose size comes
// from the block itself.
int unused_code_run::storage_record_size(int p) {
  if (p + 5 > code_.length()) return 0;
  const int block = data_block_size_within(cg_, code_.data() + p + 5, code_.length() - p - 5);
  return block == 0 ? 0 : 5 + block;
}

// Notes where each label is defined before any tracing, since branches may lead forward. A storage
// record is stepped over as a whole, because its data bytes would otherwise be read as opcodes.
void unused_code_run::collect_labels() {
  const uint8_t* s = code_.data();
  int p = 0;
  while (p < code_.length()) {
    const int op = s[p];
    int len = instruction_length(code_, p);
    if (len == 0) return fail(ids_copy("IDS_178").c_str(), LOC_COLLECT_OPCODE);
    if (op == Label || op == StorageLabel) {
      const uint32_t label = get32(s + p + 1);
      if (!valid(label)) return;
      cg_.label_info[label].position = p;
      if (op == StorageLabel) {
        len = storage_record_size(p);
        if (len == 0) return fail(ids_copy("IDS_178").c_str(), LOC_COLLECT_OPCODE);
      }
    }
    p += len;
  }
}

// Queues a label on its first reference only, so work_list holds it at most once and loops or
// recursion in the traced program cannot keep the analysis running.
void unused_code_run::push_label(uint32_t label) {
  if (!valid(label)) return;
  codegen::label_state& st = cg_.label_info[label];
  if (st.state != LABEL_UNSEEN) return;
  st.state = LABEL_QUEUED;
  cg_.work_list.push_back(static_cast<int>(label));
  cg_.work_count = static_cast<int>(cg_.work_list.size());
}

// Marks a Switch table as data and queues the targets stored in it, as they appear in no branch
// instruction. A table already marked has had its targets queued.
void unused_code_run::mark_case_table(uint32_t label) {
  if (!valid(label)) return;
  codegen::label_state& st = cg_.label_info[label];
  if (st.state == LABEL_DATA) return;
  if (st.state != LABEL_UNSEEN) return fail("wrong label usage", LOC_CASE_USAGE);
  st.state = LABEL_DATA;
  // Position 0 means that no definition was found; the start stub's Stop occupies that offset.
  if (st.position == 0) return;
  const int record = storage_record_size(st.position);
  if (record == 0) return fail(ids_copy("IDS_178").c_str(), LOC_CASE_USAGE);
  const uint8_t* q = code_.data() + st.position + 5;
  const bool big = cg_.is_big_endian();
  int length;
  const uint8_t* content;
  // The block's length prefix has two bytes, high byte first, on big-endian chips. Otherwise it is
  // one byte, or a zero byte followed by a 16-bit length.
  if (big) {
    length = q[0] << 8 | q[1];
    content = q + 2;
  } else if (q[0] != 0) {
    length = q[0];
    content = q + 1;
  } else {
    length = static_cast<int>(get16(q + 1));
    content = q + 3;
  }
  // Each case ends in a 16-bit label, and one more label follows the last case. With 7-byte
  // entries and length 16 there are (16 - 2) / 7 = 2 cases, with labels at offsets 5 and 12 and
  // the final one at 14.
  const int entry = big ? 8 : 7;
  if (length < 2) return;
  const int cases = (length - 2) / entry;
  for (int i = 0; i < cases && !failed_; ++i) push_label(get16(content + i * entry + entry - 2));
  if (!failed_) push_label(get16(content + cases * entry));
}

// Follows one straight path from pos until an instruction that never continues to the next one,
// queueing the branch targets met on the way. Running into a storage record means that the path
// was not ended properly.
void unused_code_run::trace_from(int pos) {
  const uint8_t* s = code_.data();
  int p = pos;
  while (p < code_.length() && !failed_) {
    const int op = s[p];
    const int len = instruction_length(code_, p);
    if (len == 0) return fail(ids_copy("IDS_178").c_str(), LOC_TRACE_OPCODE);
    switch (op) {
      case Label: {
        const uint32_t label = get32(s + p + 1);
        if (!valid(label)) return;
        // Also applies to labels reached by falling through, so run later skips them if they were
        // queued.
        cg_.label_info[label].state = LABEL_CODE;
        break;
      }
      case Stop:
      case Ret: return;
      case Goto: push_label(get32(s + p + 1)); return;
      case Switch: mark_case_table(get32(s + p + 1)); return;
      case StorageLabel: return fail("storage label should not been found", LOC_TRACE_STORAGE);
      default:
        if (is_code_reference(op)) {
          push_label(get32(s + p + 1));
        } else if (is_data_reference(op)) {
          const uint32_t label = get32(s + p + 1);
          if (!valid(label)) return;
          codegen::label_state& st = cg_.label_info[label];
          if (st.state != LABEL_UNSEEN && st.state != LABEL_DATA)
            return fail("wrong label usage", LOC_DATA_USAGE);
          st.state = LABEL_DATA;
        }
        break;
    }
    p += len;
  }
}

// Copies in the original order, switching on at each label marked as used and off after each
// instruction that ends a path. Ignore fillers are dropped, so offsets in the output differ from
// label_info positions.
void unused_code_run::copy_used_code(binobj& out) {
  const uint8_t* s = code_.data();
  if (code_.length() > 0) copy(out, s, 1);  // the start stub's first Stop
  bool copying = true;
  int p = 1;
  while (p < code_.length() && !failed_) {
    const int op = s[p];
    int len = instruction_length(code_, p);
    if (len == 0) return fail(ids_copy("IDS_178").c_str(), LOC_COPY_OPCODE);
    switch (op) {
      case Ignore: break;
      case Label: {
        const uint32_t label = get32(s + p + 1);
        if (!valid(label)) return;
        const uint8_t state = cg_.label_info[label].state;
        if (state == LABEL_QUEUED || state == LABEL_DATA)
          return fail("wrong label usage", LOC_COPY_LABEL_USAGE);
        if (state == LABEL_CODE) copying = true;
        // Code being copied was reachable, so tracing should have marked this label; an unseen one
        // means the two walks disagree.
        if (state == LABEL_UNSEEN && copying) {
          log_print("got wrong label when do_copy - label:%d", static_cast<int>(label));
          return fail("internal optimize failure - disable unused code optimizer",
                      LOC_COPY_WRONG_LABEL);
        }
        if (copying) copy(out, s + p, len);
        break;
      }
      case Stop:
      case Ret:
      case Goto:
        if (copying) copy(out, s + p, len);
        copying = false;
        break;
      case StorageLabel: {
        const uint32_t label = get32(s + p + 1);
        if (!valid(label)) return;
        const uint8_t state = cg_.label_info[label].state;
        if (state != LABEL_UNSEEN && state != LABEL_DATA)
          return fail("wrong label usage", LOC_COPY_STORAGE_USAGE);
        if (state == LABEL_DATA) copying = true;
        len = storage_record_size(p);
        if (len == 0) return fail(ids_copy("IDS_178").c_str(), LOC_COPY_OPCODE);
        if (copying) copy(out, s + p, len);
        // A storage record stands alone; what follows needs a used label of its own.
        copying = false;
        break;
      }
      case Init_DB: copy(out, s + p, 1); break;
      default:
        if (copying) copy(out, s + p, len);
        break;
    }
    p += len;
  }
  if (mem_failed_) fail("memory allocation error", LOC_COPY_MEMORY);
}

// Order matters: positions first, then tracing from the start stub, then the queue, and copying
// only once all states are final.
void unused_code_run::run(binobj& out) {
  const int labels = cg_.next_label;
  try {
    cg_.label_info.assign(static_cast<size_t>(labels), codegen::label_state{});
    cg_.work_list.clear();
    cg_.work_list.reserve(static_cast<size_t>(labels));
  } catch (const std::bad_alloc&) {
    return fail("memory allocation error", LOC_UNUSED_ALLOC);
  }
  cg_.work_count = 0;
  if (!cg_.fsym || !cg_.fsym->find("main")) return fail("symbol not found", LOC_NO_MAIN);

  collect_labels();
  out.clear();
  if (!failed_) trace_from(1);
  // The list grows while it is walked, hence the index and the size read anew each round.
  for (size_t i = 0; i < cg_.work_list.size() && !failed_; ++i) {
    const codegen::label_state& st = cg_.label_info[static_cast<size_t>(cg_.work_list[i])];
    if (st.state == LABEL_QUEUED && st.position != 0) trace_from(st.position);
  }
  if (!failed_) copy_used_code(out);
  for (int label = 1; label < labels; ++label) {
    const codegen::label_state& st = cg_.label_info[static_cast<size_t>(label)];
    log_print("lab:%d  usage:%d  addr:%d", label, st.state, st.position);
  }
}

}  // namespace

// Works in place and keeps the code length, so nothing has to move. Folding stops at Init_DB.
void codegen::fold_constant_branches(binobj& code_buf) {
  uint8_t* s = code_buf.data();
  const int n = code_buf.length();
  int p = 0;
  while (p < n) {
    const int op = s[p];
    const int len = instruction_length(code_buf, p);
    if (len == 0) {
      internal_error(ids_copy("IDS_178").c_str(), "codegen", LOC_FOLD_OPCODE);
      return;
    }
    if (op == Init_DB) return;
    if (op == LoadImm8 || op == LoadImm16 || op == LoadImm32) {
      // fold_branch: a constant condition decides the branch right after its load.
      const int bytes = len - 1;
      const uint32_t v = bytes == 1 ? s[p + 1] : bytes == 2 ? get16(s + p + 1) : get32(s + p + 1);
      const int b = p + len;
      if (b + 5 <= n) {
        const int branch = s[b];
        const bool on_false = branch == BranchFalse || branch == BranchFalse32;
        const bool on_true = branch == BranchTrue || branch == BranchTrue32;
        // The branch must directly follow the load; with a label between them, other paths could
        // arrive with a different value.
        if (on_false || on_true) {
          const bool taken = on_true ? v != 0 : v == 0;
          if (taken) {
            // LoadImm16 0 before BranchFalse becomes three Ignore bytes and a Goto, which keeps
            // the branch's label operand. For a nonzero value, both the load and the five-byte
            // branch become Ignore.
            std::fill(s + p, s + b, static_cast<uint8_t>(Ignore));
            s[b] = Goto;
          } else {
            std::fill(s + p, s + b + 5, static_cast<uint8_t>(Ignore));
          }
        }
      }
    }
    p += len;
  }
}

void codegen::remove_unused_code(binobj& code_buf, binobj& out_buf) {
  // The label table and work list serve only this run and are emptied afterwards, also when it
  // failed; out_buf may then be incomplete.
  unused_code_run(*this, code_buf).run(out_buf);
  label_info.clear();
  label_info.shrink_to_fit();
  work_list.clear();
  work_list.shrink_to_fit();
  work_count = 0;
}
