/*
 * Bounds-checked stack operations in which count is both the number of entries and the next free
 * index.
 */
#include "sbin.hpp"

int sbin::push(std::int32_t v) {
  if (count < 0 || count >= max_items) return -1;
  items[count++] = v;
  return 0;
}

int sbin::pop(std::int32_t* v) {
  if (count <= 0 || count > max_items) return -1;
  --count;
  if (v) *v = items[count];
  return 0;
}

std::int32_t sbin::top() const {
  if (count <= 0 || count > max_items) return 0;
  return items[count - 1];
}
