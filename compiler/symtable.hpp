#pragma once
// The compiler's symbol table: an append-only singly linked list of symentry records in
// creation order, with a scope level. One class serves functions (fsym), globals (gvsym),
// debug symbols (dbgsym) and, per function, its parameter, goto-label and local tables.
//
// Entries are never removed or moved while their table lives, so entry pointers stay
// valid for the whole compilation (both passes).

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class binobj;
class symtable;

// How an attachment slot is freed.
enum attach_kind_code : std::uint8_t {
  ATTACH_VALUE = 0,   // plain value, nothing to free
  ATTACH_BLOCK = 1,   // memory block from the C heap (tarn::heap_alloc / malloc)
  ATTACH_TABLE = 2,   // object with virtual destructor: a symtable made with new
  ATTACH_BINOBJ = 3,  // a binobj made with new (its storage is freed with it)
};

constexpr int symentry_slots = 5;
constexpr int symentry_max_dims = 16;

// The attachment slots by use; a slot's use depends on the kind of entry (table below).
enum symentry_slot : int {
  SLOT_PARAMS = 0,       // function: parameter table
  SLOT_LABELS = 1,       // function: goto-label table
  SLOT_INIT_LENGTH = 1,  // variable: length of its initial data
  SLOT_CODE = 2,         // function: code label, opc number, or assembler routine name
  SLOT_ADDRESS = 2,      // variable: address (flash: label of its data block); parameter:
                         // end offset in pass 1, then address in the frame
  SLOT_LABEL = 2,        // goto label: label number
  SLOT_FRAME = 3,        // function: local frame size
  SLOT_ASM_CALLS = 3,    // assembler function: positions of its calls
  SLOT_INIT_DATA = 3,    // variable: initial data
  SLOT_LOCALS = 4,       // function: local-variable table
};

// One entry. The name text is stored inside the entry's own heap block, behind the fixed
// fields. Attachment slots are pointer-wide, so a slot holds a number or a pointer.
//
// Slot use (filled by the code generator):
//   slot | function entry                   | variable / parameter      | goto label
//   0    | parameter table (ATTACH_TABLE)   | -                         | -
//   1    | goto-label table (ATTACH_TABLE)  | length of initial data    | -
//   2    | code label, opc number, or asm   | address                   | label number
//        | routine name (ATTACH_BLOCK)      |                           |
//   3    | local frame size, or asm call    | initial data (ATTACH_BLOCK)| -
//        | positions (ATTACH_BINOBJ)        |                           |
//   4    | local-variable table (ATTACH_TABLE)| -                       | -
struct symentry {
  symentry* next;
  char* name;           // null for an entry created without a name
  std::uint32_t flags;  // MOD_ flags
  std::int32_t last_line;
  std::int32_t first_line;
  std::int32_t size;
  std::intptr_t attach[symentry_slots];
  std::uint16_t type;   // TYP_ code (0 for goto labels)
  std::uint16_t level;  // scope level when added
  std::uint16_t ndims;
  std::uint16_t dims[symentry_max_dims];
  std::uint16_t elem_size;
  std::uint16_t file_index;
  std::uint16_t anon_count;
  std::uint8_t attach_kind[symentry_slots];

  // Typed access to the slots. The setters do not free what a slot held before: free
  // it first with symtable::free_attachment when it owns something.
  std::intptr_t attach_value(int i) const { return valid_slot(i) ? attach[i] : 0; }
  void* attach_block(int i) const { return reinterpret_cast<void*>(attach_value(i)); }
  symtable* attach_table(int i) const { return reinterpret_cast<symtable*>(attach_value(i)); }
  binobj* attach_binobj(int i) const { return reinterpret_cast<binobj*>(attach_value(i)); }
  // The table in slot i, or null when the slot holds no table.
  symtable* attached_table(int i) const {
    return valid_slot(i) && attach_kind[i] == ATTACH_TABLE ? attach_table(i) : nullptr;
  }

  void set_attach_value(int i, std::intptr_t v) { set_slot(i, v, ATTACH_VALUE); }
  void set_attach_block(int i, void* block) {
    set_slot(i, reinterpret_cast<std::intptr_t>(block), ATTACH_BLOCK);
  }
  void set_attach_table(int i, symtable* t) {
    set_slot(i, reinterpret_cast<std::intptr_t>(t), ATTACH_TABLE);
  }
  void set_attach_binobj(int i, binobj* b) {
    set_slot(i, reinterpret_cast<std::intptr_t>(b), ATTACH_BINOBJ);
  }

  static bool valid_slot(int i) { return i >= 0 && i < symentry_slots; }

 private:
  void set_slot(int i, std::intptr_t v, std::uint8_t kind) {
    if (!valid_slot(i)) return;
    attach[i] = v;
    attach_kind[i] = kind;
  }
};

class symtable {
 public:
  symentry* head = nullptr;
  symentry* tail = nullptr;
  std::uint16_t level = 0;  // scope level of entries added from now on
  int trace = 1;            // bit 0: every named addition goes to the log

  symtable() = default;
  virtual ~symtable();
  symtable(const symtable&) = delete;
  symtable& operator=(const symtable&) = delete;

  // Appends a new entry (name may be null). Null when the memory cannot be obtained:
  // then IDS_27 goes to standard output and the log (level 4).
  symentry* add(const char* name, std::uint16_t type, std::uint32_t flags);
  // The entry named name with the highest level; of equal levels the one added last.
  symentry* find(const char* name) const;
  // The first entry for null, else the entry after e; null at the end.
  symentry* next(const symentry* e) const;
  // The entry at 0-based position n in creation order, null when the table is shorter.
  symentry* nth(int n) const;
  int count() const;

  static void free_attachments(symentry* e);
  static void free_attachment(symentry* e, int i);
  void clear();

  // Allocation of an entry block with the byte buffer's rounding rule (step 64);
  // null for a size of 0 or less, a size beyond int, or a failed allocation.
  static void* alloc(long long size, int step, long long* rounded = nullptr);

 private:
  // The named entries by name, each list in creation order, so that a lookup looks at
  // the entries of one name only (a scan of the whole list made every variable access
  // cost as much as the program had functions). The keys view the entries' own names.
  std::unordered_map<std::string_view, std::vector<symentry*>> by_name_;
};
