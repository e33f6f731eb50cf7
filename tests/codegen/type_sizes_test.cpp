// Type sizes, type classes and the normalisation of a declaration's type.

#include <gtest/gtest.h>

#include "codegen_fixture.hpp"

namespace {

// Checks three table-like rules of the code generator: the byte size of a type, the class bits of
// a type or value, and the rewriting of a declared type with its modifiers. Sizes and classes are
// plain lookups by type code, while normalize_type changes the generator's current type and
// modifiers in place. A code without a size raises an internal error, but a code without a class
// quietly yields 0.
class type_sizes : public codegen_fixture {};

TEST_F(type_sizes, size_table) {
  struct row {
    uint16_t type;
    uint32_t flags;
    int size;
  };
  const row rows[] = {
      {VAL_LONG, 0, 4},
      {VAL_DWORD, 0, 4},
      {VAL_FLOAT, 0, 4},
      {TYP_LONG, 0, 4},
      {TYP_DWORD, 0, 4},
      {TYP_FLOAT, 0, 4},
      {VAL_STR, 0, 2},
      {TYP_INT, 0, 2},
      {TYP_WORD, 0, 2},
      {TYP_VARPTR, 0, 2},
      {TYP_CHAR, 0, 1},
      {TYP_BYTE, 0, 1},
      {TYP_VOID, 0, 0},
      {TYP_CHAR, MOD_PTR, 1},
      {TYP_FUNCPTR, MOD_FUNCREF, 4},
      {TYP_CHAR, MOD_FUNCREF, 4},
  };
  // MOD_PTR leaves a char at 1 byte, whereas MOD_FUNCREF makes the size 4 whatever the type code
  // is.
  for (const row& r : rows) EXPECT_EQ(cg.type_size(r.type, r.flags), r.size) << r.type;
  EXPECT_EQ(cg.errors, 0);
}

TEST_F(type_sizes, codes_without_a_size_are_internal_errors) {
  // TYP_FUNCPTR has a size only together with MOD_FUNCREF; with no flags it fails like the others.
  for (uint16_t type : {TYP_FUNCPTR, TYP_STRUCT, TYP_UNION, TYP_STR, TYP_ELLIPSIS, TYP_UNDEF,
                        VAL_CHAR, VAL_OVERFLOW, NIL, uint16_t{99}}) {
    // Clearing the text keeps an earlier row's message from satisfying the search, while the error
    // count runs on and is compared with its value before the call.
    h.clear_output();
    const int before = cg.errors;
    EXPECT_EQ(cg.type_size(type, 0), 0) << type;
    EXPECT_EQ(cg.errors, before + 1) << type;
    EXPECT_NE(h.out.find("type size error (" + std::to_string(type) + ")"), std::string::npos)
        << h.out;
  }
}

TEST_F(type_sizes, class_bits) {
  struct row {
    uint16_t type;
    int cls;
  };
  // Unsigned types differ from their signed partners by 0x200: int 0x14 and word 0x214, long 0x410
  // and dword 0x610. The code 200 names no type and gives 0.
  const row rows[] = {
      {TYP_LONG, 0x410},  {TYP_WORD, 0x214}, {VAL_DWORD, 0x340}, {VAL_FLOAT, 0x142},
      {VAL_STR, 0x41},    {TYP_VARPTR, 0},   {VAL_LONG, 0x140},  {TYP_STR, 0x41},
      {TYP_FLOAT, 0x02},  {TYP_CHAR, 0x18},  {TYP_BYTE, 0x218},  {TYP_INT, 0x14},
      {TYP_DWORD, 0x610}, {TYP_VOID, 0x20},  {VAL_CHAR, 0},      {VAL_HEX, 0},
      {VAL_OVERFLOW, 0},  {VAL_DEC, 0},      {TYP_STRUCT, 0},    {TYP_UNDEF, 0},
      {TYP_FUNCPTR, 0},   {NIL, 0},          {uint16_t{200}, 0},
  };
  for (const row& r : rows) EXPECT_EQ(codegen::type_class(r.type), r.cls) << r.type;
  valdesc v;
  v.type = VAL_FLOAT;
  EXPECT_EQ(codegen::value_class(v), CLS_FLOAT | CLS_CONST | CLS_NUMCONST);
}

TEST_F(type_sizes, normalisation_of_declared_types) {
  struct row {
    uint16_t type;
    uint32_t mods;
    uint16_t out_type;
    uint32_t out_mods;
  };
  const row rows[] = {
      {TYP_LONG, MOD_UNSIGNED, TYP_DWORD, MOD_UNSIGNED},
      {TYP_INT, MOD_UNSIGNED, TYP_WORD, MOD_UNSIGNED},
      {TYP_CHAR, MOD_UNSIGNED, TYP_BYTE, MOD_UNSIGNED},
      {TYP_BYTE, MOD_UNSIGNED, TYP_BYTE, MOD_UNSIGNED},
      {TYP_FLOAT, MOD_UNSIGNED, TYP_FLOAT, MOD_UNSIGNED},
      {TYP_VARPTR, MOD_UNSIGNED, TYP_VARPTR, MOD_UNSIGNED},
      {TYP_INT, 0, TYP_INT, 0},
      {TYP_STR, 0, TYP_CHAR, MOD_PTR},
      {TYP_STR, MOD_UNSIGNED | MOD_STATIC, TYP_CHAR, MOD_UNSIGNED | MOD_STATIC | MOD_PTR},
  };
  for (const row& r : rows) {
    cg.cur_type = r.type;
    cg.cur_mods = r.mods;
    // MOD_UNSIGNED stays set after int has become word. A byte, float or ptr keeps its type, and
    // TYP_STR turns into char with MOD_PTR added to the modifiers it had.
    cg.normalize_type();
    EXPECT_EQ(cg.cur_type, r.out_type) << r.type;
    EXPECT_EQ(cg.cur_mods, r.out_mods) << r.type;
  }
}

}  // namespace
