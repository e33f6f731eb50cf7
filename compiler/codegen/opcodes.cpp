#include "opcodes.hpp"

const opcode_info opcode_table[OPCODE_COUNT] = {
#define TARN_OPCODE(code, name, linked, effect, inter) {#name, linked, effect, inter},
#include "opcodes.def"
#undef TARN_OPCODE
};

// Each entry must sit at its own number: a gap or a reordering in the list is a build error.
namespace {
constexpr int opcode_numbers[] = {
#define TARN_OPCODE(code, name, linked, effect, inter) code,
#include "opcodes.def"
#undef TARN_OPCODE
};
constexpr bool numbers_in_order() {
  for (int i = 0; i < OPCODE_COUNT; ++i)
    if (opcode_numbers[i] != i) return false;
  return true;
}
static_assert(sizeof(opcode_numbers) / sizeof(opcode_numbers[0]) == OPCODE_COUNT);
static_assert(numbers_in_order());
}  // namespace

const opcode_info* find_opcode(int op) {
  if (op < 0 || op >= OPCODE_COUNT) return nullptr;
  return &opcode_table[op];
}
