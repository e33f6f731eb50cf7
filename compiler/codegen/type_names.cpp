/*
 * Builds two fixed tables of type names, one per dialect, and serves lookups through a pointer to
 * the current one. A lookup follows that pointer at call time, so repointing it changes the
 * wording of later messages without touching callers.
 */
#include "types.hpp"

namespace {
// Index: VAL_ kind 0..9 or TYP_ code 32..46; all other entries stay empty.
constexpr type_name_table make_table(bool basic) {
  type_name_table n{};
  // Replaces the null pointers left by value initialisation, so type_name hands out an empty
  // string for a code without a name.
  for (auto& e : n) e = "";
  n[NIL] = "-";
  n[VAL_CHAR] = basic ? "Char" : "char";
  n[VAL_LONG] = basic ? "Long" : "long";
  n[VAL_DWORD] = basic ? "ULong" : "dword";
  n[VAL_FLOAT] = basic ? "Single" : "float";
  n[VAL_STR] = "string";
  n[VAL_HEX] = "hex";
  n[VAL_OVERFLOW] = "overflow";
  n[VAL_HEX2] = "hex";
  n[VAL_BIN] = "binary";
  n[TYP_CHAR] = basic ? "Char" : "char";
  n[TYP_INT] = basic ? "Integer" : "int";
  n[TYP_BYTE] = basic ? "Byte" : "byte";
  n[TYP_WORD] = basic ? "UInteger" : "word";
  n[TYP_LONG] = basic ? "Long" : "long";
  n[TYP_DWORD] = basic ? "ULong" : "dword";
  n[TYP_STRUCT] = "struct";
  n[TYP_UNION] = "union";
  n[TYP_STR] = "string";
  n[TYP_FLOAT] = basic ? "Single" : "float";
  n[TYP_VOID] = "void";
  n[TYP_ELLIPSIS] = "ellipsis";
  n[TYP_UNDEF] = "undefined";
  n[TYP_FUNCPTR] = basic ? "Func Pointer" : "func ptr";
  n[TYP_VARPTR] = basic ? "Pointer" : "ptr";
  return n;
}

}  // namespace

const type_name_table tc_type_names = make_table(false);
const type_name_table tbas_type_names = make_table(true);
const char* const* g_type_names = tc_type_names.data();

const char* type_name(int type) {
  // Code 47 passes this test and finds an empty entry; 64 is stopped here, before it reads past
  // the table.
  if (type < 0 || type >= TYPE_NAME_COUNT || !g_type_names) return "";
  return g_type_names[type];
}
