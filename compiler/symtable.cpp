/*
 * Builds each entry as one heap block holding the record and its name, then links it into a list
 * in creation order and, if it is named, an index by name. Walking and counting follow the list,
 * while lookup by name goes through the index. Freeing an entry also frees what its slots own, and
 * a table held in a slot frees its own entries in turn.
 */
#include "symtable.hpp"

#include "binobj.hpp"
#include "catalogue.hpp"
#include "heap.hpp"
#include "output_channels.hpp"
#include "tarn_log.hpp"

#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace {
constexpr int entry_step = 64;
}

symtable::~symtable() {
  clear();
}

void* symtable::alloc(long long size, int step, long long* rounded) {
  long long n = binobj::rounded_size(size, step);
  if (rounded) *rounded = n;
  if (n <= 0 || n > INT_MAX) return nullptr;
  return tarn::heap_alloc(static_cast<std::size_t>(n));
}

symentry* symtable::add(const char* name, std::uint16_t type, std::uint32_t flags) {
  long long size = static_cast<long long>(sizeof(symentry));
  std::size_t name_len = 0;
  if (name) {
    name_len = std::strlen(name);
    size += static_cast<long long>(name_len) + 1;
  }
  long long rounded = 0;
  void* block = alloc(size, entry_step, &rounded);
  if (!block) {
    std::string bytes = std::to_string(rounded > 0 ? rounded : size);
    con_print_level(tarnlog::error, ids_text("IDS_27"), bytes.c_str());
    return nullptr;
  }
  std::memset(block, 0, static_cast<std::size_t>(rounded));
  auto* e = new (block) symentry{};
  e->next = nullptr;
  e->level = level;
  e->type = type;
  e->flags = flags;
  if (name) {
    // The name starts right behind the record, in the room that size reserved for it and its
    // terminator.
    char* text = reinterpret_cast<char*>(e + 1);
    std::memcpy(text, name, name_len + 1);
    e->name = text;
  }
  if (e->name) {
    try {
      by_name_[std::string_view(e->name, name_len)].push_back(e);
    } catch (const std::bad_alloc&) {
      e->~symentry();
      tarn::heap_free(block);
      con_print_level(tarnlog::error, ids_text("IDS_27"), std::to_string(rounded).c_str());
      return nullptr;
    }
  }
  // Linking follows indexing, so an entry that could not be indexed is never in the list.
  if (tail)
    tail->next = e;
  else
    head = e;
  tail = e;
  if ((trace & 1) && name)
    log_print("added sym:%s type:%u level:%u\n", name, unsigned(type), unsigned(level));
  return e;
}

symentry* symtable::find(const char* name) const {
  if (!name) return nullptr;
  auto named = by_name_.find(std::string_view(name));
  if (named == by_name_.end()) return nullptr;
  symentry* best = nullptr;
  std::uint16_t best_level = 0;
  for (symentry* e : named->second) {
    // With levels 0, 1, 1 in creation order, >= lets the third entry win; > would keep the second.
    if (e->level >= best_level) {
      best = e;
      best_level = e->level;
    }
  }
  return best;
}

symentry* symtable::next(const symentry* e) const {
  return e ? e->next : head;
}

symentry* symtable::nth(int n) const {
  if (n < 0) return nullptr;
  symentry* e = head;
  while (e && n-- > 0) e = e->next;
  return e;
}

int symtable::count() const {
  int n = 0;
  for (symentry* e = head; e; e = e->next) ++n;
  return n;
}

void symtable::free_attachment(symentry* e, int i) {
  if (!e || !symentry::valid_slot(i)) return;
  std::intptr_t v = e->attach[i];
  if (v != 0) {
    // The kind must match how the object was made, since it selects heap_free or delete.
    switch (e->attach_kind[i]) {
      case ATTACH_BLOCK: tarn::heap_free(reinterpret_cast<void*>(v)); break;
      case ATTACH_TABLE: delete reinterpret_cast<symtable*>(v); break;
      case ATTACH_BINOBJ: delete reinterpret_cast<binobj*>(v); break;
      default: break;
    }
  }
  // Clearing the slot keeps a second call from freeing the same object again.
  e->attach[i] = 0;
  e->attach_kind[i] = ATTACH_VALUE;
}

void symtable::free_attachments(symentry* e) {
  for (int i = 0; i < symentry_slots; ++i) free_attachment(e, i);
}

void symtable::clear() {
  symentry* e = head;
  head = nullptr;
  tail = nullptr;
  // The keys view names inside the entry blocks, so the index is emptied before the blocks are
  // freed.
  by_name_.clear();
  while (e) {
    symentry* following = e->next;
    free_attachments(e);
    e->~symentry();
    tarn::heap_free(e);
    e = following;
  }
}
