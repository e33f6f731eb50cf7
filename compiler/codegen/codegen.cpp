// The code-generator object: construction, the start of each pass, label numbers, the
// emission switch and the memory helper.

#include "codegen.hpp"

#include <cstdlib>
#include <new>
#include <cstring>
#include <string>

#include "catalogue.hpp"
#include "output_channels.hpp"
#include "tarn_log.hpp"

// Sets up the state that both passes share and hands out label numbers and memory. The constructor
// sizes the buffers and points out at code, where the emitters append. begin_pass(0) turns
// emission off; begin_pass(1) turns it on, looks main up in fsym and emits the start stub, so main
// must be declared by then. Label numbering and kept texts carry over from one pass to the next.
codegen g_codegen;

namespace {
// Location numbers of the internal checks made in this file.
constexpr int LOC_NEW_GVSYM = 1100;
constexpr int LOC_NEW_FSYM = 1101;
constexpr int LOC_NEW_DBGSYM = 1102;
constexpr int LOC_LABEL_RANGE = 1103;

symtable* new_table() {
  return new (std::nothrow) symtable();
}
}  // namespace

codegen::codegen() {
  code.set_granularity(30000);
  code2.set_granularity(30000);
  data.set_granularity(30000);
  initdata.set_granularity(2048);
  symfile.init(30000, 30000);
  out = &code;

  gvsym = new_table();
  if (!gvsym) internal_error(std::string(ids_text("IDS_122")).c_str(), "codegen", LOC_NEW_GVSYM);
  fsym = new_table();
  if (!fsym) internal_error(std::string(ids_text("IDS_123")).c_str(), "codegen", LOC_NEW_FSYM);
  dbgsym = new_table();
  if (!dbgsym) internal_error(std::string(ids_text("IDS_124")).c_str(), "codegen", LOC_NEW_DBGSYM);
}

codegen::~codegen() {
  delete gvsym;
  delete fsym;
  delete dbgsym;
  // These blocks come from malloc through alloc, so they need free, not delete; valdescs that
  // still point at them dangle from here on.
  for (char* p : kept_texts_) std::free(p);
  std::free(asm_name);
}

void codegen::begin_pass(int pass) {
  tarnlog::checkpoint(pass == 0 ? "Pass 1" : "Pass 2");
  con_print(ids_text("IDS_142"), pass + 1);
  // The pass number doubles as the emission switch, so only 0 and 1 are meaningful here.
  emit = pass;
  bodiless_calls_.clear();
  switch_targets_.clear();

  if (pass == 0) {
    for (int i = 1; i < THREAD_SLOTS; ++i) {
      thread_v2[i] = 0;
      thread_v1[i] = 0;
    }
    thread_v2[0] = 100;
    return;
  }

  symentry* main_fn = fsym ? fsym->find("main") : nullptr;
  if (!main_fn) {
    con_print("%s", ids_text("IDS_144"));
    ++errors;
    return;
  }
  pending_for_param_ = nullptr;
  for_param_by_hidden_.clear();
  refill_at_label_.clear();
  refill_after_call_.clear();
  // The start stub: Stop, Call main, Stop. It is the first code of the image.
  line_records = 0;
  // With line_records at 0 no Line record can get in front of the stub or between its
  // instructions.
  gen_op(Stop);
  gen_op32(Call, static_cast<uint32_t>(main_fn->attach_value(SLOT_CODE)));
  gen_op(Stop);
  line_records = 1;
  // Discards what the stub's opcodes added to the count, so the first function starts from an
  // empty stack.
  stack_depth = 0;
}

// Any other mode leaves the current setting unchanged.
void codegen::set_emit(int mode) {
  if (mode == 0 || mode == 1) emit = mode;
}

int codegen::new_label() {
  int label = next_label++;
  log_print("label tag:%d", label);
  return label;
}

bool codegen::check_label(int label) {
  // Label numbers index the link step's tables: 0 < label < next_label. Negative numbers
  // are rejected as well, since they would index before the tables.
  if (label < 0 || label >= next_label) {
    internal_error("label number too large", "codegen", LOC_LABEL_RANGE);
    return false;
  }
  return true;
}

// Computed in 64 bits so that rounding up cannot overflow: with granule 64, size 65 gives (65 +
// 63) / 64 * 64 = 128.
std::int64_t codegen::alloc_size(int size, int granule) {
  if (size <= 0 || granule < 0) return 0;
  if (granule == 0) return size;
  if (size < 2) return granule;
  return (static_cast<std::int64_t>(size) + granule - 1) / granule * granule;
}

char* codegen::alloc(int size, int granule) {
  const std::int64_t bytes = alloc_size(size, granule);
  if (bytes == 0) return nullptr;
  // A rounded size above INT32_MAX takes the same failure path as a failed malloc.
  void* p = bytes <= INT32_MAX ? std::malloc(static_cast<size_t>(bytes)) : nullptr;
  if (!p) {
    std::string count = std::to_string(bytes);
    con_print_level(4, ids_text("IDS_141"), count.c_str());
    return nullptr;
  }
  return static_cast<char*>(p);
}

char* codegen::keep_text(const char* text) {
  return keep_text(std::string(text));
}

char* codegen::keep_text(const std::string& bytes) {
  const size_t len = bytes.size();
  // Checked before the cast to int below, which would otherwise cut the length.
  if (len + 1 > static_cast<size_t>(INT32_MAX)) return nullptr;
  char* copy = alloc(static_cast<int>(len + 1), 64);
  if (!copy) return nullptr;
  // Copying by length keeps embedded zero bytes; the extra byte is the terminator.
  std::memcpy(copy, bytes.c_str(), len + 1);
  kept_texts_.push_back(copy);
  return copy;
}
