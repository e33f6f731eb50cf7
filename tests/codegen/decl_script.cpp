/*
 * Turns a test program, written as a plain function, into the sequence of generator calls that
 * parsing it would cause, and reads the results back. The script methods issue the calls for
 * declarations, expressions and statements; operands arrive as closures, so their code is
 * generated at the point where the parser would reach them. The fixture runs the program once with
 * emission off and, if no error was counted, lays out addresses and runs it again with emission
 * on. Both runs share one generator, so symbols declared in the first are there for the second,
 * and its emit switch decides how much script::call does. The lookup and listing helpers are meant
 * for use after a run.
 */
#include "decl_script.hpp"

#include <set>

#include "disassembler.hpp"

antlr::RefToken script::tok(const std::string& text, int line, int column) {
  return make_token(1, text, line, column);
}

void script::var(uint16_t type, const char* name, std::vector<long long> dims,
                 std::vector<valdesc> init, uint32_t mods, int line, int column) {
  cg.reset_decl(0);
  if (mods) cg.add_modifier(mods);
  cg.set_type(type);
  cg.declare_var(tok(name, line, column));
  // A negative dimension gets through as well, since num() builds such constants without a
  // literal.
  for (long long d : dims) cg.add_dimension(tok(name, line, column), num(d));
  for (const valdesc& v : init) cg.add_initializer(tok(name, line, column), v);
  cg.end_declarator(tok(name, line, column));
}

void script::function(uint16_t type, const char* name, std::vector<param_decl> params,
                      const std::function<void()>& body, int line) {
  cg.reset_decl(0);
  cg.set_type(type);
  cg.begin_function(tok(name, line, 5));
  for (const param_decl& p : params) {
    // An entry named "..." becomes the ellipsis; its type and modifiers are ignored.
    if (std::string(p.name) == "...") {
      cg.add_ellipsis(tok("...", line, 20));
      continue;
    }
    // Each parameter sets up its own declaration state, which replaces the function's. The return
    // type therefore has to be set before begin_function, ahead of this loop.
    cg.reset_decl(0);
    cg.set_type(p.type);
    if (p.mods) cg.add_modifier(p.mods);
    cg.add_parameter(tok(p.name, line, 20));
  }
  cg.open_scope();
  // An empty std::function means an empty body; calling it would throw.
  if (body) body();
  cg.close_scope();
  cg.end_function(tok("}", line + 1, 1));
}

// The binding has to be set before begin_function. Unlike function(), the ellipsis comes from the
// flag here, and a parameter named "..." would be added as an ordinary one.
void script::prototype(uint16_t type, const char* name, std::vector<param_decl> params,
                       const valdesc* opc, const valdesc* asm_name, bool ellipsis) {
  cg.reset_decl(0);
  cg.set_type(type);
  if (opc) cg.set_opc(*opc);
  if (asm_name) cg.set_asm(*asm_name);
  cg.begin_function(tok(name, 0, 5));
  for (const param_decl& p : params) {
    cg.reset_decl(0);
    cg.set_type(p.type);
    if (p.mods) cg.add_modifier(p.mods);
    cg.add_parameter(tok(p.name, 0, 20));
  }
  if (ellipsis) cg.add_ellipsis(tok("...", 0, 30));
  cg.end_prototype();
}

void script::block(const std::function<void()>& body) {
  cg.open_scope();
  body();
  cg.close_scope();
}

valdesc script::num(long long v, int line, int column) {
  // Negative constants skip getval_token and become VAL_LONG directly. The cast keeps the low 32
  // bits, so values below -2147483648 do not survive.
  if (v < 0) {
    valdesc d;
    d.type = VAL_LONG;
    d.val = static_cast<int32_t>(v);
    d.line = line;
    d.column = static_cast<uint16_t>(column);
    return d;
  }
  valdesc d = cg.getval_token(VAL_DEC, tok(std::to_string(v), line, column));
  return d;
}

valdesc script::flt(const char* text) {
  return cg.getval_token(VAL_FLOAT, tok(text));
}

// The quotes are added here, but characters inside the text are not escaped.
valdesc script::str(const std::string& unquoted, int line, int column) {
  return cg.getval_token(VAL_STR, tok("\"" + unquoted + "\"", line, column));
}

valdesc script::access(const char* name, std::vector<value_fn> indices, int line, int column) {
  valdesc v = cg.getvar(tok(name, line, column));
  for (const value_fn& index : indices) {
    // Each index is evaluated right before it is applied, so in a[i][j] the code for i and its
    // indexing come before the code for j.
    valdesc i = index();
    cg.index_var(&v, &i);
  }
  cg.end_var_access(&v);
  return v;
}

valdesc script::load(const char* name, std::vector<value_fn> indices, int mode, int line,
                     int column) {
  valdesc v = access(name, indices, line, column);
  cg.load_var(&v, mode);
  return v;
}

