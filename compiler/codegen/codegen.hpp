#pragma once
// codegen: the one code-generator object of a compilation. Both parsers call its members
// directly from their grammar actions (there is no syntax tree); each member records a
// declaration, emits intermediate code, or both. One instance exists, g_codegen.
//
// The member functions are grouped by area; each group's bodies live in the files named
// in its heading comment.

#include <antlr/Token.hpp>
#include <antlr/TokenRefCount.hpp>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "binobj.hpp"
#include "chips.hpp"
#include "sbin.hpp"
#include "stbin.hpp"
#include "strbin.hpp"
#include "symtable.hpp"

#include "opcodes.hpp"
#include "types.hpp"
#include "valdesc.hpp"

// Report kinds of the diagnostics.
inline constexpr int REPORT_SEMANTIC = 0;
inline constexpr int REPORT_SYNTAX = 1;
inline constexpr int REPORT_WARNING = 2;
inline constexpr int REPORT_INTERNAL = 3;

// Modes of codegen::load_var.
inline constexpr int LOAD_PLAIN = 0;
inline constexpr int LOAD_PRE_INC = 0x1000;
inline constexpr int LOAD_PRE_DEC = 0x2000;
inline constexpr int LOAD_POST_INC = 0x4000;
inline constexpr int LOAD_POST_DEC = 0x8000;
inline constexpr int LOAD_ADDRESS = 0x40000;

// Deepest nesting of calls in progress that records expected parameters (depths 1 to 19).
inline constexpr int MAX_CALL_DEPTH = 20;
// Slots of the thread directive.
inline constexpr int THREAD_SLOTS = 14;

class codegen {
 public:
  codegen();
  virtual ~codegen();
  codegen(const codegen&) = delete;
  codegen& operator=(const codegen&) = delete;

  // ===== Data members ====================================================================
  std::string basename;  // output base name: the source path less its extension ("" = no output)
  std::string srcname;   // current source file, first field of every located diagnostic
  int errors = 0;        // every diagnostic except a warning adds 1
  int warnings = 0;
  int emit = 0;                        // 1 while code is produced (pass 2 outside a call's dry run)
  int file_index = 0;                  // index of the current source file in `filenames`
  bool marker_seen = false;            // a line marker was read in this pass
  int line = 0;                        // current source line as the lexer counts it (0-based)
  int line_records = 1;                // 1 = the emitters may insert Line records
  uint16_t cur_type = TYP_INT;         // TYP_ code of the declaration in progress
  uint32_t cur_mods = 0;               // MOD_ flags of the declaration in progress
  int next_label = 1;                  // next label number; never reset
  int opc_number = 0;                  // number given by set_opc
  int ret_seen = 0;                    // whether the last statement was a return
  char* asm_name = nullptr;            // routine name given by set_asm
  symtable* fsym = nullptr;            // functions
  symtable* gvsym = nullptr;           // global variables and static locals
  symentry* act_funworksym = nullptr;  // function being compiled; null outside functions
  int options = 0;                     // compile options word (OPT_ masks)
  int trace = 1;                       // bit 0: constants are logged
  int debug = 0;                       // 1 = debug code (Line records, line table, header flag)
  int mapfile = 0;                     // 1 = write the memory map
  int stat = 0;                        // set by -stat; nothing reads it
  int language = LANG_TARNC;           // 1 TarnC, 2 TarnBasic
  int chip = KALDO;              // THardwareType of the target model; chip_facts() has its facts
  int32_t iplen = 0;             // flash address of the image's byte 0
  uint16_t ipcs = 0;             // interpreter id of the 32-bit model's module
  int addr_base = 0;             // base added to every code address (the model's code base)
  binobj* out = nullptr;         // buffer the emitters append to: &code or a side buffer
  binobj code;                   // intermediate code of pass 2
  binobj code2;                  // second code buffer of the link step
  binobj* linked = nullptr;      // finished image (&code or &code2); null while none exists
  binobj symfile;                // symbol file under construction
  binobj data;                   // data area (StorageLabel records with their data blocks)
  binobj initdata;               // code that initialises global variables
  symtable* dbgsym = nullptr;    // debug symbols
  strbin filenames;              // de-duplicated source file names; the index is the file index
  sbin lbreak;                   // break / Exit target labels
  sbin lcont;                    // continue target labels
  int global_size = 0;           // bytes of global and static variables
  int local_size = 0;            // local frame bytes of the current function
  int param_size = 0;            // parameter bytes of the current function
  int elem_size = 0;             // element size, then total size, of the variable being declared
  int recalc_addr = 0;           // running byte total of the address layout between the passes
  symentry* decl_sym = nullptr;  // variable being declared
  int init_count = 0;            // initialiser state
  int elem_count = 0;
  int init_len = 0;
  int stack_depth = 0;      // VM stack entries the emitted code leaves (from the opcode table)
  int gsp_func_offset = 0;  // bytes pushed for calls in progress
  int nested_calls = 0;     // depth of calls in progress
  symentry* expected_param[MAX_CALL_DEPTH] = {};  // next expected parameter per call depth
  // Work tables of the unused-code analysis, live only during the link step.
  struct label_state {
    uint8_t state = 0;
    int position = 0;
  };
  std::vector<label_state> label_info;
  std::vector<int> work_list;
  int work_count = 0;
  int max_dim = 65535;               // largest allowed array dimension
  int thread_v2[THREAD_SLOTS] = {};  // third values of the thread directive
  int thread_v1[THREAD_SLOTS] = {};  // second values of the thread directive

