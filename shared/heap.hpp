#pragma once
// C-heap allocation used by the compiler's containers (binobj, strbin, symtable).
//
// The containers never throw; they test every allocation. The functions here are plain
// malloc/realloc/free, with one addition for tests: heap_fail_after(n) makes the
// allocation n+1 calls from now fail once, so that the failure paths can be exercised
// without asking the system for absurd sizes.

#include <cstddef>

namespace tarn {

void* heap_alloc(std::size_t size);
void* heap_realloc(void* block, std::size_t size);
void heap_free(void* block);

// Test seam: the (n+1)-th allocation or reallocation from now returns null (n = 0: the
// next one). A negative n switches the injection off.
void heap_fail_after(int n);

}  // namespace tarn
