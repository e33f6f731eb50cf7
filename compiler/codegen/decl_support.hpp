#pragma once
// Small helpers shared by the declaration, call, access and assignment members of the
// code generator: token fields, located reports with catalogue formats, slot access of
// symbol entries, sizes computed without overflow, and the instruction choice by type.

#include <cstdarg>
#include <cstdint>
#include <string>

#include "codegen.hpp"

namespace decl {

// Largest number of bytes a variable, the global area, a frame or a data block may take:
// every address and length of the module is a 16-bit number.
inline constexpr std::int64_t MAX_AREA_BYTES = 65535;
// Products of dimensions and sizes stop growing here, far above any size that is allowed.
inline constexpr std::uint64_t COUNT_CAP = std::uint64_t{1} << 62;

inline std::string token_text(const antlr::RefToken& tok) {
  return tok ? tok->getText() : std::string();
}
inline int token_line(const antlr::RefToken& tok) {
  return tok ? tok->getLine() : 0;
}
inline int token_column(const antlr::RefToken& tok) {
  return tok ? tok->getColumn() : 0;
}

// Reports the catalogue text of key, formatted with the arguments, at line and column.
void report_key(codegen& cg, int kind, int line, int column, const char* key, ...);
// The same at a token or at a value descriptor.
void report_key_tok(codegen& cg, int kind, const antlr::RefToken& tok, const char* key, ...);
void report_key_val(codegen& cg, int kind, const valdesc& at, const char* key, ...);

// Slot access of symbol entries.
inline std::intptr_t slot(const symentry* e, int i) {
  return e ? e->attach_value(i) : 0;
}
inline int slot_int(const symentry* e, int i) {
  return static_cast<int>(slot(e, i));
}
inline std::uint16_t slot_u16(const symentry* e, int i) {
  return static_cast<std::uint16_t>(slot(e, i));
}

// Product of the entry's dimensions (0 without dimensions), capped at COUNT_CAP.
std::uint64_t element_count64(const symentry* e);
// Product of the dimensions after dimension a, capped at COUNT_CAP (1 for the last).
std::uint64_t stride64(const symentry* e, int a);
// a * b for sizes, capped at COUNT_CAP.
std::uint64_t capped_product(std::uint64_t a, std::uint64_t b);

// The characters of a string constant's text without its quotes ("" for no text).
std::string string_content(const valdesc& v);

// A whole flash array named as a value: its access put nothing on the stack, since only a
// copy into a RAM array (codegen::assign) uses it whole. Every other use is reported here
// (IDS_458 at the name) and the value becomes undefined; false for any other value.
bool refuse_flash_array_value(codegen& cg, valdesc& value);

// Where an access finds its variable.
enum access_form { FORM_TOP, FORM_REL, FORM_ADR_XT, FORM_REL_XT, FORM_FLASH };

// Load instruction for a value of type in the given form on the model, or -1 when none exists.
int load_opcode(int type, const chip_info& model, access_form form);
// Store instruction for a value of size bytes in the given form (not flash), or -1.
int store_opcode(int size, access_form form);
// Increment instruction (AddAdr..Sig..) for size bytes, prefix or postfix, or -1.
int step_opcode(int size, bool prefix);
// WriteSP1/2/4 for 1, 2 or 4 bytes, or -1.
int write_sp_opcode(int size);

inline bool is_integer_type(int type) {
  return type >= TYP_CHAR && type <= TYP_DWORD;
}

}  // namespace decl
