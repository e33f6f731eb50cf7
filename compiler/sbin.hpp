#pragma once
// sbin: a fixed stack of 4096 integers, kept inside its owner (no heap). The code
// generator's break and continue label stacks and the case lists of switch and Select.
// Label number 0 means "no label" throughout, so top() of an empty stack gives 0.

#include <cstdint>

class sbin {
 public:
  static constexpr int max_items = 4096;

  std::int32_t items[max_items];
  int count = 0;

  // Stores v on top and returns 0; -1 (nothing stored) when the stack is full.
  int push(std::int32_t v);
  int add(std::int32_t v) { return push(v); }
  // Removes the top entry into v and returns 0; -1 with v unchanged when empty.
  int pop(std::int32_t* v);
  int pop(std::int32_t& v) { return pop(&v); }
  // The top entry, 0 when the stack is empty.
  std::int32_t top() const;
};
