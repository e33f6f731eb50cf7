/*
 * Converts a to-do list to its binary record form and back, and converts dates to and from the
 * stored day numbers. Writing runs each entry through Writer, which puts a tag and a length before
 * every field. Reading runs Reader over the bytes, and its methods return false once too few are
 * left; that result passes up through readRecord() to ReadTodoStream(), which keeps the entries
 * finished so far. Because each field carries its length, the reader can step over tags it does
 * not know and stay in line with the next field.
 */
#include "todo_stream.hpp"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tarn::project {

namespace {

// Julian day of day 0 in the date fields. 1 January 1900 has Julian day 2415021 and is therefore
// stored as 2.
constexpr qint64 kJulianDayOf18991230 = 2415019;

class Writer {
 public:
  void u8(uint8_t v) { out_.append(char(v)); }
  void u16(uint16_t v) { raw(qToLittleEndian(v)); }
  void i32(int32_t v) { raw(qToLittleEndian(v)); }
  void f64(double v) {
    // The double is turned into an integer of the same bits, so that the byte order can be set on
    // it.
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    raw(qToLittleEndian(bits));
  }
  // The length counts the payload alone, without the three bytes of tag and length.
  void head(uint8_t tag, uint16_t length) {
    u8(tag);
    u16(length);
  }
  void field8(uint8_t tag, uint8_t v) {
    head(tag, 1);
    u8(v);
  }
  void field32(uint8_t tag, int32_t v) {
    head(tag, 4);
    i32(v);
  }
  void fieldDouble(uint8_t tag, double v) {
    head(tag, 8);
    f64(v);
  }
  void fieldText(uint8_t tag, const QString& text) {
    const QString cut = CutTodoText(text);
    // Two bytes per UTF-16 unit. At the longest text this is 32767 * 2 = 65534, which still fits
    // the 16-bit length.
    head(tag, uint16_t(cut.size() * 2));
    for (const QChar c : cut) u16(c.unicode());
  }
  QByteArray take() { return std::move(out_); }

 private:
  template <typename T>
  void raw(T v) {
    out_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  QByteArray out_;
};

// Keeps a reference to the bytes, so they must outlive the reader. A read that finds too few bytes
// fails without moving the position or changing the target.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : data_(bytes) {}
  qsizetype left() const { return data_.size() - pos_; }
  bool u8(uint8_t& v) {
    if (left() < 1) return false;
    v = uint8_t(data_[pos_++]);
    return true;
  }
  bool u16(uint16_t& v) { return raw(v); }
  bool i32(int32_t& v) { return raw(v); }
  bool f64(double& v) {
    uint64_t bits = 0;
    if (!raw(bits)) return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }
  bool skip(qsizetype n) {
    if (left() < n) return false;
    pos_ += n;
    return true;
  }
  bool text(qsizetype bytes, QString& v) {
    if (left() < bytes) return false;
    // An odd length leaves one byte over: with 5 bytes two units are read, and the position still
    // moves on by 5 to reach the next field.
    const qsizetype units = bytes / 2;
    QString s(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
      const auto lo = uint8_t(data_[pos_ + 2 * i]);
      const auto hi = uint8_t(data_[pos_ + 2 * i + 1]);
      s[i] = QChar(char16_t(lo | (hi << 8)));
    }
    pos_ += bytes;
    v = s;
    return true;
  }

