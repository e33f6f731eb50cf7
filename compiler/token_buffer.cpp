#include "token_buffer.hpp"

#include <memory>
#include <new>
#include <vector>

namespace {

// Blocks of one token each, handed out from chunks that are kept until the program ends and
// reused through a free list.
struct token_pool {
  union block {
    block* next;
    alignas(pooled_token) unsigned char bytes[sizeof(pooled_token)];
  };
  static constexpr std::size_t chunk_blocks = 1024;
  std::vector<std::unique_ptr<block[]>> chunks;
  block* free = nullptr;

  void* take() {
    if (!free) {
      chunks.push_back(std::make_unique<block[]>(chunk_blocks));
      block* chunk = chunks.back().get();
      for (std::size_t i = 0; i < chunk_blocks; ++i) {
        chunk[i].next = free;
        free = &chunk[i];
      }
    }
    block* b = free;
    free = b->next;
    return b;
  }
  void give_back(void* p) {
    block* b = static_cast<block*>(p);
    b->next = free;
    free = b;
  }
};

// One pool for the process: the compiler runs on one thread (its code generator is one
// global object). The pool is never destroyed, so tokens still held when static objects go
// away can be given back safely.
token_pool& pool() {
  static token_pool* p = new token_pool;
  return *p;
}

}  // namespace

antlr::RefToken pooled_token::factory() {
  return antlr::RefToken(new pooled_token);
}

void* pooled_token::operator new(std::size_t size) {
  if (size != sizeof(pooled_token)) return ::operator new(size);
  return pool().take();
}

void pooled_token::operator delete(void* block, std::size_t size) {
  if (size != sizeof(pooled_token)) {
    // The unsized form: clang leaves sized deallocation off by default and has no such
    // global function then; the block came from the unsized ::operator new above.
    ::operator delete(block);
    return;
  }
  pool().give_back(block);
}
