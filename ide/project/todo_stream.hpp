#pragma once
// The to-do stream: the binary record form of a to-do list kept in the project file under
// "\TodoList". Little-endian throughout: the entry count (int32), then per entry the field count
// (int32) and that many tagged fields (tag uint8, payload length uint16, payload). The writer
// writes the fifteen fields of an entry in tag order 1 to 15.

#include "todo_item.hpp"

#include <QByteArray>
#include <QString>

namespace tarn::project {

// Tags of the fields.
enum TodoTag : uint8_t {
  kTagComplete = 1,
  kTagCompletion = 2,
  kTagCompletionDate = 3,
  kTagCreationDate = 4,
  kTagDueDate = 5,
  kTagImageIndex = 6,
  kTagNotes = 7,
  kTagPriority = 8,
  kTagResource = 9,
  kTagStatus = 10,
  kTagSubject = 11,
  kTagTag = 12,
  kTagTotalTime = 13,
  kTagProject = 14,
  kTagCategory = 15,
};

// The longest text a field can hold: its byte length must fit the 16-bit length.
inline constexpr qsizetype kTodoTextMax = 32767;

// A text cut to at most kTodoTextMax UTF-16 units, never between the two halves of a pair.
QString CutTodoText(const QString& text);

QByteArray WriteTodoStream(const TodoList& items);

// Reads a stream into `items` (emptied first). Fields may come in any order or be missing (the
// entry keeps its defaults); unknown tags are skipped by their length; a fixed-size field takes
// its own size and skips the rest of a longer length, and keeps its default for a shorter one.
// A stream that ends inside an entry keeps the entries read before it and returns false; so does
// an entry count that the remaining bytes cannot hold (the entries that fit are read).
bool ReadTodoStream(const QByteArray& bytes, TodoList& items);

}  // namespace tarn::project
