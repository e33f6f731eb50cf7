// The to-do stream: exact layout, round trips of every field, tolerant reading of records from
// other writers, and damaged streams.

#include "todo_stream.hpp"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>

namespace tarn::project {
namespace {

// The values are chosen to show up mistakes: a negative index, texts beyond ASCII, and dates whose
// fractions are exact in binary, so that they can be compared for equality after a round trip.
TodoItem fullItem() {
  TodoItem item;
  item.Complete = true;
  item.Completion = 85;
  item.CompletionDate = 45000.5;
  item.CreationDate = 44000.25;
  item.DueDate = 0;
  item.ImageIndex = -7;
  item.Notes = {QStringLiteral("first line"), QStringLiteral("zweite Zeile äöü")};
  item.Priority = tpHighest;
  item.Resource = QStringLiteral("Bench 2");
  item.Status = tsInProgress;
  item.Subject = QStringLiteral("Timer \U0001F600 prüfen");  // a pair outside the BMP
  item.Tag = 123456789;
  item.TotalTime = 2.75;
  item.Project = QStringLiteral("hello");
  item.Category = QStringLiteral("Firmware");
  return item;
}

// Builds streams by hand.
class Bytes {
 public:
  Bytes& i32(int32_t v) { return raw(qToLittleEndian(v)); }
  // Takes the length from the payload, which must stay below 65536 bytes to fit the 16-bit length.
  Bytes& field(uint8_t tag, const QByteArray& payload) {
    return field(tag, uint16_t(payload.size()), payload);
  }
  // Takes the length separately, so that a test can write one that differs from what the field's
  // type needs. The head is three bytes: the tag, then the length with its low byte first.
  Bytes& field(uint8_t tag, uint16_t length, const QByteArray& payload) {
    out.append(char(tag));
    raw(qToLittleEndian(length));
    out.append(payload);
    return *this;
  }
  static QByteArray dbl(double v) {
    uint64_t bits;
    // Copies the bit pattern into an integer, so that its byte order can be fixed without changing
    // the number itself.
    std::memcpy(&bits, &v, 8);
    bits = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char*>(&bits), 8);
  }
  static QByteArray int32(int32_t v) {
    v = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
  }
  static QByteArray utf16(const QString& s) {
    QByteArray b;
    // Writes each 16-bit unit with its low byte first; a character outside the BMP is two units
    // and therefore takes four bytes.
    for (QChar c : s) {
      b.append(char(c.unicode() & 0xff));
      b.append(char(c.unicode() >> 8));
    }
    return b;
  }
  QByteArray out;

