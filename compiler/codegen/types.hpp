#pragma once
// The code vocabularies shared by the code generator, both parsers and the symbol file:
// constant kinds (VAL_), type codes (TYP_), modifier flags (MOD_), type-class bits (CLS_)
// and the compile options word (OPT_), plus the type-name tables used in messages.

#include <array>
#include <cstdint>

// Constant kinds, held in valdesc::type of a compile-time constant. VAL_CHAR, VAL_HEX,
// VAL_HEX2, VAL_BIN and VAL_DEC are input kinds of codegen::getval only.
inline constexpr uint16_t NIL = 0;
inline constexpr uint16_t VAL_CHAR = 1;
inline constexpr uint16_t VAL_LONG = 2;
inline constexpr uint16_t VAL_DWORD = 3;
inline constexpr uint16_t VAL_FLOAT = 4;
inline constexpr uint16_t VAL_STR = 5;
inline constexpr uint16_t VAL_HEX = 6;
inline constexpr uint16_t VAL_OVERFLOW = 7;
inline constexpr uint16_t VAL_HEX2 = 8;
inline constexpr uint16_t VAL_BIN = 9;
inline constexpr uint16_t VAL_DEC = 10;

// Type codes of run-time values, variables, functions and the symbol file.
inline constexpr uint16_t TYP_CHAR = 32;
inline constexpr uint16_t TYP_INT = 33;
inline constexpr uint16_t TYP_BYTE = 34;
inline constexpr uint16_t TYP_WORD = 35;
inline constexpr uint16_t TYP_LONG = 36;
inline constexpr uint16_t TYP_DWORD = 37;
inline constexpr uint16_t TYP_STRUCT = 38;
inline constexpr uint16_t TYP_UNION = 39;
inline constexpr uint16_t TYP_STR = 40;
inline constexpr uint16_t TYP_FLOAT = 41;
inline constexpr uint16_t TYP_VOID = 42;
inline constexpr uint16_t TYP_ELLIPSIS = 43;
inline constexpr uint16_t TYP_UNDEF = 44;
inline constexpr uint16_t TYP_FUNCPTR = 45;
inline constexpr uint16_t TYP_VARPTR = 46;

// Modifier flags of declarations, symbol entries and value descriptors.
inline constexpr uint32_t MOD_UNSIGNED = 0x01;  // unsigned; on a constant: U suffix
inline constexpr uint32_t MOD_CONST = 0x02;     // on a constant: L suffix
inline constexpr uint32_t MOD_STATIC = 0x04;
inline constexpr uint32_t MOD_ARRAY = 0x08;
inline constexpr uint32_t MOD_GLOBAL = 0x10;   // reserved
inline constexpr uint32_t MOD_PTR = 0x20;      // pointer or address
inline constexpr uint32_t MOD_GENFUNC = 0x40;  // library function called through GenFunc
inline constexpr uint32_t MOD_FORW = 0x80;     // declared without body
inline constexpr uint32_t MOD_GLOBALVAR = 0x100;
inline constexpr uint32_t MOD_LOCALVAR = 0x200;
inline constexpr uint32_t MOD_PARAM = 0x400;
inline constexpr uint32_t MOD_FUNCREF = 0x800;     // value names a function (4-byte item)
inline constexpr uint32_t MOD_ASM = 0x80000;       // assembler routine called through AsmCall
inline constexpr uint32_t MOD_FLASH = 0x100000;    // read-only variable in flash memory
inline constexpr uint32_t MOD_DECIMAL = 0x200000;  // on a constant: written in decimal

// Type-class bits of codegen::type_class; the bits are independent.
inline constexpr int CLS_STRING = 0x01;
inline constexpr int CLS_FLOAT = 0x02;
inline constexpr int CLS_16BIT = 0x04;
inline constexpr int CLS_8BIT = 0x08;
inline constexpr int CLS_INTEGER = 0x10;
inline constexpr int CLS_VOID = 0x20;
inline constexpr int CLS_CONST = 0x40;
inline constexpr int CLS_NUMCONST = 0x100;
inline constexpr int CLS_UNSIGNED = 0x200;
inline constexpr int CLS_32BIT = 0x400;

// Compile options word (the Options pragma's number), as bit masks.
inline constexpr int OPT_DEBUG = 0x1;
inline constexpr int OPT_MAPFILE = 0x4;
inline constexpr int OPT_INDEXCHECK = 0x8;
inline constexpr int OPT_PEEPHOLE = 0x10;
inline constexpr int OPT_UNUSED_CODE = 0x20;
inline constexpr int OPT_WARN_ARG_CONV = 0x40;
inline constexpr int OPT_WARN_PTR_ARG = 0x80;
inline constexpr int OPT_WARN_STR_SIZE = 0x100;
inline constexpr int OPT_WARN_RET_CONV = 0x200;
inline constexpr int OPT_WARN_FLOAT_INIT = 0x400;

// Languages (codegen::language).
inline constexpr int LANG_TARNC = 1;
inline constexpr int LANG_TARNBASIC = 2;

// Type names for messages, 64 entries indexed by a VAL_ kind or a TYP_ code (other
// entries are empty). g_type_names points at the table of the current dialect; the
// Language pragma switches it, and it starts with the TarnC table.
inline constexpr int TYPE_NAME_COUNT = 64;
using type_name_table = std::array<const char*, TYPE_NAME_COUNT>;
extern const type_name_table tc_type_names;
extern const type_name_table tbas_type_names;
extern const char* const* g_type_names;

// The name of a type code or constant kind in the current table ("" when out of range).
const char* type_name(int type);
