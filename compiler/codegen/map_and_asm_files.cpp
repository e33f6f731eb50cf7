// The memory map (.map) and the two assembler link files: the definitions (.def) that the
// project's assembler sources include, and the call list (.bca) with the image positions
// where the environment patches in the address of each called assembler routine.

#include "codegen.hpp"

#include <algorithm>
#include <new>
#include <strings.h>

#include "catalogue.hpp"
#include "link_messages.hpp"
#include "output_channels.hpp"
#include "output_file.hpp"

namespace {

constexpr int MAP_MODE_LOCAL = 1;
constexpr int MAP_MODE_PARAM = 2;

// The call list an assembler routine got from the link step, or null.
binobj* call_list(const symentry* e) {
  return e->attach_kind[SLOT_ASM_CALLS] == ATTACH_BINOBJ ? e->attach_binobj(SLOT_ASM_CALLS)
                                                         : nullptr;
}

// The routine name of an assembler binding without its quotes.
std::string asm_routine_name(const symentry* e) {
  const char* text = e->attach_kind[SLOT_CODE] == ATTACH_BLOCK
                         ? static_cast<const char*>(e->attach_block(SLOT_CODE))
                         : nullptr;
  std::string name = text ? text : "";
  // Drops the first and last character without checking that they are quotes; text shorter than
  // two characters gives an empty name.
  if (name.size() >= 2) return name.substr(1, name.size() - 2);
  return std::string();
}

}  // namespace

// Adds one row per variable to text and returns the bytes they take together; with a null text it
// only sums. Variables flagged MOD_FLASH are left out of both rows and total. The mode decides how
// size and position are worked out.
int codegen::map_var_rows(std::string* text, symtable* table, int mode, int frame_size) {
  if (!table) return 0;
  int total = 0;
  bool separated = false;
  for (symentry* e = table->next(nullptr); e; e = table->next(e)) {
    if (e->flags & MOD_FLASH) continue;
    int size;
    // A nonzero param_slot is the size of each parameter whatever its type, so the calculation
    // below is skipped.
    if (chip_facts().param_slot() != 0 && mode == MAP_MODE_PARAM) {
      size = chip_facts().param_slot();
    } else {
      // The order matters: an entry with both flags counts as 4 bytes, not as a pointer of 2.
      if (e->flags & MOD_FUNCREF)
        size = 4;
      else if (e->flags & MOD_PTR)
        size = 2;
      else if (e->type == TYP_ELLIPSIS)
        size = 0;  // the "..." entry of a parameter list holds no bytes
      else
        size = type_size(e->type, e->flags);
      // Multiplies the pointer sizes above as well: a 3 by 4 array of pointers takes 2 * 3 * 4 =
      // 24 bytes.
      if (e->flags & MOD_ARRAY)
        for (int i = 0; i < e->ndims && i < symentry_max_dims; ++i) size *= e->dims[i];
    }
    total += size;
    if (!text) continue;
    const int stored = static_cast<int>(e->attach_value(SLOT_ADDRESS));
    // The stored value of a local is subtracted from the frame size: in a frame of 20, a stored 8
    // is shown as 12.
    const int position = mode == MAP_MODE_LOCAL ? frame_size - stored : stored;
    // Written with the first local row, so a function without listed locals gets no separator.
    if (mode == MAP_MODE_LOCAL && !separated) {
      *text += "--\n";
      separated = true;
    }
    *text += text_printf("%-40s  %-6d    %-6d\n", e->name ? e->name : "", size, position);
  }
  return total;
}

namespace {
constexpr int LOC_MAP_MEMORY = 6600;
constexpr int LOC_ASM_MEMORY = 6601;
}  // namespace

void codegen::write_map() {
  try {
    write_map_file();
  } catch (const std::bad_alloc&) {
    report_out_of_memory(*this, "the memory map", LOC_MAP_MEMORY);
  }
}

void codegen::write_asm_links() {
  try {
    write_asm_files();
  } catch (const std::bad_alloc&) {
    report_out_of_memory(*this, "the assembler link files", LOC_ASM_MEMORY);
  }
}

void codegen::write_map_file() {
  const std::string path = basename + ".map";
  if (mapfile == 0) {
    // A map from an earlier run would otherwise remain beside the newer output.
    remove_output_file(path);
    return;
  }
  std::string text = ids_text("IDS_169");
  text += std::string(73, '-') + "\n";
  // Mode 3 is neither of the two named modes, so globals show their stored address and a size
  // based on their type.
  const int globals = map_var_rows(&text, gvsym, 3, 0);
  text += text_printf(ids_text("IDS_171"), globals);
  text += "\n\n\n";
  text += ids_text("IDS_173");
  text += std::string(75, '-') + "\n";
  if (fsym) {
    for (symentry* f = fsym->next(nullptr); f; f = fsym->next(f)) {
      if (f->flags & (MOD_GENFUNC | MOD_ASM)) continue;
      text += text_printf(ids_text("IDS_175"), f->name ? f->name : "");
      int sum = map_var_rows(&text, f->attached_table(SLOT_PARAMS), MAP_MODE_PARAM, 0);
      const int frame = f->attach_kind[SLOT_FRAME] == ATTACH_VALUE
                            ? static_cast<int>(f->attach_value(SLOT_FRAME))
                            : 0;
      sum += map_var_rows(&text, f->attached_table(SLOT_LOCALS), MAP_MODE_LOCAL, frame);
      text += text_printf(ids_text("IDS_171"), sum);
      text += "\n\n";
    }
  }
  write_compiler_output(*this, path, text.data(), text.size());
}

void codegen::write_asm_files() {
  if (!fsym) return;
  // The routines that are called, and their names sorted and unique without regard to case.
  std::vector<symentry*> routines;
  std::vector<std::string> names;
  for (symentry* f = fsym->next(nullptr); f; f = fsym->next(f)) {
    if (!(f->flags & MOD_ASM) || !call_list(f)) continue;
    routines.push_back(f);
    const std::string name = asm_routine_name(f);
    auto less = [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    };
    // The search gives both the duplicate check and the insertion point that keeps names sorted.
    // Foo and foo share one entry with the spelling met first, while both stay in routines and get
    // their own line in the call list.
    auto at = std::lower_bound(names.begin(), names.end(), name, less);
    if (at == names.end() || strcasecmp(at->c_str(), name.c_str()) != 0) names.insert(at, name);
  }
  if (routines.empty()) return;

  std::string def;
  if (gvsym)
    for (symentry* v = gvsym->next(nullptr); v; v = gvsym->next(v))
      def += text_printf(".equ %s = %d\n", v->name ? v->name : "",
                         static_cast<int>(v->attach_value(SLOT_ADDRESS)));
  for (const std::string& name : names) def += text_printf(".define %s 1\n", name.c_str());
  // A failed .def write ends the function here, before the .bca is written.
  if (!write_compiler_output(*this, basename + ".def", def.data(), def.size())) return;

  std::string bca;
  for (symentry* f : routines) {
    bca += text_printf("%s  ", f->name ? f->name : "");
    const binobj* list = call_list(f);
    // Each position takes four bytes; a shorter remainder at the end is ignored.
    for (int i = 0; i + 4 <= list->length(); i += 4) {
      const unsigned char* p = list->data() + i;
      // Low byte first: 34 12 00 00 is printed as 1234. The cast on p[3] keeps its top bit from
      // being shifted into the sign of an int.
      const uint32_t pos = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
      bca += text_printf(i == 0 ? "%x" : ", %x", pos);
    }
    bca += "\n";
  }
  write_compiler_output(*this, basename + ".bca", bca.data(), bca.size());
}