  // Last Line record emitted (file index, line); (-1, -1) until the first one.
  int last_line_file = -1;
  int last_line_nr = -1;

  // ===== Object, passes, labels, allocation (codegen.cpp) ===============================
  void begin_pass(int pass);
  void set_emit(int mode);
  int new_label();
  // True when label is a valid number (1 .. next_label-1); otherwise an internal error.
  bool check_label(int label);
  // Heap block of size bytes rounded to granule (see codegen.cpp); the caller frees it
  // with std::free. Null (after IDS_141 for a failed allocation) when none is made.
  char* alloc(int size, int granule);
  // The byte count alloc asks for: 0 for no block, size for granule 0, else size rounded
  // up to the granule (a size below 2 becomes one granule).
  static std::int64_t alloc_size(int size, int granule);
  // Copy of text (with its zero byte) allocated through alloc with granule 64 and kept
  // by this object until it is destroyed; used for constant texts that travel in valdescs.
  char* keep_text(const char* text);
  // The same for bytes that may hold zero bytes (a decoded string constant).
  char* keep_text(const std::string& bytes);
  const chip_info& chip_facts() const { return chip_info_of(chip); }
  bool is_big_endian() const { return chip_facts().big_endian; }

  // ===== Line markers and source files (compiler/line_markers.cpp) ======================
  void set_base_name(const char* path);
  void set_source_file(antlr::RefToken file);
  void set_source_name(const char* text);
  // The start of a pass: until a line marker says otherwise, the input file itself is the
  // source that messages name (and, with in_table, the one the line records refer to).
  void begin_input(const char* file_name, bool in_table);
  void set_line(int n);
  void set_line_from_token(antlr::RefToken tok);
  const char* source_name() const { return srcname.c_str(); }

  // ===== Instruction set and emitters (emitters.cpp) ====================================
  void gen_op(uint8_t op);
  void gen_op8(uint8_t op, int value8);
  void gen_op16(uint8_t op, int value16);
  void gen_op32(uint8_t op, uint32_t value32);
  void gen_op32_16(uint8_t op, uint32_t value32, int value16);
  void gen_store_local16(int offset);
  void gen_line(uint8_t op);
  uint16_t target_order16(uint16_t value) const;
  uint32_t target_order32(uint32_t value) const;

  // ===== Value descriptors and literal constants (literals.cpp) =========================
  valdesc getval(int kind, const char* text, antlr::RefToken tok);
  valdesc getval_token(int kind, antlr::RefToken tok);
  valdesc predefined_value(int which, antlr::RefToken tok);
  static char escape_char(char c);
  // Text with C's escapes decoded: the letters of escape_char, \ooo (one to three octal
  // digits) and \xh... (hexadecimal digits), each giving one byte. An escape that gives no
  // byte (\8, \9, \x without a digit, a value past 255) stays as written; the first such
  // escape is put into bad.
  static std::string decode_escapes(const std::string& text, std::string& bad);
  // An integer constant as a decimal number; a number that fits no type as it was written.
  static std::string constant_text(const valdesc& v);
  // IDS_315 at a constant that fits no type, naming it as written.
  void report_overflow(const valdesc& v);
  // Cuts text at the first U/u or L/l and records them in flags (bit 0 U, bit 1 L).
  static void strip_suffixes(std::string& text, uint32_t& flags);

