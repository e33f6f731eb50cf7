#pragma once
// stbin: a fixed stack of at most 256 pending unary-operator tokens. A parser rule fills
// it; the code generator applies the operators after the operand, reading `entries` from
// the last to the first, and then clears it.

#include <antlr/Token.hpp>
#include <cstdint>

struct stbin_entry {
  std::uint16_t type;
  std::uint16_t line;
  std::uint16_t column;
};

class stbin {
 public:
  static constexpr int max_entries = 256;

  stbin_entry entries[max_entries];
  int count = 0;

  // Stores the token's type, line and column (each cut to 16 bits) and returns 0;
  // -1 (nothing stored) when 256 entries are in use. The token reference is released
  // in both cases (it is taken by value). A null token stores nothing and returns -1.
  int push(antlr::RefToken token);
  void clear() { count = 0; }
};