 private:
  // Appends the value as it lies in memory, so callers convert it to little-endian first.
  template <typename T>
  Bytes& raw(T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
};

TEST(TodoStream, OneEntryWithEmptyTextsIsNinetySevenBytes) {
  const QByteArray bytes = WriteTodoStream({TodoItem()});
  // 8 bytes for the entry count and the field count, 15 heads of 3 bytes (45), and 44 bytes of
  // fixed-size values make 97. Empty texts add only their heads.
  EXPECT_EQ(bytes.size(), 97);
  EXPECT_EQ(bytes.left(8), Bytes().i32(1).i32(15).out);
  // The first field heads: tag 1 length 1, tag 2 length 1, tag 3 length 8.
  EXPECT_EQ(bytes.mid(8, 3), QByteArray("\x01\x01\x00", 3));
  // Each head follows the value before it: 8 + 3 + 1 = 12 for the second field and 12 + 3 + 1 = 16
  // for the third.
  EXPECT_EQ(bytes.mid(12, 3), QByteArray("\x02\x01\x00", 3));
  EXPECT_EQ(bytes.mid(16, 3), QByteArray("\x03\x08\x00", 3));
  TodoList back;
  EXPECT_TRUE(ReadTodoStream(bytes, back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], TodoItem());
}

TEST(TodoStream, EmptyListIsTheCountAlone) {
  EXPECT_EQ(WriteTodoStream({}), Bytes().i32(0).out);
  // The list starts with an entry to show that reading replaces old content. A stream without a
  // single byte counts as a valid empty list.
  TodoList back{TodoItem()};
  EXPECT_TRUE(ReadTodoStream(QByteArray(), back));
  EXPECT_TRUE(back.empty());
}

TEST(TodoStream, EveryFieldRoundTrips) {
  TodoItem second;
  second.Subject = QStringLiteral("second");
  // One empty line is written as a lone line end and no lines as nothing at all, so the two must
  // stay different after reading.
  second.Notes = {QString()};  // one empty line
  const TodoList items{fullItem(), second, TodoItem()};
  TodoList back;
  EXPECT_TRUE(ReadTodoStream(WriteTodoStream(items), back));
  EXPECT_EQ(back, items);
}

TEST(TodoStream, NotesAreLinesEndedByCrLf) {
  TodoItem item;
  item.Notes = {QStringLiteral("a"), QStringLiteral("b")};
  const QByteArray bytes = WriteTodoStream({item});
  // The last line gets its line end too: "a" and "b" become six characters, that is 12 bytes under
  // tag 7.
  EXPECT_TRUE(bytes.contains(Bytes().field(7, Bytes::utf16(QStringLiteral("a\r\nb\r\n"))).out));
}

TEST(TodoStream, FieldsInAnotherOrderMissingOrUnknownLoad) {
  Bytes b;
  b.i32(1).i32(4);
  b.field(11, Bytes::utf16(QStringLiteral("subject")));
  b.field(99, QByteArray("xyz"));  // unknown: skipped by its length
  // 0x32 is 50, the completion expected below.
  b.field(2, QByteArray("\x32", 1));
  b.field(6, Bytes::int32(42));
  TodoList back;
  EXPECT_TRUE(ReadTodoStream(b.out, back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Subject, QStringLiteral("subject"));
  EXPECT_EQ(back[0].Completion, 50);
  EXPECT_EQ(back[0].ImageIndex, 42);
  EXPECT_EQ(back[0].Priority, TodoItem().Priority);  // missing: the default
}

// Completion and priority out of range are brought into it when read; the largest values in
// range stay as they are.
TEST(TodoStream, CompletionAndPriorityAreClampedWhenRead) {
  struct Case {
    uint8_t completion, priority, want_completion, want_priority;
  };
  for (const Case c : {Case{250, 9, 100, tpHighest}, Case{101, 5, 100, tpHighest},
                       Case{100, 4, 100, tpHighest}, Case{0, 0, 0, tpLowest}}) {
    SCOPED_TRACE(int(c.completion));
    Bytes b;
    b.i32(1).i32(2);
    // 250 must be read as an unsigned byte: taken as signed it would be -6 and end up at 0 instead
    // of 100.
    b.field(2, QByteArray(1, char(c.completion)));
    b.field(8, QByteArray(1, char(c.priority)));
    TodoList back;
    EXPECT_TRUE(ReadTodoStream(b.out, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Completion, c.want_completion);
    EXPECT_EQ(back[0].Priority, c.want_priority);
  }
}

TEST(TodoStream, FixedFieldsOfWrongLength) {
  Bytes b;
  b.i32(1).i32(4);
  // Longer: the field takes its 8 bytes, the rest of the length is skipped.
  b.field(3, Bytes::dbl(12.5) + QByteArray("\xAA\xBB", 2));
  // Shorter: the default stays, the bytes are skipped.
  b.field(6, QByteArray("\x01\x02", 2));
  // A one-byte field with length 0 has no value to read, so the default priority stays.
  b.field(8, 0, QByteArray());
  // Proves that the reader skipped exactly the stated lengths: one byte off in the fields before,
  // and this subject would not be found.
  b.field(11, Bytes::utf16(QStringLiteral("after")));
  TodoList back;
  EXPECT_TRUE(ReadTodoStream(b.out, back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].CompletionDate, 12.5);
  EXPECT_EQ(back[0].ImageIndex, TodoItem().ImageIndex);
  EXPECT_EQ(back[0].Priority, TodoItem().Priority);
  EXPECT_EQ(back[0].Subject, QStringLiteral("after"));
}

TEST(TodoStream, HugeCountMakesNoMoreEntriesThanTheBytesHold) {
  Bytes b;
  // The count claims over two billion entries, but the 8 bytes after it hold just two entries of
  // zero fields. Both are kept and the result is false, because the stream ends before the count
  // is reached.
  b.i32(0x7fffffff).i32(0).i32(0);
  TodoList back;
  EXPECT_FALSE(ReadTodoStream(b.out, back));
  EXPECT_EQ(back.size(), 2u);
  Bytes negative;
  // A negative count is read as an empty list and succeeds; the two entries from the previous read
  // are gone.
  negative.i32(-5).i32(0);
  EXPECT_TRUE(ReadTodoStream(negative.out, back));
  EXPECT_TRUE(back.empty());
}

TEST(TodoStream, EveryTruncationKeepsTheEntriesReadBefore) {
  TodoItem first = fullItem();
  TodoItem second;
  second.Subject = QStringLiteral("second");
  const QByteArray whole = WriteTodoStream({first, second});
  // The entry count takes four bytes whatever its value, so the length of a stream with the first
  // entry alone is also the place where that entry ends in the longer stream.
  const qsizetype first_end = WriteTodoStream({first}).size();
  for (qsizetype n = 0; n < whole.size(); ++n) {
    TodoList back;
    // Of all the cuts, only the empty stream is valid. A cut exactly at first_end still fails, as
    // the second entry is missing, but the first one is complete and kept.
    EXPECT_EQ(ReadTodoStream(whole.left(n), back), n == 0) << n;
    const size_t expected = n >= first_end ? 1u : 0u;
    ASSERT_EQ(back.size(), expected) << n;
    if (expected == 1) {
      EXPECT_EQ(back[0], first) << n;
    }
  }
}

TEST(TodoStream, LongTextIsCutWithoutSplittingAPair) {
  TodoItem item;
  // The text is one unit too long, and cutting at kTodoTextMax would leave the first half of the
  // pair behind. The whole pair is dropped, which leaves one unit less than the maximum.
  item.Subject = QString(kTodoTextMax - 1, QLatin1Char('x')) + QStringLiteral("\U0001F600");
  item.Resource = QString(kTodoTextMax + 10, QLatin1Char('r'));
  TodoList back;
  EXPECT_TRUE(ReadTodoStream(WriteTodoStream({item}), back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Subject, QString(kTodoTextMax - 1, QLatin1Char('x')));
  EXPECT_EQ(back[0].Resource.size(), kTodoTextMax);
  EXPECT_EQ(CutTodoText(QStringLiteral("short")), QStringLiteral("short"));
}

TEST(TodoDates, DaysSince18991230) {
  EXPECT_EQ(TodoDateFromDate(QDate(1899, 12, 30)), 0.0);
  EXPECT_EQ(TodoDateFromDate(QDate(2000, 1, 1)), 36526.0);
  // The fraction is the time of day and does not move the date.
  EXPECT_EQ(TodoDateToDate(36526.75), QDate(2000, 1, 1));
  // Day 0 can be written, as the first check shows, but reads back as no date. A number far beyond
  // the calendar must also give an invalid date rather than overflow.
  EXPECT_FALSE(TodoDateToDate(0).isValid());
  EXPECT_FALSE(TodoDateToDate(1e300).isValid());
}

}  // namespace
}  // namespace tarn::project