  // ===== Type sizes and type classes (type_sizes.cpp) ===================================
  int type_size(uint16_t type, uint32_t flags);
  static int type_class(uint16_t type);
  static int value_class(valdesc value) { return type_class(value.type); }
  void normalize_type();

  // ===== Type conversions (conversions.cpp) =============================================
  void load_const(valdesc* value);
  void load_const_as(valdesc* value, uint16_t type);
  static int const_type(const valdesc* value);
  void gen_load_word(int value);
  static int type_rank(int type);
  static uint16_t wider_type(uint16_t a, uint16_t b);
  // The type C gives a numeric constant with a 16-bit int: int, word (unsigned int), long,
  // dword (unsigned long) or float, from its value, its suffixes and whether it was written
  // in decimal.
  static int c_const_type(const valdesc* value);
  // C's usual arithmetic conversions with a 16-bit int: the common type of two run-time
  // types (char and byte promote to int; the unsigned type wins at equal width). Types
  // without arithmetic fall back to wider_type.
  static uint16_t usual_type(uint16_t a, uint16_t b);
  static void convert_const(valdesc* value, int from, int to);
  static int balance_consts(valdesc* left, valdesc* right);
  static bool is_unsigned(int type);
  int gen_convert(int from, int to, int entry);
  bool cut_to_8_bits(int from, int to);
  // After ++ or -- on a variable of type and element size: the value as the type reads it.
  void sign_extend_stepped_char(int type, int size);

  // ===== Operators and constant folding (operators.cpp) =================================
  valdesc binop_c(valdesc* left, valdesc* right, antlr::RefToken op);
  valdesc binop_basic(valdesc* left, valdesc* right, antlr::RefToken op);
  void push_unop(stbin& ops, antlr::RefToken op);
  valdesc unop_c(stbin& ops, valdesc* operand);
  valdesc unop_basic(stbin& ops, valdesc* operand);
  void type_error(int op, int type, int line, int column);
  const char* op_text(int op) const;
  bool reject_float(int common_type, int op, valdesc* result, const antlr::RefToken& tok);
  bool reject_float_unary(int op, valdesc* operand, int line, int column);
  void swap_operands_c(int common_type, int op);
  void swap_operands_basic(int common_type, int op);
  static int operand_class(int type);
  void gen_compare(int operand_cls, valdesc* result, int row);

