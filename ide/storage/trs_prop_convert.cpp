/*
 * Moves values between a property's callbacks and a TrsKeyValue. Reading picks the key kind from
 * the property kind; writing converts the stored value to what the setter expects, by the trs
 * conversions or by looking up identifiers. The conversion comes before any setter call, so a
 * value that fails to convert throws while the property is still unchanged. A property without the
 * needed callbacks reads as nothing and ignores writes.
 */
#include "trs_prop_convert.hpp"

#include "trs_exception.hpp"

#include <QStringList>

namespace {

[[noreturn]] void notConvertible(const QString& key_path, const QString& text) {
  throw TrsConvertError(QStringLiteral("'%1' is no valid value for %2").arg(text, key_path));
}

QString boolText(bool b) {
  return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Bit i stands for names[i], so bits 5 with names a, b, c gives "[a,c]" and 0 gives "[]". Bits
// without a name are left out, and the limit of 32 keeps the shift defined.
QString setText(unsigned bits, const QStringList& names) {
  QStringList members;
  for (qsizetype i = 0; i < names.size() && i < 32; ++i) {
    if (bits & (1u << i)) members << names[i];
  }
  return u'[' + members.join(u',') + u']';
}

// One item of a collection as text.
QString itemText(TrsPropKind kind, const QVariant& v, const QStringList& names) {
  switch (kind) {
    case TrsPropKind::Boolean: return boolText(v.toBool());
    case TrsPropKind::Enum: {
      const int i = v.toInt();
      // An index without an identifier is written as its number.
      return i >= 0 && i < names.size() ? names[i] : QString::number(i);
    }
    // QString::number ignores the locale, so the decimal sign is a point and can't be mistaken for
    // the comma between items.
    case TrsPropKind::Float: return QString::number(v.toDouble(), 'g', 15);
    case TrsPropKind::Set: return setText(v.toUInt(), names);
    default: return v.toString();
  }
}

// Ignores case and surrounding blanks; the first match wins, and -1 means no match.
int enumIndex(const QStringList& names, const QString& text) {
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (names[i].compare(text.trimmed(), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Goes through a string key value so that collection items accept the same spellings as a single
// Boolean key. The exception becomes a flag because the key path isn't known here; itemValue
// raises the error that names it.
bool boolFromText(const QString& text, bool* ok) {
  TrsKeyValue v;
  v.SetString(text);
  try {
    *ok = true;
    return trs::ToBoolean(v, TrsFormatSettings::System(), QString());
  } catch (const TrsException&) {
    *ok = false;
    return false;
  }
}

unsigned setFromText(const QString& text, const QStringList& names, const QString& key_path) {
  QString s = text.trimmed();
  // The brackets are optional, and with empty parts skipped "[]" gives 0.
  if (s.startsWith(u'[') && s.endsWith(u']')) s = s.mid(1, s.size() - 2);
  unsigned bits = 0;
  for (const QString& part : s.split(u',', Qt::SkipEmptyParts)) {
    const int i = enumIndex(names, part);
    // One unknown identifier rejects the whole set instead of dropping that member.
    if (i < 0 || i >= 32) notConvertible(key_path, text);
    bits |= 1u << i;
  }
  return bits;
}

// A piece of a collection text into an item value of the given kind.
QVariant itemValue(TrsPropKind kind, const QString& piece, const QStringList& names,
                   const QString& key_path) {
  bool ok = true;
  QVariant v;
  switch (kind) {
    case TrsPropKind::Integer: v = piece.trimmed().toInt(&ok); break;
    case TrsPropKind::Int64: v = piece.trimmed().toLongLong(&ok); break;
    case TrsPropKind::Float: v = piece.trimmed().toDouble(&ok); break;
    case TrsPropKind::Boolean: v = boolFromText(piece, &ok); break;
    case TrsPropKind::Enum: {
      int i = enumIndex(names, piece);
      // Identifiers are tried before numbers. With three names, "1" gives 1 if no name matches it,
      // while "7" parses but fails the range check below.
      if (i < 0) i = piece.trimmed().toInt(&ok);
      ok = ok && i >= 0 && i < names.size();
      v = i;
      break;
    }
    case TrsPropKind::Set: v = setFromText(piece, names, key_path); break;
    default: v = piece; break;
  }
  if (!ok) notConvertible(key_path, piece);
  return v;
}

}  // namespace

std::optional<TrsKeyValue> TrsReadProperty(const TrsPublishedProperty& p, bool enum_as_integer,
                                           const TrsFormatSettings&) {
  TrsKeyValue out;
  if (p.kind == TrsPropKind::Collection) {
    if (!p.count || !p.get_item) return std::nullopt;
    const int n = p.count();
    QStringList pieces;
    for (int i = 0; i < n; ++i) pieces << itemText(p.item_kind, p.get_item(i), p.names);
    out.SetString(n == 0 ? QString() : u'"' + pieces.join(u',') + u'"');
    return out;
  }
  if (!p.get) return std::nullopt;
  const QVariant v = p.get();
  // An invalid variant is how a getter says that it has no value.
  if (!v.isValid()) return std::nullopt;
  switch (p.kind) {
    case TrsPropKind::Integer: out.SetInteger(v.toInt()); break;
    case TrsPropKind::Boolean:
      if (enum_as_integer) {
        out.SetInteger(v.toBool() ? 1 : 0);
      } else {
        out.SetString(boolText(v.toBool()));
      }
      break;
    case TrsPropKind::Enum:
      if (enum_as_integer) {
        out.SetInteger(v.toInt());
      } else {
        out.SetString(itemText(TrsPropKind::Enum, v, p.names));
      }
      break;
    case TrsPropKind::Float: out.SetFloat(v.toDouble()); break;
    case TrsPropKind::Int64: out.SetInt64(v.toLongLong()); break;
    case TrsPropKind::Set: out.SetString(setText(v.toUInt(), p.names)); break;
    case TrsPropKind::StringList: {
      QString text;
      for (const QString& line : v.toStringList()) text += line + QStringLiteral("\r\n");
      out.SetString(text);
      break;
    }
    case TrsPropKind::String:
    case TrsPropKind::Collection: out.SetString(v.toString()); break;
  }
  return out;
}

void TrsWriteProperty(const TrsPublishedProperty& p, const TrsKeyValue& value, bool keep_item_count,
                      const TrsFormatSettings& fs, const QString& key_path) {
  if (p.kind == TrsPropKind::Collection) {
    if (!p.count || !p.set_item) return;
    QString text = trs::ToText(value, fs, key_path);
    // Text without the quotes is accepted too; the length test keeps a lone quote from counting as
    // both ends.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
      text = text.mid(1, text.size() - 2);
    }
    // Splitting an empty text would give one empty piece, so it is handled apart and means no
    // items.
    const QStringList pieces = text.isEmpty() ? QStringList() : text.split(u',');
    // Convert every piece first, so that a damaged value changes nothing.
    std::vector<QVariant> items;
    for (const QString& piece : pieces) {
      items.push_back(itemValue(p.item_kind, piece, p.names, key_path));
    }
    if (!keep_item_count && p.resize) p.resize(static_cast<int>(items.size()));
    // The count is read after the resize. If the item count is kept, three items and five pieces
    // set the first three and ignore the rest; five items and three pieces leave the last two as
    // they were.
    const int n = std::min(p.count(), static_cast<int>(items.size()));
    for (int i = 0; i < n; ++i) p.set_item(i, items[size_t(i)]);
    return;
  }
  if (!p.set) return;
  switch (p.kind) {
    case TrsPropKind::Integer: p.set(trs::ToInteger(value, fs, key_path)); break;
    case TrsPropKind::Boolean: p.set(trs::ToBoolean(value, fs, key_path)); break;
    case TrsPropKind::Enum: {
      int i = -1;
      // Integer kinds are taken as the index itself; any other kind must match an identifier by
      // its text.
      if (value.kvType == kvInteger || value.kvType == kvInt64) {
        i = trs::ToInteger(value, fs, key_path);
      } else {
        const QString text = trs::ToText(value, fs, key_path);
        i = enumIndex(p.names, text);
        if (i < 0) notConvertible(key_path, text);
      }
      // Keeps a stored integer that has no identifier from reaching the setter.
      if (i < 0 || i >= p.names.size()) notConvertible(key_path, QString::number(i));
      p.set(i);
      break;
    }
    case TrsPropKind::Float: p.set(trs::ToFloat(value, fs, key_path)); break;
    case TrsPropKind::Int64:
      // int64_t may be a different type from qint64 (long against long long), so the variant's
      // type is fixed explicitly.
      p.set(QVariant::fromValue<qint64>(trs::ToInt64(value, fs, key_path)));
      break;
    case TrsPropKind::Set:
      // An integer is the bit mask itself: 5 sets bits 0 and 2.
      if (value.kvType == kvInteger) {
        p.set(static_cast<unsigned>(trs::ToInteger(value, fs, key_path)));
      } else {
        p.set(setFromText(trs::ToText(value, fs, key_path), p.names, key_path));
      }
      break;
    case TrsPropKind::StringList: {
      QString text = trs::ToText(value, fs, key_path);
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      QStringList lines = text.split(u'\n');
      // Reading ends each line with CR LF, so the split leaves one empty piece at the end.
      // Removing just that one keeps real empty lines: "a", "" is stored as "a\r\n\r\n" and comes
      // back as two lines, and an empty text gives an empty list.
      if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
      p.set(lines);
      break;
    }
    case TrsPropKind::String:
    case TrsPropKind::Collection: p.set(trs::ToText(value, fs, key_path)); break;
  }
}

// A failed conversion gives an empty text, the same as a stored empty string, so the caller needs
// no handler for it.
QString TrsValueText(const TrsKeyValue& value, const TrsFormatSettings& fs) {
  try {
    return trs::ToText(value, fs, QString());
  } catch (const TrsException&) {
    return QString();
  }
}
