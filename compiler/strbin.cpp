/*
 * Keeps private copies of strings in a slot array that grows by 256 when full.
 */
#include "strbin.hpp"

#include "heap.hpp"

#include <climits>
#include <cstring>

// If this allocation fails, capacity stays 0 and the first add tries to allocate again.
strbin::strbin() {
  items = static_cast<char**>(tarn::heap_alloc(sizeof(char*) * slot_step));
  if (items) {
    for (int i = 0; i < slot_step; ++i) items[i] = nullptr;
    capacity = slot_step;
  }
}

strbin::~strbin() {
  free_all();
}

void strbin::free_all() {
  if (items) {
    for (int i = 0; i < capacity; ++i) tarn::heap_free(items[i]);
    tarn::heap_free(items);
  }
  items = nullptr;
  count = 0;
  capacity = 0;
}

int strbin::add(const char* s, int flag) {
  if (!s) s = "";
  if (flag) {
    for (int i = 0; i < count; ++i)
      if (items[i] && std::strcmp(items[i], s) == 0) return i;
  }
  if (count >= capacity) {
    if (capacity > INT_MAX - slot_step) return -1;
    int grown = capacity + slot_step;
    auto** slots =
        static_cast<char**>(tarn::heap_alloc(sizeof(char*) * static_cast<std::size_t>(grown)));
    if (!slots) return -1;
    // Only the pointers move to the larger array, so stored strings keep their addresses.
    for (int i = 0; i < grown; ++i) slots[i] = i < capacity ? items[i] : nullptr;
    tarn::heap_free(items);
    items = slots;
    capacity = grown;
  }
  std::size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(tarn::heap_alloc(n));
  if (!copy) return -2;
  std::memcpy(copy, s, n);
  // count rises only once the copy exists, so a failed add uses up no index.
  items[count] = copy;
  return count++;
}
