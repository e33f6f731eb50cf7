// The store's binary formats: the section copy stream and variant arrays in binary values.

#include "trs_storage.hpp"

#include <QBuffer>
#include <QDateTime>
#include <QTimeZone>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Stores numbers in little-endian order on every machine, without padding or type marks. Reader
// therefore has to ask for the same widths in the same order.
class Writer {
 public:
  explicit Writer(QIODevice& d) : d_(d) {}
  void u8(quint8 v) { d_.write(reinterpret_cast<const char*>(&v), 1); }
  void u16(quint16 v) { put(qToLittleEndian(v)); }
  void u32(quint32 v) { put(qToLittleEndian(v)); }
  void u64(quint64 v) { put(qToLittleEndian(v)); }
  // The bits travel as an integer, so that the byte order is settled in the same way as for u64()
  // and the value comes back exactly.
  void f64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
  }
  void bytes(const QByteArray& b) { d_.write(b); }
  void utf16(QStringView s) {
    for (QChar c : s) u16(c.unicode());
  }
  // One byte of length in characters (at most 255), then UTF-16 characters.
  void name(const QString& n) {
    const QStringView v = QStringView(n).left(255);
    u8(quint8(v.size()));
    utf16(v);
  }

 private:
  template <typename T>
  void put(T v) {
    d_.write(reinterpret_cast<const char*>(&v), sizeof v);
  }
  QIODevice& d_;
};

// Raises through fail() when the stream ends early.
class Reader {
 public:
  // The given function must throw: the readers below use the bytes without looking again, and u8()
  // would index an empty array.
  Reader(QIODevice& d, std::function<void()> fail) : d_(d), fail_(std::move(fail)) {}
  QByteArray take(qint64 n) {
    // Checked before reading, so that a damaged length raises instead of asking for a huge block
    // of memory.
    if (n < 0 || n > d_.bytesAvailable()) fail_();
    return d_.read(n);
  }
  quint8 u8() { return quint8(take(1).at(0)); }
  quint16 u16() { return qFromLittleEndian<quint16>(take(2).constData()); }
  quint32 u32() { return qFromLittleEndian<quint32>(take(4).constData()); }
  quint64 u64() { return qFromLittleEndian<quint64>(take(8).constData()); }
  double f64() {
    const quint64 bits = u64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  QString utf16(qint64 chars) {
    // The bytes are taken before the string is allocated, so a length beyond the end of the stream
    // fails first. The count is 64 bits wide, so doubling a 32-bit length can't overflow.
    const QByteArray b = take(chars * 2);
    QString s(chars, Qt::Uninitialized);
    for (qint64 i = 0; i < chars; ++i)
      s[i] = QChar(qFromLittleEndian<quint16>(b.constData() + 2 * i));
    return s;
  }
  QString name() { return utf16(u8()); }

 private:
  QIODevice& d_;
  std::function<void()> fail_;
};

}  // namespace

namespace {

// Writes the keys at indexes [first, second) as name, kind and value. An empty value is its kind
// alone. The width of each value must match the case in readValue(), because nothing in the stream
// marks where a key ends.
void writeKeys(Writer& w, const std::vector<TrsKeyItem>& keys, std::pair<int, int> run) {
  for (int i = run.first; i < run.second; ++i) {
    const TrsKeyItem& k = keys[size_t(i)];
    const TrsKeyValue& v = k.Value;
    w.name(k.Name);
    w.u16(v.kvType);
    switch (v.kvType) {
      case kvString:
        w.u32(quint32(v.Str.size() * 2));
        w.utf16(v.Str);
        break;
      case kvBinary:
        w.u32(quint32(v.Bytes.size()));
        w.bytes(v.Bytes);
        break;
      case kvInteger:
      case kvBoolean:
      case kvPointer: w.u32(quint32(v.Int)); break;
      case kvFloat:
      case kvDateTime: w.f64(v.Double); break;
      case kvCurrency:
      case kvInt64: w.u64(quint64(v.Int64)); break;
      case kvPoint:
        w.u32(quint32(v.Point.x));
        w.u32(quint32(v.Point.y));
        break;
      default: break;
    }
  }
}

// One value of the copy format; false for a kind the format does not know.
bool readValue(Reader& r, quint16 type, TrsKeyValue& v) {
  switch (type) {
    case kvEmpty: break;
    case kvString: {
      // The length counts bytes, not characters. An odd one, say 5, gives two characters, and the
      // byte left over is skipped to keep the next key aligned.
      const quint32 bytes = r.u32();
      v.SetString(r.utf16(bytes / 2));
      if (bytes % 2) r.take(1);
      break;
    }
    case kvBinary: v.SetBinary(r.take(r.u32())); break;
    // Casting back from unsigned restores the sign: -1 was written as 0xFFFFFFFF and is read as -1
    // again.
    case kvInteger: v.SetInteger(qint32(r.u32())); break;
    case kvBoolean: v.SetBoolean(r.u32() != 0); break;
    case kvPointer: v.SetPointer(r.u32()); break;
    case kvFloat: v.SetFloat(r.f64()); break;
    case kvDateTime: v.SetDateTime(r.f64()); break;
    case kvCurrency: v.SetCurrency(qint64(r.u64())); break;
    case kvInt64: v.SetInt64(qint64(r.u64())); break;
    case kvPoint: {
      TrsPoint p;
      p.x = qint32(r.u32());
      p.y = qint32(r.u32());
      v.SetPoint(p);
      break;
    }
    default: return false;
  }
  return true;
}

}  // namespace

