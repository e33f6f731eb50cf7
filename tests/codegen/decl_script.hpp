#pragma once
// Drives the code generator the way the parsers do: the same calls in pass 1 and pass 2,
// the address layout between them, and the dry run and real run of every call in pass 2.
//
//   decl_fixture: a fresh code generator (codegen_fixture) plus
//     run(program)           pass 1, layout, pass 2 (no start stub: listings begin with
//                            the program's own code)
//     run_program(program)   begin_pass(0), pass 1, layout, begin_pass(1) (start stub and
//                            main), pass 2, link, as the compile driver does
//   A program is a function of the script `s`, called once per pass.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "codegen_fixture.hpp"
#include "token_factory.hpp"

using value_fn = std::function<valdesc()>;

struct param_decl {
  uint16_t type;
  const char* name;
  uint32_t mods = 0;
};

class script {
 public:
  explicit script(codegen& cg) : cg(cg) {}
  codegen& cg;

  // A token of the given text at (lexer) line and column.
  static antlr::RefToken tok(const std::string& text, int line = 0, int column = 0);

  // Declarations. dims and init as the declarator writes them; mods e.g. MOD_STATIC.
  void var(uint16_t type, const char* name, std::vector<long long> dims = {},
           std::vector<valdesc> init = {}, uint32_t mods = 0, int line = 0, int column = 0);
  // A function with parameters; body runs between open_scope and close_scope.
  void function(uint16_t type, const char* name, std::vector<param_decl> params,
                const std::function<void()>& body, int line = 0);
  // A prototype with an optional binding: set_opc(opc) or set_asm(asm_name).
  void prototype(uint16_t type, const char* name, std::vector<param_decl> params,
                 const valdesc* opc = nullptr, const valdesc* asm_name = nullptr,
                 bool ellipsis = false);
  // A block inside a body.
  void block(const std::function<void()>& body);

  // Constants as the literal rules build them.
  valdesc num(long long v, int line = 0, int column = 0);
  valdesc flt(const char* text);
  valdesc str(const std::string& unquoted, int line = 0, int column = 0);

  // Variable access: getvar, index_var per index, end_var_access.
  valdesc access(const char* name, std::vector<value_fn> indices = {}, int line = 0,
                 int column = 0);
  // Access and load_var with mode.
  valdesc load(const char* name, std::vector<value_fn> indices = {}, int mode = 0, int line = 0,
               int column = 0);
  value_fn ld(const char* name, std::vector<value_fn> indices = {}, int mode = 0) {
    return [=, this] { return load(name, indices, mode); };
  }
  value_fn k(long long v) {
    return [=, this] { return num(v); };
  }
  value_fn s(const std::string& text) {
    return [=, this] { return str(text); };
  }

  // A call as the primary rule compiles it: recognition only when not emitting, else the
  // dry run and the real run.
  valdesc call(const char* name, std::vector<value_fn> args, int line = 0, int column = 0);
  value_fn cl(const char* name, std::vector<value_fn> args) {
    return [=, this] { return call(name, args); };
  }
  // An expression statement (begin_statement, the expression, end_statement).
  void stmt(const std::function<void()>& body);
  // target = value as a statement.
  void assign(const char* name, std::vector<value_fn> indices, value_fn value, int line = 0,
              int column = 0);
};

class decl_fixture : public codegen_fixture {
 protected:
  script s{cg};
  // Pass 1, layout (only without errors), pass 2 (only without errors).
  void run(const std::function<void()>& program);
  // As the compile driver: begin_pass(0), pass 1, layout, begin_pass(1), pass 2, link.
  void run_program(const std::function<void()>& program);
  // The listing of the code emitted between the function's Label and its Ret, inclusive.
  lines function_listing(const char* name);
  // The code of a function's body: its listing less the Label (and frame set-up) at the start
  // and the frame release and Ret at the end.
  lines body(const char* name) {
    lines code = function_listing(name);
    const bool has_frame = function(name)->attach_value(SLOT_FRAME) != 0;
    if (code.size() < (has_frame ? 4u : 2u)) return code;
    return lines(code.begin() + (has_frame ? 2 : 1), code.end() - (has_frame ? 2 : 1));
  }
  // A symbol's address slot; the variable looked up in gvsym or in the locals of fn.
  symentry* global(const char* name);
  symentry* local(const char* fn, const char* name);
  symentry* param(const char* fn, const char* name);
  symentry* function(const char* name) { return cg.fsym->find(name); }
  // The compiler message lines printed so far.
  lines messages() const { return h.output_lines(); }
  // The data area as listing lines.
  lines data_listing() const;
  // The bytes of the data block with the given label.
  std::vector<uint8_t> data_block(int label) const;
};
