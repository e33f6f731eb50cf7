/*
 * Passes allocations on to the C library after consulting a single shared countdown, which can
 * make one chosen request return null.
 */
#include "heap.hpp"

#include <cstdlib>

namespace tarn {

namespace {
int fail_countdown = -1;

bool injected_failure() {
  if (fail_countdown < 0) return false;
  if (fail_countdown == 0) {
    fail_countdown = -1;
    return true;
  }
  --fail_countdown;
  return false;
}
}  // namespace

void* heap_alloc(std::size_t size) {
  if (injected_failure()) return nullptr;
  return std::malloc(size);
}

void* heap_realloc(void* block, std::size_t size) {
  // An injected failure leaves the old block untouched, as a failed realloc does, so the caller
  // still owns it.
  if (injected_failure()) return nullptr;
  return std::realloc(block, size);
}

void heap_free(void* block) {
  std::free(block);
}

void heap_fail_after(int n) {
  fail_countdown = n < 0 ? -1 : n;
}

}  // namespace tarn