// The format nests each child's copy inside its parent's. Both directions keep their own list
// of the sections they are inside, so that no depth of the tree can exhaust the stack.
void TrsStorage::writeSectionStream(int id, QIODevice& stream) {
  // A section is written as its child count, its key count, then each child as name and nested
  // copy, and its own keys last. A section with one key and an empty child "A" gives 1, 1, "A", 0,
  // 0, then the key. The name of the outermost section is not written, so the copy can be loaded
  // under another one.
  Writer w(stream);
  struct Open {
    int id;
    std::vector<int> children;
    size_t next = 0;
  };
  std::vector<Open> open;
  auto enter = [&](int sectionId) {
    open.push_back({sectionId, childrenOf(sectionId)});
    const auto keys = keys_.run(sectionId);
    w.u32(quint32(open.back().children.size()));
    w.u32(quint32(keys.second - keys.first));
  };
  enter(id);
  while (!open.empty()) {
    // This reference dies when enter() pushes onto the list, so the position is moved on first and
    // nothing touches top after that call.
    Open& top = open.back();
    if (top.next < top.children.size()) {
      const int child = top.children[top.next++];
      w.name(byId_.at(child).second);
      enter(child);
    } else {
      // The keys wait until the last child is finished, which is the order the reader expects.
      writeKeys(w, keys_.items(), keys_.run(top.id));
      open.pop_back();
    }
  }
}

void TrsStorage::readSectionStream(int id, QIODevice& stream, const QString& name) {
  auto fail = [&] {
    throw TrsException(TrsException::Library,
                       QStringLiteral("Can't load section \"%1\" from stream.").arg(name));
  };
  Reader r(stream, fail);
  struct Open {
    int id;
    quint32 sections;  // children still to read
    quint32 keys;
  };
  std::vector<Open> open;
  // Both counts are read on entry, but the key count is kept until the children are done, since
  // the keys follow them.
  auto enter = [&](int sectionId) {
    const quint32 sections = r.u32();
    const quint32 keys = r.u32();
    open.push_back({sectionId, sections, keys});
  };
  enter(id);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.sections > 0) {
      // Counted down before enter(), whose push may move the list and leave top dangling.
      --top.sections;
      const QString child = r.name();
      // Works by id and plain name, so a "\" inside a stored name doesn't split it into a path. A
      // child that exists already is reused.
      enter(AddChildSection(top.id, child));
      continue;
    }
    const int sectionId = top.id;
    for (quint32 i = 0, count = top.keys; i < count; ++i) {
      const QString keyName = r.name();
      TrsKeyValue v;
      // An unknown kind has to stop the load: its size is unknown too, so the start of the next
      // key can't be found.
      if (!readValue(r, r.u16(), v)) fail();
      FindOrAddKey(sectionId, keyName).Value.AssignValue(v);
    }
    open.pop_back();
  }
}

void TrsStorage::SectionSaveToStream(const QString& section, QIODevice& stream) {
  // Looked up without creating it: saving must not add a section. A missing one is written like an
  // empty one, as two zero counts, so the stream can still be loaded.
  const int id = resolveSection(section, false, false);
  if (id < 0) {
    Writer w(stream);
    w.u32(0);
    w.u32(0);
    return;
  }
  writeSectionStream(id, stream);
}

void TrsStorage::SectionLoadFromStream(const QString& section, QIODevice& stream) {
  const int id = resolveSection(section, false, true);
  if (id < 0) return;
  // Clear() takes no section, so the target is made current just for that call. The caller's
  // section and root text are then put back, and the reading itself goes by id.
  const int keep = current_;
  const QString keepText = rootText_;
  current_ = id;
  Clear();
  current_ = keep;
  rootText_ = keepText;
  readSectionStream(id, stream, section);
}

// ---- variant arrays --------------------------------------------------------------------------

namespace {

// Marks the type of each array element. The numbers are part of the stored values, so changing one
// would make arrays saved earlier unreadable.
enum VarType : quint32 {
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varDate = 7,
  varBoolean = 11,
  varByte = 17,
  varLongWord = 19,
  varInt64 = 20,
  varString = 0x100,
};

// Top bit of a string's length: set for UTF-16, clear for one byte per character. "abc" has length
// 3, while a single character above 255 has 0x80000002. The length counts bytes in both forms.
constexpr quint32 kWideFlag = 0x80000000u;
// Dates are stored as days since this moment, with the time of day as the fraction: 1.5 is noon
// UTC on 31 December 1899.
const double kDayZeroMs =
    double(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());

}  // namespace

