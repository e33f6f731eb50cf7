// The writers at the end of a compilation: counts and statistics, the .bc image, the symbol
// file, the memory map and the assembler link files, in English and German, and what
// happens when a file cannot be created or written.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <cstring>

#include "catalogue.hpp"
#include "codegen_fixture.hpp"
#include "image_probe.hpp"
#include "symbol_file.hpp"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<uint8_t>;

// Compares the files and console lines left by the writers with expected content built
// independently here. The helpers from put16 to var_record assemble expected records, add_var
// fills symbol tables, and the writers fixture gives each test its own directory and base name. A
// test usually calls build, which links a small program and clears the output, then calls a writer
// and reads the result back. The debug option has to be set before build, because linking produces
// the line table.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
bytes read_bytes(const fs::path& p) {
  const std::string s = read_text(p);
  return bytes(s.begin(), s.end());
}

void put16(bytes& b, unsigned v) {
  b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
}
void put32(bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put_str(bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
// The length covers the tag and the payload but not its own 4 bytes, so an empty payload gives
// length 2 and a record of 6 bytes.
bytes record(uint16_t tag, const bytes& payload) {
  bytes b;
  put32(b, static_cast<uint32_t>(payload.size() + 2));
  put16(b, tag);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
// For grid with two dimensions the payload has 2 + 4 + 4 bytes of type, flags and address, 1 for
// the count, 4 for the dimensions and 5 for the name with its zero: 20 in all, so the length field
// holds 22.
bytes var_record(uint16_t type, uint32_t flags, uint32_t address, const std::string& name,
                 const std::vector<uint16_t>& dims = {}) {
  bytes p;
  put16(p, type);
  put32(p, flags);
  put32(p, address);
  if (flags & MOD_ARRAY) {
    p.push_back(static_cast<uint8_t>(dims.size()));
    for (uint16_t d : dims) put16(p, d);
  }
  put_str(p, name);
  return record(SYM_VAR, p);
}

// Sets no size, so the sizes in the map must follow from type, flags and dimensions. The addresses
// given to locals are running totals in the frame, not yet offsets from the stack pointer.
symentry* add_var(symtable* t, const char* name, uint16_t type, uint32_t flags, int address,
                  std::vector<uint16_t> dims = {}) {
  symentry* e = t->add(name, type, flags);
  e->set_attach_value(SLOT_ADDRESS, address);
  e->ndims = static_cast<uint16_t>(dims.size());
  for (size_t i = 0; i < dims.size(); ++i) e->dims[i] = dims[i];
  return e;
}

class writers : public codegen_fixture {
 protected:
  void SetUp() override {
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test contains a slash, which would add a directory level.
    // Process id and test name together keep parallel runs apart.
    for (char& c : test)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("tarn_writers_" + std::to_string(getpid()) + "_" + test);
    fs::remove_all(dir);
    fs::create_directories(dir);
    cg.basename = (dir / "prog").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Globals, a function with a parameter and locals, a library function, an assembler
  // routine called twice; the image linked.
  void build(int chip) {
    cg.filenames.add("main.tc", 1);
    cg.filenames.add("lib/io.tc", 1);
    add_var(cg.gvsym, "counter", TYP_INT, MOD_GLOBALVAR, 2);
    add_var(cg.gvsym, "grid", TYP_INT, MOD_GLOBALVAR | MOD_ARRAY, 22, {2, 5});
    add_var(cg.gvsym, "text", TYP_CHAR, MOD_GLOBALVAR | MOD_PTR, 24);
    add_var(cg.gvsym, "table", TYP_BYTE, MOD_GLOBALVAR | MOD_FLASH | MOD_ARRAY, 0, {4});
    const int main_label = begin_program(cg, chip, 0x100);
    symentry* main_fn = cg.fsym->find("main");
    main_fn->first_line = 3;
    main_fn->last_line = 9;
    main_fn->file_index = 0;
    // With a frame of 10, x at address 2 is written at offset 10 - 2 = 8 and buf at address 8 at
    // offset 2; the parameter a keeps its 14.
    main_fn->set_attach_value(SLOT_FRAME, 10);
    auto* params = new symtable();
    main_fn->set_attach_table(SLOT_PARAMS, params);
    add_var(params, "a", TYP_LONG, MOD_PARAM, 14);
    auto* locals = new symtable();
    main_fn->set_attach_table(SLOT_LOCALS, locals);
    add_var(locals, "x", TYP_INT, MOD_LOCALVAR, 2);
    add_var(locals, "buf", TYP_CHAR, MOD_LOCALVAR | MOD_ARRAY, 8, {6});
    symentry* lib = cg.fsym->add("putc", TYP_VOID, MOD_GENFUNC);
    lib->set_attach_value(SLOT_CODE, 20);
    symentry* blink = cg.fsym->add("blink", TYP_VOID, MOD_ASM);
    char* asm_name = static_cast<char*>(std::malloc(10));
    // The quotes are part of the stored name and do not appear in the .define line. Seven
    // characters and the end zero fit the 10 bytes.
    std::strcpy(asm_name, "\"Blink\"");
    blink->set_attach_block(SLOT_CODE, asm_name);
    // AsmCall takes the position of blink in the function table, so the count must be read right
    // after blink is added, with no other entry in between.
    const uint32_t blink_index = static_cast<uint32_t>(cg.fsym->count() - 1);
    cg.place_label(main_label);
    cg.gen_op32(AsmCall, blink_index);
    cg.gen_op32(AsmCall, blink_index);
    cg.gen_op(Ret);
    cg.global_size = 24;
    cg.link();
    ASSERT_NE(cg.linked, nullptr) << h.out;
    h.clear_output();
  }
  fs::path file(const char* ext) const { return dir / (std::string("prog") + ext); }

  fs::path dir;
};

TEST_F(writers, counts_statistics_and_image) {
  build(1);
  cg.warnings = 1;
  cg.write_bytecode();
  EXPECT_EQ(h.output_lines(),
            (lines{"one warning generated", "24 bytes (2.6%) global Variables",
                   "Generating Bytecode - " + std::to_string(cg.linked->length()) + " bytes.."}));
  EXPECT_EQ(read_bytes(file(".bc")),
            bytes(cg.linked->data(), cg.linked->data() + cg.linked->length()));
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(writers, errors_stop_the_image_and_keep_an_old_map) {
  // No program is built here: with errors counted, write_bytecode must leave the files alone, so
  // even the old map survives.
  std::ofstream(file(".map")) << "old";
  cg.errors = 2;
  cg.warnings = 3;
  cg.write_bytecode();
  EXPECT_EQ(h.output_lines(), (lines{"3 warnings generated", "2 Errors - compilation aborted."}));
  EXPECT_FALSE(fs::exists(file(".bc")));
  EXPECT_EQ(read_text(file(".map")), "old");
  h.clear_output();
  cg.errors = 1;
  cg.warnings = 0;
  cg.write_bytecode();
  EXPECT_EQ(h.output_lines(), (lines{"one Error - compilation aborted."}));
}

TEST_F(writers, statistics_per_chip) {
  struct row {
    int chip;
    int local_bytes;
    lines expected;
  } rows[] = {
      {1, 0, {"0 bytes (0.0%) global Variables"}},
      {2, 2000, {"0 bytes (4kb:0.0% - 64kb:0.0%) global Variables"}},
      {2,
       3000,
       {"0 bytes (4kb:0.0% - 64kb:0.0%) global Variables",
        "3000 bytes (4kb:120.3% - 64kb:4.7%) local Variables"}},
      {4, 60000, {"0 bytes (0.0%) global Variables", "60000 bytes (101.0%) local Variables"}},
  };
  for (const row& r : rows) {
    // A fresh harness for each row keeps tables and output from adding up. On chip 2, 2000 bytes
    // of locals print no line, while 3000 exceed the small memory at 120.3% and do.
    codegen_harness local;
    local.cg.chip = r.chip;
    symentry* f = local.cg.fsym->add("f", TYP_VOID, 0);
    auto* t = new symtable();
    f->set_attach_table(SLOT_LOCALS, t);
    if (r.local_bytes)
      add_var(t, "big", TYP_CHAR, MOD_LOCALVAR | MOD_ARRAY, 0,
              {static_cast<uint16_t>(r.local_bytes)});
    local.cg.print_statistics();
    EXPECT_EQ(local.output_lines(), r.expected) << r.chip << " " << r.local_bytes;
  }
}

bytes expected_symbol_file(const codegen& cg, bool with_lines) {
  bytes out;
  if (with_lines) out = record(SYM_LINES, {});
  bytes files;
  put_str(files, "main.tc");
  put_str(files, "lib/io.tc");
  out = bytes(out);
  bytes f = record(SYM_FILES, files);
  out.insert(out.end(), f.begin(), f.end());
  bytes scopes;
  // Appends one finished scope record to scopes, so the order of the calls is the order in the
  // file: globals, then functions as they were added.
  auto scope = [&](uint16_t first, uint16_t last, uint8_t file, const std::string& name,
                   const bytes& vars) {
    bytes p;
    put16(p, first);
    put16(p, last);
    p.push_back(file);
    put_str(p, name);
    p.insert(p.end(), vars.begin(), vars.end());
    const bytes r = record(SYM_SCOPE, p);
    scopes.insert(scopes.end(), r.begin(), r.end());
  };
  bytes globals;
  for (const bytes& v :
       {var_record(TYP_INT, MOD_GLOBALVAR, 2, "counter"),
        var_record(TYP_INT, MOD_GLOBALVAR | MOD_ARRAY, 22, "grid", {2, 5}),
        var_record(TYP_CHAR, MOD_GLOBALVAR | MOD_PTR, 24, "text"),
        var_record(TYP_BYTE, MOD_GLOBALVAR | MOD_FLASH | MOD_ARRAY, 0, "table", {4})})
    globals.insert(globals.end(), v.begin(), v.end());
  scope(0, 0, 0, "$GLOBAL$", globals);
  bytes main_vars;
  for (const bytes& v :
       {var_record(TYP_LONG, MOD_PARAM, 14, "a"), var_record(TYP_INT, MOD_LOCALVAR, 8, "x"),
        var_record(TYP_CHAR, MOD_LOCALVAR | MOD_ARRAY, 2, "buf", {6})})
    main_vars.insert(main_vars.end(), v.begin(), v.end());
  scope(3, 9, 0, "main", main_vars);
  scope(0, 0, 0, "putc", {});
  scope(0, 0, 0, "blink", {});
  (void)cg;
  // The scope records are the payload of one outer record, so its length can be computed only when
  // all of them are in place.
  const bytes s = record(SYM_SCOPES, scopes);
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

TEST_F(writers, symbol_file_byte_for_byte) {
  build(2);
  cg.write_symbols();
  const bytes written = read_bytes(file(".tcsym"));
  EXPECT_EQ(written, expected_symbol_file(cg, false));
  EXPECT_EQ(h.output_lines(),
            lines{"Writing Symbols - " + std::to_string(written.size()) + " bytes.."});
  symbol_file sf;
  ASSERT_TRUE(load_symbol_file(file(".tcsym").string(), sf));
  EXPECT_FALSE(sf.has_lines);
  EXPECT_EQ(sf.files, (std::vector<std::string>{"main.tc", "lib/io.tc"}));
  ASSERT_EQ(sf.scopes.size(), 4u);
  EXPECT_EQ(sf.scopes[1].vars[1].address, 8u);
  EXPECT_EQ(sf.scopes[0].vars[1].dims, (std::vector<uint16_t>{2, 5}));
}

// After "compilation aborted" no symbol file is written: the one of the last program built
// stays as it was.
TEST_F(writers, no_symbol_file_after_errors) {
  cg.debug = 1;
  build(2);
  // Makes sure there is something to write, so that the untouched file below can be put down to
  // the error count.
  ASSERT_GT(cg.symfile.length(), 0);  // the link step left its line table
  std::ofstream(file(".tcsym")) << "last program";
  cg.errors = 1;
  cg.write_symbols();
  EXPECT_EQ(read_text(file(".tcsym")), "last program");
  EXPECT_EQ(h.out.find("Writing Symbols"), std::string::npos) << h.out;
  EXPECT_EQ(cg.errors, 1);
}

TEST_F(writers, symbol_file_of_debug_code_starts_with_the_line_table) {
  cg.debug = 1;
  build(3);
  cg.write_symbols();
  symbol_file sf;
  ASSERT_TRUE(load_symbol_file(file(".tcsym").string(), sf));
  EXPECT_TRUE(sf.has_lines);
  const bytes written = read_bytes(file(".tcsym"));
  EXPECT_EQ(written[4], SYM_LINES);
  // The tag takes 2 bytes and a line entry 6. Only the low two length bytes are read, enough while
  // the table stays below 64 KB.
  const uint32_t len = written[0] | written[1] << 8;
  EXPECT_EQ(len, 2 + 6 * sf.lines.size());
}

std::string map_row(const char* name, int size, int position) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%-40s  %-6d    %-6d\n", name, size, position);
  return buf;
}

std::string expected_map(int chip) {
  // Texts come from the catalogue in the current language, so set_message_language has to be
  // called first.
  std::string m = ids_text("IDS_169");
  m += std::string(73, '-') + "\n";
  // The flash array table is absent because it takes no global memory; the total is 2 + 20 + 2 =
  // 24, with the pointer text counted as 2 bytes.
  m += map_row("counter", 2, 2) + map_row("grid", 20, 22) + map_row("text", 2, 24);
  char buf[128];
  std::snprintf(buf, sizeof buf, ids_text("IDS_171"), 24);
  m += buf;
  m += "\n\n\n";
  m += ids_text("IDS_173");
  m += std::string(75, '-') + "\n";
  std::snprintf(buf, sizeof buf, ids_text("IDS_175"), "main");
  m += buf;
  // Parameters come first, then a line of dashes and the locals. The total takes in both: 4 + 2 +
  // 6 = 12.
  m += map_row("a", 4, 14) + "--\n" + map_row("x", 2, 8) + map_row("buf", 6, 2);
  std::snprintf(buf, sizeof buf, ids_text("IDS_171"), 12);
  m += buf;
  m += "\n\n";
  (void)chip;
  return m;
}

class map_files : public writers, public testing::WithParamInterface<int> {};

TEST_P(map_files, map_def_and_bca_byte_for_byte) {
  h.set_message_language(GetParam());
  cg.mapfile = 1;
  build(2);
  cg.write_bytecode();
  EXPECT_EQ(cg.errors, 0) << h.out;
  EXPECT_EQ(read_text(file(".map")), expected_map(2));
  EXPECT_EQ(read_text(file(".def")),
            ".equ counter = 2\n.equ grid = 22\n.equ text = 24\n.equ table = 0\n.define Blink 1\n");
  // Each of the two calls has a 4-byte position in the list, low byte first, so the second starts
  // at q[4]. The .bca line prints them in hexadecimal.
  const binobj* calls = cg.fsym->find("blink")->attach_binobj(SLOT_ASM_CALLS);
  const unsigned char* q = calls->data();
  char line[64];
  std::snprintf(line, sizeof line, "blink  %x, %x\n", q[0] | q[1] << 8, q[4] | q[5] << 8);
  EXPECT_EQ(read_text(file(".bca")), line);
  // Expected and written text share the catalogue, so a language that was never switched would
  // pass above; the fixed German heading catches that.
  if (GetParam() == LANG_GERMAN) {
    EXPECT_EQ(read_text(file(".map")).rfind("Globale Variablen", 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(languages, map_files, testing::Values(LANG_ENGLISH, LANG_GERMAN));

TEST_F(writers, without_map_option_an_old_map_is_deleted) {
  build(1);
  std::ofstream(file(".map")) << "old";
  cg.mapfile = 0;
  cg.write_bytecode();
  EXPECT_FALSE(fs::exists(file(".map")));
}

TEST_F(writers, chip_4_parameters_count_four_bytes) {
  codegen_harness local;
  local.cg.chip = 4;
  auto* t = new symtable();
  add_var(t, "c", TYP_CHAR, MOD_PARAM, 4);
  add_var(t, "v", TYP_CHAR, MOD_PARAM, 8);
  std::string text;
  // Each char takes a whole 4-byte slot, which gives sizes of 4 and a returned total of 8.
  EXPECT_EQ(local.cg.map_var_rows(&text, t, 2, 0), 8);
  EXPECT_EQ(text, map_row("c", 4, 4) + map_row("v", 4, 8));
  // The table is attached to no entry, so the test frees it itself.
  delete t;
}

TEST_F(writers, asm_names_equal_but_for_case_give_one_define) {
  build(2);
  symentry* other = cg.fsym->add("blink2", TYP_VOID, MOD_ASM);
  char* name = static_cast<char*>(std::malloc(10));
  // BLINK differs from Blink just in case, so it adds no second .define; its call position still
  // needs its own .bca line.
  std::strcpy(name, "\"BLINK\"");
  other->set_attach_block(SLOT_CODE, name);
  auto* list = new binobj();
  list->put32(0x60);
  other->set_attach_binobj(SLOT_ASM_CALLS, list);
  symentry* never = cg.fsym->add("never", TYP_VOID, MOD_ASM);  // declared, never called
  (void)never;
  cg.write_asm_links();
  const std::string def = read_text(file(".def"));
  EXPECT_NE(def.find(".define Blink 1\n"), std::string::npos);
  EXPECT_EQ(def.find("BLINK"), std::string::npos);
  EXPECT_NE(read_text(file(".bca")).find("blink2  60\n"), std::string::npos);
}

TEST_F(writers, no_assembler_calls_no_assembler_files) {
  cg.fsym->add("never", TYP_VOID, MOD_ASM);
  cg.write_asm_links();
  EXPECT_FALSE(fs::exists(file(".def")));
  EXPECT_FALSE(fs::exists(file(".bca")));
}

TEST_F(writers, a_file_that_cannot_be_created_counts_an_error) {
  build(1);
  cg.basename = (dir / "missing" / "prog").string();
  cg.write_bytecode();
  EXPECT_EQ(cg.errors, 2);  // .bc and .def (then no .bca)
  const lines out = h.output_lines();
  EXPECT_NE(std::find(out.begin(), out.end(), "Error - Cannot open file " + cg.basename + ".bc"),
            out.end())
      << h.out;
  // The symbol file of a run without errors.
  cg.errors = 0;
  // The count was cleared first because write_symbols writes nothing while errors are present.
  cg.write_symbols();
  EXPECT_EQ(cg.errors, 1);
  const lines all = h.output_lines();
  EXPECT_NE(std::find(all.begin(), all.end(), "Error - Cannot open file " + cg.basename + ".tcsym"),
            all.end())
      << h.out;
}

// A write cut short by the file-size limit leaves the old file whole and no temporary.
TEST_F(writers, a_short_write_leaves_no_truncated_file) {
  build(1);
  std::ofstream(file(".bc")) << "previous image";
  struct rlimit old_limit {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Passing the limit raises SIGXFSZ, which by default ends the process; when it is ignored, the
  // write fails with an error that the writer can report.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Just the soft limit is lowered, so it can be raised again. 40 bytes cut off the image and the
  // .def text, but the single .bca line fits.
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  cg.write_bytecode();
  // Limit and handler are restored before the checks, since both hold for the whole process.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(cg.errors, 2);  // the image and the longer of the assembler files
  EXPECT_NE(h.out.find("Error - Could not write file " + file(".bc").string()), std::string::npos)
      << h.out;
  EXPECT_NE(h.out.find("Error - Could not write file " + file(".def").string()), std::string::npos)
      << h.out;
  EXPECT_FALSE(fs::exists(file(".def")));
  EXPECT_EQ(read_text(file(".bc")), "previous image");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(writers, empty_base_name_writes_nothing) {
  build(1);
  // Cleared after build, so the program is linked and ready; the missing base name alone keeps
  // both writers from printing or creating anything.
  cg.basename.clear();
  cg.write_bytecode();
  cg.write_symbols();
  EXPECT_TRUE(h.out.empty());
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