  // ===== Diagnostics (compiler/diagnostics.cpp) =========================================
  void report(int kind, const char* text, int line, int column);
  void report_val(int kind, const char* text, const valdesc& value);
  void report_tok(int kind, const char* text, antlr::RefToken tok);
  void report_str_val(int kind, const std::string& text, const valdesc& value);
  void report_str_tok(int kind, const std::string& text, antlr::RefToken tok);
  void report_vf(int kind, int line, int column, const char* format, va_list args);
  void report_printf(int kind, const valdesc& value, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  void report_fmt(int kind, const char* format, const char* argument, int line, int column);
  void report_fmt_val(int kind, const char* format, const char* argument, const valdesc& value);
  void report_fmt_tok(int kind, const char* format, const char* argument, antlr::RefToken tok);
  void internal_error(const char* message, const char* unit, int location);
  void internal_error_bare(const char* unit, int location);

  // ===== Directives (compiler/directives.cpp) ===========================================
  void pragma(antlr::RefToken name, antlr::RefToken value);
  void thread_setup(valdesc* number, valdesc* first, valdesc* second);

  // ===== Declarations, calls and variable access ========================================
  // (functions.cpp, scopes.cpp, variables.cpp, address_layout.cpp, calls.cpp,
  // variable_access.cpp, assignment.cpp)
  // functions, parameters and prototypes
  void begin_function(antlr::RefToken name);
  void end_function(antlr::RefToken close);
  void end_prototype();
  // The parse of a source file ended early at a syntax error (the next file starts): a
  // function left open there does not take in what the next file declares.
  void abandon_function();
  void set_return_type();
  void add_parameter(antlr::RefToken name);
  void add_ellipsis(antlr::RefToken tok);
  void set_opc(valdesc value);
  void set_asm(valdesc value);
  bool is_function(antlr::RefToken name);
  bool is_type_name(antlr::RefToken name);
  symtable* get_acttbl(int index);
  symtable* add_symtable(int index);
  // Position of a function's entry in fsym: the AsmCall operand of the intermediate code
  // (an index travels through the 32-bit operand where a pointer could not); the link
  // step finds the routine again with fsym->nth(index).
  int function_index(const symentry* function) const;
  // calls and arguments (position: receives the end of the code buffer; unused)
  void begin_call(antlr::RefToken name, valdesc* call, int* position = nullptr);
  void next_argument(valdesc* call);
  void pass_argument(valdesc* argument, valdesc* call);
  void end_call(valdesc* call, int position = 0);
  void convert_argument(const char* function_name, int number, valdesc argument, int param_type);
  // scopes and goto labels
  void open_scope();
  void close_scope();
  void define_label(antlr::RefToken name);
  void goto_label(antlr::RefToken name);
  // variable declarations, arrays and initial data
  void reset_decl(int mods);
  void set_type(uint16_t type);
  void add_modifier(uint32_t mod);
  void declare_var(antlr::RefToken name);
  void add_dimension(antlr::RefToken name, valdesc value);
  void add_initializer(antlr::RefToken name, valdesc value);
  void end_declarator(antlr::RefToken name);
  int alloc_hidden_local(uint16_t type, int count, antlr::RefToken tok = antlr::RefToken());
  int count_elements(symentry* entry);
  symentry* find_decl_var(const char* name);
  int frame_size();
  // address layout between the passes
  void layout_addresses();
  void layout_table(symtable* table, int cls, int kind);
  // variable access
  valdesc getvar(antlr::RefToken name);
  void index_var(valdesc* var, valdesc* index);
  void end_var_access(valdesc* var);
  void load_var(valdesc* var, int mode);
  valdesc size_of(antlr::RefToken name);
  int index_stride(symentry* entry, int a);
  void place_flash_data(symentry* entry);
  // In a 4-byte parameter slot (chip_info::param_slot) a char, byte, int or word parameter
  // lies in the slot's last bytes (big-endian), and loads read the whole slot. Whatever
  // writes the narrow value (an assignment, ++ and --, a For step, a callee given its
  // address) is followed by a refill of the whole slot from it, extended by the parameter's
  // type, so that every read sees a value of that type; a function refills such parameters on
  // entry as well.
  bool is_narrow_slot_param(const symentry* entry) const;
  // Frame offset of the narrow value inside the slot of such a parameter.
  int narrow_value_offset(const symentry* entry);
  void refill_param_slot(const symentry* entry);
  void copy_named_params(const symentry* fn);
  // assignment
  void assign(valdesc* target, valdesc* value);
  // State of the argument being compiled, so that only a variable that is a whole
  // argument passes its address to a ptr parameter: variable accesses open between
  // getvar and end_var_access, and per call depth the count and the code position at
  // the argument's start (next_argument).
  int access_nesting = 0;
  int arg_access_nesting[MAX_CALL_DEPTH] = {};
  int arg_code_start[MAX_CALL_DEPTH] = {};

  // ===== Statements, link step and output files =========================================
  // (statements.cpp, case_tables.cpp, link_step.cpp, optimizers.cpp, image_writer.cpp,
  // symbol_file_writer.cpp, map_and_asm_files.cpp)
  // statement frame and control flow
  void begin_statement();
  void end_statement();
  void set_stack_depth(int n);
  void drop_stack();
  void begin_loop(int* break_label, int* continue_label, antlr::RefToken tok);
  void end_loop(antlr::RefToken tok);
  void begin_breakable(int* break_label, antlr::RefToken tok);
  void end_breakable(antlr::RefToken tok);
  void gen_break(antlr::RefToken tok);
  void gen_case_exit();
  void gen_continue(antlr::RefToken tok);
  void place_label(int label);
  void place_new_label(int* label);
  void gen_goto(int label);
  void gen_goto_new(int* label);
  void gen_goto_once(int* label);
  void gen_branch(valdesc* cond, int sense, int label);
  void gen_branch_new(valdesc* cond, int sense, int* label);
  // The branch of a loop's condition. An integer constant decides here: the branch becomes a
  // Goto or nothing, so a loop on a true constant (while (1)) has no way out but break and the
  // code after it is reached only through one.
  void gen_loop_condition(valdesc* cond, int sense, int label);
  void redirect_code(binobj* buffer);
  void append_code(binobj& buffer);
  void gen_for_check(int exit_label, int frame_offset);
  void gen_for_jump(int loop_label, int frame_offset);
  void gen_pop_bytes(int count);
  void void_value(valdesc* value, antlr::RefToken tok);
  void gen_return(valdesc* value);
  // switch and Select case tables, data blocks
  void gen_switch(sbin& cases, int* table_label, valdesc* selector);
  void gen_case(valdesc* value, sbin& cases);
  void gen_case_rel(valdesc* low, valdesc* high, int relation, sbin& cases);
  void gen_default(sbin& cases, int* default_label);
  void gen_switch_table(sbin& cases, int table_label, int default_label);
  bool check_case_const(valdesc* value);
  bool check_case_int16(valdesc* value);
  // A switch on a long, dword or word selector compares value by value (gen_compare_chain)
  // where others use the case table.
  static bool switch_by_compare(uint16_t selector_type);
  uint16_t current_switch_selector() const;
  void gen_compare_chain(const sbin& cases, int chain_label, int default_label, uint16_t selector);
  int new_data_block();
  void put_block_length(int length, binobj& buffer);
  // link step
  void link();
  int data_block_size(const uint8_t* p);
  // link-step optimizers
  void fold_constant_branches(binobj& code_buf);
  void remove_unused_code(binobj& code_buf, binobj& out_buf);
  // byte-code image writer and statistics
  void write_bytecode();
  void print_statistics();
  // After the link: a program the module cannot hold is an error naming what overflows and
  // by how much (the byte code past the flash the module holds, the globals past its RAM,
  // the globals with the largest locals of one function past its RAM). True when it fits.
  bool check_module_limits();
  // symbol file writer
  void write_symbols();
  void sym_global_scope();
  void sym_func_scope(symentry* function);
  void sym_var_list(symtable* table, int mode, int frame_size);
  void sym_var(symentry* entry, int mode, int frame_size);
  // assembler link files and memory map
  void write_map();
  // Sums the sizes of a table's variables; with text, also appends one map row per variable.
  int map_var_rows(std::string* text, symtable* table, int mode, int frame_size);
  void write_asm_links();
  void write_map_file();   // the work of write_map; an allocation failure there counts an error
  void write_asm_files();  // the work of write_asm_links

 private:
  std::vector<char*> kept_texts_;  // blocks handed out by keep_text, freed at destruction
  // Narrow slot parameters (see refill_param_slot) that are changed where the code
  // generator does not see the write: the counter of the For statement being started (set
  // when its address is loaded), the counters of open For loops by hidden local and by the
  // label their body starts at, and parameters whose address an argument of a call in
  // progress passes (with the call's depth).
  symentry* pending_for_param_ = nullptr;
  std::map<int, symentry*> for_param_by_hidden_;
  std::map<int, symentry*> refill_at_label_;
  std::vector<std::pair<int, symentry*>> refill_after_call_;
  void refill_after_call(bool emit_refills);
  int last_op_ = -1;  // the instruction emitted last (pass 2)
  // Where the sign extension behind the last ++/-- of a char starts and ends in the code, and
  // the step instruction before it; drop_stack takes the extension back when it ends the code.
  struct stepped_char_cut {
    const binobj* buffer = nullptr;
    int start = -1;
    int end = -1;
    int step_op = -1;
  };
  stepped_char_cut stepped_char_cut_;
  // Case and default labels of each case table (by the table's label), for end_reachable.
  std::map<int, std::vector<int>> switch_targets_;
  std::vector<uint16_t> switch_selectors_;  // selector types of the switches being compiled
  int function_code_start_ = 0;  // where the body being compiled begins in the code (pass 2)
  // Whether the end of the code emitted since start can be reached from start.
  bool end_reachable(int start) const;
  // Calls of functions that have only a prototype (position and callee), in pass 2.
  std::vector<valdesc> bodiless_calls_;
  bool report_bodiless_calls();
};

extern codegen g_codegen;
