#pragma once
// strbin: a growing table of owned strings with optional de-duplication. The code
// generator keeps the names of the source files in it; the index is the file index.
// Strings are never removed, so an index stays valid for the life of the table.

class strbin {
 public:
  static constexpr int slot_step = 256;

  char** items = nullptr;  // owned slots; unused slots are null
  int count = 0;           // strings stored
  int capacity = 0;        // slots in the array (256 after construction)

  strbin();
  ~strbin();
  strbin(const strbin&) = delete;
  strbin& operator=(const strbin&) = delete;

  // Index of s. With flag non-zero an equal string already stored (exact byte
  // comparison) gives its lowest index and nothing is stored. Otherwise a copy goes to
  // the next slot. -1: no larger slot array could be allocated; -2: no copy could be
  // allocated; nothing is stored in either case. A null s counts as "".
  int add(const char* s, int flag);
  // Frees every stored string and the slot array (called by the destructor).
  void free_all();
};
