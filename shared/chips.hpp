#pragma once
// The module models and their facts, all generated from chips.def so that the compiler and the
// link read the same figures: the hardware-type enumeration and one chip_info row per model.

#include <cstdint>
#include <string_view>

enum THardwareType : int {
#define TARN_CHIP(number, word, display, bits, big, base, ret, refs, ram, ram64, block, limit, \
                  device, virna, can)                                                          \
  word = number,
#include "chips.def"
#undef TARN_CHIP
};

struct chip_info {
  int number;                // hardware type; 0 in the row of an unknown number
  const char* word;          // the Chip pragma's value inside its quotes; "" when unknown
  const char* display_name;  // name shown to the user
  int bits;                  // 8 or 32
  bool big_endian;           // byte order of the data area and the case tables
  uint32_t code_base;        // added to every code address on the module
  int return_address_size;   // bytes of the return address that Call pushes
  bool long_data_refs;       // StorageCopy and Switch always take their 24-bit form
  int ram_bytes;             // RAM for the program's variables (statistics)
  int ram_bytes_64k;         // the same on the 64 KB variant; 0 for a model without one
  int flash_block_size;      // block size of the flash writer; 0 when unknown
  int flash_limit;           // largest byte-code image the flash writer accepts
  const char* asm_device;    // processor named to the assembler; "" when unknown
  bool virna_family;         // runs the VIRNA libraries
  bool can_bus;              // has a CAN bus

  // What further differs on the 32-bit model.
  constexpr bool is_32bit() const { return bits == 32; }
  // Bytes of the slot that every parameter, argument and variadic count fills on the data
  // stack; 0 where each takes its own size.
  constexpr int param_slot() const { return is_32bit() ? 4 : 0; }
  // String constants passed as arguments are copied into a pool on the data stack in front of
  // the arguments; without the pool each is a data block passed by pointer.
  constexpr bool string_pool() const { return !is_32bit(); }
  // Every jump takes its 24-bit form, whatever its target.
  constexpr bool long_jumps() const { return is_32bit(); }
  // Code and data are kept clear of the 64 KB bank boundary.
  constexpr bool bank_rule() const { return !is_32bit(); }
  // Variables are laid out by alignment class, frames are rounded up to 4 bytes and data
  // blocks start at even addresses.
  constexpr bool aligned_layout() const { return is_32bit(); }
  // Added to a code address that the program holds as a pointer value.
  constexpr uint32_t code_pointer_tag() const { return is_32bit() ? 0x80000000u : 0; }
};

// Row 0 stands for every number that is no model.
inline constexpr chip_info chip_table[] = {
    {0, "", "Unknown Hardware", 8, false, 0, 0, false, 0, 0, 0, 0, "", false, false},
// clang-format off
#define TARN_CHIP(number, word, display, bits, big, base, ret, refs, ram, ram64, block, limit, \
                  device, virna, can)                                                          \
  {number, #word, display, bits, big, base, ret, refs, ram, ram64, block, limit, device, virna, can},
// clang-format on
#include "chips.def"
#undef TARN_CHIP
};

// Number of models; they are numbered 1 to CHIP_COUNT.
inline constexpr int CHIP_COUNT = static_cast<int>(sizeof(chip_table) / sizeof(chip_table[0])) - 1;

// The facts of model number; the unknown row for any other number.
constexpr const chip_info& chip_info_of(int number) {
  return number >= 1 && number <= CHIP_COUNT ? chip_table[number] : chip_table[0];
}

// The model whose word is word (compared exactly), or null.
constexpr const chip_info* find_chip_word(std::string_view word) {
  for (int i = 1; i <= CHIP_COUNT; ++i)
    if (word == chip_table[i].word) return &chip_table[i];
  return nullptr;
}

// Each row must sit at its own number: a gap or a reordering in the list is a build error.
namespace chips_detail {
constexpr bool numbers_in_order() {
  for (int i = 0; i <= CHIP_COUNT; ++i)
    if (chip_table[i].number != i) return false;
  return true;
}
static_assert(numbers_in_order());
}  // namespace chips_detail