valdesc script::call(const char* name, std::vector<value_fn> args, int line, int column) {
  valdesc c;
  if (!cg.emit) {  // recognition only: the arguments are parsed and dropped
    c.type = TYP_UNDEF;
    for (const value_fn& a : args) a();
    return c;
  }
  int position = 0;
  // The dry run evaluates all arguments with emission off, and c carries what it learns into the
  // real run. The closures therefore run twice: a nested call takes the short path above in the
  // dry run and does its own dry and real run in the second.
  cg.set_emit(0);
  cg.begin_call(tok(name, line, column), &c, &position);
  for (const value_fn& a : args) {
    valdesc v = a();
    cg.load_const(&v);
    cg.pass_argument(&v, &c);
  }
  cg.end_call(&c, position);
  cg.set_emit(1);
  cg.begin_call(tok(name, line, column), &c, &position);
  for (const value_fn& a : args) {
    cg.next_argument(&c);
    valdesc v = a();
    cg.load_const(&v);
    cg.pass_argument(&v, &c);
  }
  cg.end_call(&c, position);
  return c;
}

void script::stmt(const std::function<void()>& body) {
  cg.begin_statement();
  body();
  cg.end_statement();
}

void script::assign(const char* name, std::vector<value_fn> indices, value_fn value, int line,
                    int column) {
  stmt([&] {
    // The target is accessed before the value is evaluated, so any index code comes first in the
    // listing.
    valdesc target = access(name, indices, line, column);
    valdesc v = value();
    cg.load_const(&v);
    cg.assign(&target, &v);
  });
}

void decl_fixture::run(const std::function<void()>& program) {
  // A length the test has set itself is kept.
  if (cg.iplen == 0) cg.iplen = 0x1000;
  cg.emit = 0;
  program();
  if (cg.errors != 0) return;
  cg.layout_addresses();
  cg.emit = 1;
  program();
}

void decl_fixture::run_program(const std::function<void()>& program) {
  if (cg.iplen == 0) cg.iplen = 0x1000;
  cg.begin_pass(0);
  program();
  if (cg.errors != 0) return;
  cg.layout_addresses();
  cg.begin_pass(1);
  program();
  // Linking happens even if the second pass counted errors.
  cg.link();
}

lines decl_fixture::function_listing(const char* name) {
  const lines all = h.listing();
  std::set<std::string> starts;
  std::string own;
  for (symentry* f = cg.fsym->next(nullptr); f; f = cg.fsym->next(f)) {
    // Such functions do not contribute a start label, so they neither begin nor end a listing.
    if (f->flags & (MOD_GENFUNC | MOD_ASM)) continue;
    const std::string label = "Label " + std::to_string(f->attach_value(SLOT_CODE));
    starts.insert(label);
    if (std::string(f->name) == name) own = label;
  }
  lines result;
  bool inside = false;
  for (const std::string& line : all) {
    // The wanted label is itself in starts, so this test has to come before inside is set. With
    // functions at labels 1 and 4, the listing of the first runs from "Label 1" up to the line
    // before "Label 4"; jump labels in between are kept.
    if (inside && starts.count(line)) break;
    if (line == own) inside = true;
    if (inside) result.push_back(line);
  }
  return result;
}

symentry* decl_fixture::global(const char* name) {
  return cg.gvsym->find(name);
}

symentry* decl_fixture::local(const char* fn, const char* name) {
  symentry* f = cg.fsym->find(fn);
  symtable* t = f ? f->attach_table(SLOT_LOCALS) : nullptr;
  return t ? t->find(name) : nullptr;
}

symentry* decl_fixture::param(const char* fn, const char* name) {
  symentry* f = cg.fsym->find(fn);
  symtable* t = f ? f->attach_table(SLOT_PARAMS) : nullptr;
  return t ? t->find(name) : nullptr;
}

lines decl_fixture::data_listing() const {
  return disassemble_data_area(cg.data, cg.chip);
}

std::vector<uint8_t> decl_fixture::data_block(int label) const {
  // StorageLabel (84), u32 label, length prefix, content.
  const uint8_t* p = cg.data.data();
  const int n = cg.data.length();
  int i = 0;
  while (p && i + 5 <= n) {
    const int lbl = p[i + 1] | (p[i + 2] << 8) | (p[i + 3] << 16) | (p[i + 4] << 24);
    i += 5;
    int len, skip;
    // Chip 4 has a two-byte big-endian length. Elsewhere a nonzero byte is the length itself, and
    // a zero byte announces a 16-bit little-endian one: 0, 0x2C, 0x01 is 300 with 3 bytes to skip.
    if (cg.chip == 4) {
      len = (p[i] << 8) | p[i + 1];
      skip = 2;
    } else if (p[i] != 0) {
      len = p[i];
      skip = 1;
    } else {
      len = p[i + 1] | (p[i + 2] << 8);
      skip = 3;
    }
    if (lbl == label) return std::vector<uint8_t>(p + i + skip, p + i + skip + len);
    i += skip + len;
  }
  return {};
}