 private:
  template <typename T>
  bool raw(T& v) {
    if (left() < qsizetype(sizeof v)) return false;
    T le;
    // Copied instead of read through a cast pointer, because a field can start at an unaligned
    // position.
    std::memcpy(&le, data_.constData() + pos_, sizeof le);
    v = qFromLittleEndian(le);
    pos_ += sizeof v;
    return true;
  }
  const QByteArray& data_;
  qsizetype pos_ = 0;
};

// Every line gets an ending, the last one too, so a single empty line becomes "\r\n" and stays
// distinct from no notes at all.
QString notesText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

QStringList notesLines(const QString& text) {
  if (text.isEmpty()) return {};
  QString t = text;
  // The pairs are replaced first; otherwise the "\r" of each pair would turn into a line break of
  // its own and add empty lines.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = t.split(QLatin1Char('\n'));
  // The ending after the last line leaves an empty piece behind it: "a\r\nb\r\n" splits into "a",
  // "b" and "", and the last is dropped.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A fixed-size field: `size` bytes when the length holds them (the rest skipped), else the
// default stays and the length is skipped.
template <typename T, typename Read>
bool fixedField(Reader& in, uint16_t length, qsizetype size, T& field, Read read) {
  if (length < size) return in.skip(length);
  // Read into a local first, so that the field keeps its default when the stream ends here.
  T v{};
  if (!read(v)) return false;
  field = v;
  // Moves past what a longer field has left: with length 10 for a double, 8 bytes are read and 2
  // skipped.
  return in.skip(length - size);
}

// Reads one record into `item`; false when the stream ends inside it.
bool readRecord(Reader& in, TodoItem& item) {
  int32_t fields = 0;
  if (!in.i32(fields)) return false;
  // A field count of zero or below reads no fields and leaves the entry at its defaults.
  for (int32_t f = 0; f < fields; ++f) {
    uint8_t tag = 0;
    uint16_t length = 0;
    if (!in.u8(tag) || !in.u16(length)) return false;
    auto byte = [&](auto& field) {
      uint8_t v = 0;
      const bool ok = fixedField(in, length, 1, v, [&](uint8_t& x) { return in.u8(x); });
      // With an empty payload fixedField() succeeds but `v` is still 0, so the length is checked
      // again to keep the default instead of storing that 0.
      if (ok && length >= 1) field = static_cast<std::remove_reference_t<decltype(field)>>(v);
      return ok;
    };
    auto dbl = [&](double& field) {
      return fixedField(in, length, 8, field, [&](double& x) { return in.f64(x); });
    };
    auto int32 = [&](int32_t& field) {
      return fixedField(in, length, 4, field, [&](int32_t& x) { return in.i32(x); });
    };
    bool ok = true;
    switch (tag) {
      case kTagComplete: {
        // Starts from the present value, so an empty payload leaves it as it is. Any byte other
        // than 0 counts as complete.
        uint8_t v = item.Complete ? 1 : 0;
        ok = byte(v);
        item.Complete = v != 0;
        break;
      }
      case kTagCompletion: ok = byte(item.Completion); break;
      case kTagCompletionDate: ok = dbl(item.CompletionDate); break;
      case kTagCreationDate: ok = dbl(item.CreationDate); break;
      case kTagDueDate: ok = dbl(item.DueDate); break;
      case kTagImageIndex: ok = int32(item.ImageIndex); break;
      case kTagNotes: {
        QString text;
        ok = in.text(length, text);
        if (ok) item.Notes = notesLines(text);
        break;
      }
      case kTagPriority: ok = byte(item.Priority); break;
      case kTagResource: ok = in.text(length, item.Resource); break;
      case kTagStatus: ok = byte(item.Status); break;
      case kTagSubject: ok = in.text(length, item.Subject); break;
      case kTagTag: ok = int32(item.Tag); break;
      case kTagTotalTime: ok = dbl(item.TotalTime); break;
      case kTagProject: ok = in.text(length, item.Project); break;
      case kTagCategory: ok = in.text(length, item.Category); break;
      default: ok = in.skip(length); break;
    }
    if (!ok) return false;
  }
  // Values out of their range (a hand-edited or damaged file) are brought into it: a completion
  // over 100 % drew its bar across the next column.
  item.Completion = std::min<uint8_t>(item.Completion, 100);
  item.Priority = std::min<uint8_t>(item.Priority, tpHighest);
  return true;
}

}  // namespace

// Day 0 itself, 30 December 1899, also gives 0 and so reads back as no date.
double TodoDateFromDate(const QDate& date) {
  if (!date.isValid()) return 0;
  return double(date.toJulianDay() - kJulianDayOf18991230);
}

QDate TodoDateToDate(double days) {
  // The range is checked before the cast, since converting a double too large for qint64 is
  // undefined. Written with a negation so that NaN, for which both comparisons are false, is
  // refused too.
  if (days == 0 || !(days > -700000 && days < 3000000)) return {};
  // The cast drops the time of day: 45292.75 gives day 45292, 1 January 2024.
  return QDate::fromJulianDay(kJulianDayOf18991230 + qint64(days));
}

QString CutTodoText(const QString& text) {
  if (text.size() <= kTodoTextMax) return text;
  qsizetype n = kTodoTextMax;
  // If the last kept unit is the first half of a pair, it goes too, and 32766 units remain.
  if (text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

QByteArray WriteTodoStream(const TodoList& items) {
  Writer out;
  out.i32(int32_t(items.size()));
  for (const TodoItem& item : items) {
    // The number of fields written below. It must match them exactly, or a reader would take the
    // next entry's bytes for fields or the other way round.
    out.i32(15);
    out.field8(kTagComplete, item.Complete ? 1 : 0);
    out.field8(kTagCompletion, item.Completion);
    out.fieldDouble(kTagCompletionDate, item.CompletionDate);
    out.fieldDouble(kTagCreationDate, item.CreationDate);
    out.fieldDouble(kTagDueDate, item.DueDate);
    out.field32(kTagImageIndex, item.ImageIndex);
    out.fieldText(kTagNotes, notesText(item.Notes));
    out.field8(kTagPriority, item.Priority);
    out.fieldText(kTagResource, item.Resource);
    out.field8(kTagStatus, item.Status);
    out.fieldText(kTagSubject, item.Subject);
    out.field32(kTagTag, item.Tag);
    out.fieldDouble(kTagTotalTime, item.TotalTime);
    out.fieldText(kTagProject, item.Project);
    out.fieldText(kTagCategory, item.Category);
  }
  return out.take();
}

bool ReadTodoStream(const QByteArray& bytes, TodoList& items) {
  items.clear();
  // No bytes at all mean an empty list and count as success, as does a count of zero or below.
  if (bytes.isEmpty()) return true;
  Reader in(bytes);
  int32_t count = 0;
  if (!in.i32(count)) return false;
  if (count <= 0) return true;
  // Every record takes at least its field count: no more entries than the bytes can hold.
  const qsizetype fit = in.left() / 4;
  // With 10 bytes left, at most 10 / 4 = 2 entries fit. A count of 5 then reads no more than two
  // and returns false, and a huge count cannot make the loop run away.
  const bool complete = qsizetype(count) <= fit;
  const qsizetype n = std::min<qsizetype>(count, fit);
  for (qsizetype i = 0; i < n; ++i) {
    TodoItem item;
    // The entry that broke off is dropped whole; the ones before it stay in `items`.
    if (!readRecord(in, item)) return false;
    items.push_back(std::move(item));
  }
  return complete;
}

}  // namespace tarn::project