void TrsStorage::WriteArray(const QString& key, const QVariantList& values) {
  // The whole array is built here first, so an element of an unsupported type raises before the
  // key is touched and its old value stays.
  QByteArray out;
  {
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    Writer w(buffer);
    w.u32(quint32(values.size()));
    for (const QVariant& value : values) {
      switch (value.typeId()) {
        case QMetaType::Short:
          w.u32(varSmallint);
          w.u16(quint16(value.value<short>()));
          break;
        case QMetaType::Int:
          w.u32(varInteger);
          w.u32(quint32(value.toInt()));
          break;
        case QMetaType::Float: {
          const float f = value.toFloat();
          quint32 bits;
          std::memcpy(&bits, &f, sizeof bits);
          w.u32(varSingle);
          w.u32(bits);
          break;
        }
        case QMetaType::Double:
          w.u32(varDouble);
          w.f64(value.toDouble());
          break;
        case QMetaType::QDateTime:
          w.u32(varDate);
          w.f64((double(value.toDateTime().toMSecsSinceEpoch()) - kDayZeroMs) / 86400000.0);
          break;
        case QMetaType::Bool:
          w.u32(varBoolean);
          w.u8(value.toBool() ? 1 : 0);
          break;
        case QMetaType::UChar:
          w.u32(varByte);
          w.u8(value.value<uchar>());
          break;
        case QMetaType::UInt:
          w.u32(varLongWord);
          w.u32(value.toUInt());
          break;
        case QMetaType::LongLong:
          w.u32(varInt64);
          w.u64(quint64(value.toLongLong()));
          break;
        case QMetaType::QString: {
          const QString s = value.toString();
          // Latin-1 covers the codes 0 to 255 exactly, so the short form loses nothing; one
          // character beyond that makes the whole string wide.
          const bool wide =
              std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 255; });
          w.u32(varString);
          if (wide) {
            w.u32(quint32(s.size() * 2) | kWideFlag);
            w.utf16(s);
          } else {
            w.u32(quint32(s.size()));
            w.bytes(s.toLatin1());
          }
          break;
        }
        default:
          throw TrsException(TrsException::SetValue,
                             QStringLiteral("Can't write value of key \"%1\" as %2 type.")
                                 .arg(key, QStringLiteral("array")));
      }
    }
  }
  if (TrsKeyValue* v = writableValue(key)) v->SetBinary(out);
}

QVariantList TrsStorage::ReadArray(const QString& key) {
  QString full;
  const TrsKeyValue* v = findValue(key, &full);
  // A missing or empty key gives an empty list, whereas a value of another kind raises an error
  // naming the key's full path.
  if (!v || v->kvType == kvEmpty) return {};
  auto fail = [&] {
    throw TrsException(TrsException::GetValue,
                       QStringLiteral("Can't read value of key \"%1\" as %2 type.")
                           .arg(full, QStringLiteral("array")));
  };
  if (v->kvType != kvBinary) fail();
  QByteArray bytes = v->Bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  Reader r(buffer, fail);
  QVariantList out;
  // No space is reserved from this count. If it is larger than the data, the loop ends in fail()
  // at the first missing element.
  const quint32 count = r.u32();
  for (quint32 i = 0; i < count; ++i) {
    switch (r.u32()) {
      case varSmallint: out << QVariant::fromValue(short(r.u16())); break;
      case varInteger: out << QVariant(qint32(r.u32())); break;
      case varSingle: {
        const quint32 bits = r.u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        out << QVariant(f);
        break;
      }
      case varDouble: out << QVariant(r.f64()); break;
      case varDate:
        // Rounded to the nearest millisecond, because a fraction of a day is seldom exact in
        // binary and cutting it off could lose one. The result is in UTC, whatever zone the
        // written value had.
        out << QVariant(QDateTime::fromMSecsSinceEpoch(
            qint64(std::llround(r.f64() * 86400000.0 + kDayZeroMs)), Qt::UTC));
        break;
      case varBoolean: out << QVariant(r.u8() != 0); break;
      case varByte: out << QVariant::fromValue(uchar(r.u8())); break;
      case varLongWord: out << QVariant(r.u32()); break;
      case varInt64: out << QVariant(qint64(r.u64())); break;
      case varString: {
        const quint32 len = r.u32();
        if (len & kWideFlag)
          out << QVariant(r.utf16((len & ~kWideFlag) / 2));
        else
          out << QVariant(QString::fromLatin1(r.take(len)));
        break;
      }
      default: fail();
    }
  }
  return out;
}
