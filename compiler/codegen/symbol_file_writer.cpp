// The symbol file (.tcsym) for the environment's debugger: the line table left by the link
// step, the source file names, and one scope per function (after the global scope) with
// the addresses of its variables. Written at the end of every compilation without errors;
// after errors the buffer is still filled (without the line table) but no file is written.
// The reader is shared/symbol_file.hpp.

#include "codegen.hpp"

#include "catalogue.hpp"
#include "link_messages.hpp"
#include "output_channels.hpp"
#include "symbol_file.hpp"

namespace {

constexpr int LOC_SYMFILE_MEMORY = 6500;

// Address modes of the variable records.
constexpr int SYM_MODE_LOCAL = 1;   // frame size minus the stored offset
constexpr int SYM_MODE_PARAM = 2;   // offset as stored
constexpr int SYM_MODE_GLOBAL = 3;  // address as stored

// A record under construction: the length field is written when it ends.
class chunk {
 public:
  chunk(binobj& buf, uint16_t tag, bool& ok) : buf_(buf), mark_(buf.length()), ok_(ok) {
    ok_ &= buf_.put32(0);
    ok_ &= buf_.put16(tag);
  }
  ~chunk() {
    if (!ok_) return;
    const uint32_t len = static_cast<uint32_t>(buf_.length() - mark_ - 4);
    unsigned char* p = buf_.data() + mark_;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(len >> (8 * i));
  }
  chunk(const chunk&) = delete;
  chunk& operator=(const chunk&) = delete;

 private:
  binobj& buf_;
  int mark_;
  bool& ok_;
};

// Whether the symbol file's buffer took every byte.
bool g_symfile_ok = true;

}  // namespace

void codegen::sym_var(symentry* entry, int mode, int frame_size) {
  bool& ok = g_symfile_ok;
  chunk record(symfile, SYM_VAR, ok);
  const int32_t stored = static_cast<int32_t>(entry->attach_value(SLOT_ADDRESS));
  // A flash variable has no place in the frame: like a global one it keeps the label number
  // of its data block (frame size minus a label number would be no address at all).
  const bool in_frame = mode == SYM_MODE_LOCAL && !(entry->flags & MOD_FLASH);
  const int32_t address = in_frame ? frame_size - stored : stored;
  ok &= symfile.put16(entry->type);
  ok &= symfile.put32(entry->flags);
  ok &= symfile.put32(static_cast<uint32_t>(address));
  if (entry->flags & MOD_ARRAY) {
    ok &= symfile.put8(entry->ndims);
    for (int i = 0; i < entry->ndims && i < symentry_max_dims; ++i)
      ok &= symfile.put16(entry->dims[i]);
  }
  ok &= symfile.put_string(entry->name ? entry->name : "");
}

void codegen::sym_var_list(symtable* table, int mode, int frame_size) {
  if (!table) return;
  for (symentry* e = table->next(nullptr); e; e = table->next(e)) sym_var(e, mode, frame_size);
}

void codegen::sym_global_scope() {
  bool& ok = g_symfile_ok;
  chunk record(symfile, SYM_SCOPE, ok);
  ok &= symfile.put16(0);
  ok &= symfile.put16(0);
  ok &= symfile.put8(0);
  ok &= symfile.put_string("$GLOBAL$");
  sym_var_list(gvsym, SYM_MODE_GLOBAL, 0);
}

void codegen::sym_func_scope(symentry* function) {
  bool& ok = g_symfile_ok;
  chunk record(symfile, SYM_SCOPE, ok);
  ok &= symfile.put16(static_cast<uint16_t>(function->first_line));
  ok &= symfile.put16(static_cast<uint16_t>(function->last_line));
  ok &= symfile.put8(static_cast<uint8_t>(function->file_index));
  ok &= symfile.put_string(function->name ? function->name : "");
  log_print("debug lines func:%s min:%d max:%d  fileindex:%d", function->name ? function->name : "",
            function->first_line, function->last_line, function->file_index);
  // An assembler routine's slot 3 holds its call list, not a frame size.
  const int frame = function->attach_kind[SLOT_FRAME] == ATTACH_VALUE
                        ? static_cast<int>(function->attach_value(SLOT_FRAME))
                        : 0;
  sym_var_list(function->attached_table(SLOT_PARAMS), SYM_MODE_PARAM, 0);
  sym_var_list(function->attached_table(SLOT_LOCALS), SYM_MODE_LOCAL, frame);
}

void codegen::write_symbols() {
  g_symfile_ok = true;
  if (errors != 0) symfile.clear();
  {
    chunk files(symfile, SYM_FILES, g_symfile_ok);
    for (int i = 0; i < filenames.count; ++i)
      g_symfile_ok &= symfile.put_string(filenames.items[i]);
  }
  {
    chunk scopes(symfile, SYM_SCOPES, g_symfile_ok);
    sym_global_scope();
    if (fsym)
      for (symentry* f = fsym->next(nullptr); f; f = fsym->next(f)) sym_func_scope(f);
  }
  if (basename.empty()) return;
  // After "compilation aborted" there is no program for a symbol file to describe: the file of
  // the last program built stays as it is.
  if (errors != 0) return;
  if (!g_symfile_ok) {
    report_out_of_memory(*this, "the symbol file", LOC_SYMFILE_MEMORY);
    return;
  }
  const std::string path = basename + ".tcsym";
  if (write_compiler_output(*this, path, symfile.data(), static_cast<size_t>(symfile.length())))
    con_print(ids_text("IDS_162"), symfile.length());
}
