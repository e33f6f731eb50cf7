// Reading the store's XML dialect into the tree.

#include "trs_code_page.hpp"
#include "trs_exception.hpp"
#include "trs_storage.hpp"
#include "trs_xml_data.hpp"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

namespace {

[[noreturn]] void parseError(const char* text) {
  throw TrsException(TrsException::Parser, QString::fromLatin1(text));
}

const char kMissingBegin[] = "Missing begin tag mark.";
const char kMissingEnd[] = "Missing end tag mark.";
const char kMissingEquality[] = "Missing equality sign.";
const char kMissingQuote[] = "Missing quotation mark.";
const char kUnexpectedEnd[] = "Unexpected end of file.";
const char kNoEntityEnd[] = "No end mark in the entity.";
const char kUnknownEntity[] = "Unknown entity.";

// Just the four blanks of XML; QChar::isSpace would also skip characters such as the no-break
// space.
bool isBlank(QChar c) {
  return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
         c == QLatin1Char(' ');
}

// The encoding an XML declaration at the start names, in lower case; empty when none does.
QByteArray declaredEncoding(const QByteArray& bytes) {
  // The declaration must start at the very first byte; after a blank line or a byte-order mark it
  // counts as absent.
  if (!bytes.startsWith("<?xml")) return {};
  const qsizetype end = bytes.indexOf("?>");
  if (end < 0) return {};
  static const QRegularExpression kEncoding(
      QStringLiteral(R"re(\sencoding\s*=\s*["']([A-Za-z0-9._-]+)["'])re"));
  // Only the bytes before "?>" are searched, so an attribute called encoding further down cannot
  // match. Latin-1 turns each byte into one character and cannot fail.
  const QRegularExpressionMatch m = kEncoding.match(QString::fromLatin1(bytes.first(end)));
  return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

// 8-bit text: UTF-8 when the declaration says so, or when it names no encoding (XML's rule,
// for files written by hand) and the bytes are valid UTF-8. The program's own files name no
// encoding and hold the 8-bit code page; one with a character beyond ASCII is not valid UTF-8
// and is read as before.
QString decodeEightBit(const QByteArray& bytes) {
  const QByteArray declared = declaredEncoding(bytes);
  // A declared encoding other than UTF-8 goes straight to the code page, whatever its name.
  if (declared.isEmpty() || declared == "utf-8" || declared == "utf8") {
    // A byte-order mark stays a character: it is no begin tag mark, as before.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoder works only when its result is turned into a QString, so this must come before
    // hasError(). A lone byte E9, for example, is an error here and sends the whole text to the
    // code page, even if UTF-8 was declared.
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
  }
  return trs::DecodeCodePage(bytes);
}

// The file's bytes as text: UTF-16 after a byte-order mark, else 8-bit text.
QString decodeText(const QByteArray& bytes) {
  if (bytes.size() >= 2) {
    // Read as little-endian, the bytes FF FE give 0xFEFF and mean little-endian text; FE FF give
    // 0xFFFE and mean big-endian.
    const quint16 mark = qFromLittleEndian<quint16>(bytes.constData());
    if (mark == 0xFEFF || mark == 0xFFFE) {
      // The mark is left out of the text, and an odd last byte is dropped: 7 bytes give (7 - 2) /
      // 2 = 2 units.
      const qsizetype units = (bytes.size() - 2) / 2;
      QString s(units, Qt::Uninitialized);
      for (qsizetype i = 0; i < units; ++i) {
        const char* p = bytes.constData() + 2 + 2 * i;
        s[i] = QChar(mark == 0xFEFF ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p));
      }
      return s;
    }
  }
  return decodeEightBit(bytes);
}

struct Attribute {
  QString name;
  QString value;  // raw; entities are decoded when the value is used
};

}  // namespace

namespace trs {

// Entities of attribute values and key texts.
QString DecodeEntities(const QString& s) {
  if (!s.contains(QLatin1Char('&'))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size();) {
    const QChar c = s.at(i);
    if (c != QLatin1Char('&')) {
      out += c;
      ++i;
      continue;
    }
    // The entity runs to the next semicolon, however far away. A bare "&" is thus an error: "AT&T"
    // has no end mark, and in "a & b;" the entity " b" is unknown.
    const qsizetype semi = s.indexOf(QLatin1Char(';'), i + 1);
    if (semi < 0) parseError(kNoEntityEnd);
    const QString entity = s.mid(i + 1, semi - i - 1);
    if (entity.startsWith(QLatin1Char('#'))) {
      const bool hex = entity.size() > 1 &&
                       (entity.at(1) == QLatin1Char('x') || entity.at(1) == QLatin1Char('X'));
      const QString digits = entity.mid(hex ? 2 : 1);
      // Each digit is checked here because toULongLong would also accept blanks and a sign. For
      // "&#x41;" the digits are "41", read in base 16 as 65, the letter A; "&#;" has none and
      // fails.
      bool ok = !digits.isEmpty();
      for (QChar d : digits)
        ok = ok && d.unicode() < 128 &&
             (hex ? std::isxdigit(d.unicode()) != 0 : std::isdigit(d.unicode()) != 0);
      const qulonglong code = ok ? digits.toULongLong(&ok, hex ? 16 : 10) : 0;
      // ok is also false when the number overflows; 0x10FFFF is the last Unicode code point.
      if (!ok || code > 0x10FFFF)
        throw TrsConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(entity.mid(1)));
      const char32_t ucs = char32_t(code);
      // A code above 0xFFFF becomes two QChars, a surrogate pair.
      out += QString::fromUcs4(&ucs, 1);
    } else {
      // The names cr, lf and tab go beyond the five that XML predefines.
      static const struct {
        const char* name;
        char ch;
      } named[] = {{"amp", '&'},  {"apos", '\''}, {"gt", '>'},  {"lt", '<'},
                   {"quot", '"'}, {"cr", '\r'},   {"lf", '\n'}, {"tab", '\t'}};
      bool found = false;
      for (const auto& n : named)
        if (entity.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
          out += QLatin1Char(n.ch);
          found = true;
          break;
        }
      if (!found) parseError(kUnknownEntity);
    }
    i = semi + 1;
  }
  return out;
}

}  // namespace trs

namespace {

// Reads the text in one pass without recursion: p_ is the position and open_ the stack of sections
// around it. run() takes one tag per round; element() adds a key or section to the storage, and
// endTag() closes sections. The text is held by reference and must outlive the reader.
class Reader {
 public:
  Reader(TrsXMLData& data, TrsStorage& storage, const QString& text,
         std::function<void(qint64, qint64)> progress)
      : data_(data), storage_(storage), t_(text), progress_(std::move(progress)) {
    // A zero character ends the text, as the end mark behind it does.
    const qsizetype zero = t_.indexOf(QChar(0));
    end_ = zero >= 0 ? zero : t_.size();
    // A merge reads into the storage's current section.
    for (int id = storage_.CurrentSectionId(); id > 0; id = storage_.ParentOf(id))
      open_.push_back(id);
    // The ids were collected from the current section upwards, so they are turned round to put the
    // current one last: section 7 inside 3 is collected as 7, 3 and kept as 3, 7. The top, id 0,
    // is not on the stack.
    std::reverse(open_.begin(), open_.end());
  }

  void run() {
    for (;;) {
      // Progress counts characters of the decoded text, not bytes of the file.
      progress_(p_, end_);
      skipBlanks();
      if (atEnd()) break;
      // Between tags only blanks may stand. A key's text never gets here, since element() consumes
      // it together with the end tag.
      if (ch() != QLatin1Char('<')) parseError(kMissingBegin);
      const qsizetype tagStart = p_;
      ++p_;
      if (ch() == QLatin1Char('/')) {
        ++p_;
        endTag();
      } else if (ch() == QLatin1Char('?')) {
        skipPast(QStringLiteral("?>"));
      } else if (startsWith(QStringLiteral("!--"))) {
        skipPast(QStringLiteral("-->"));
      } else if (startsWith(QStringLiteral("![CDATA["))) {
        skipPast(QStringLiteral("]]>"));
      } else if (startsWith(QStringLiteral("!DOCTYPE"))) {
        skipDeclaration();
      } else if (ch() == QLatin1Char('!')) {
        skipPast(QStringLiteral(">"));
      } else {
        element(tagStart);
      }
    }
    progress_(end_, end_);
    // The template is the text around the root element with %BODY% in its place. An XML
    // declaration line, the root and a final line end give two lines: the declaration and %BODY%.
    // Without a root the old template stays.
    if ((data_.XMLOptions & doGetTemplateOnLoad) && rootStart_ >= 0) {
      const QString around = t_.left(rootStart_) + QStringLiteral("%BODY%") +
                             (rootEnd_ >= 0 ? t_.mid(rootEnd_, end_ - rootEnd_) : QString());
      QString unified = around;
      unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
          .replace(QLatin1Char('\r'), QLatin1Char('\n'));
      // Otherwise the final line end would make split() add an empty last line.
      if (unified.endsWith(QLatin1Char('\n'))) unified.chop(1);
      data_.Template = unified.split(QLatin1Char('\n'));
    }
  }

 private:
  bool atEnd() const { return p_ >= end_; }
  int current() const { return open_.empty() ? 0 : open_.back(); }
  // The number of the line that holds the text position (from 1; CR LF, CR and LF end a line).
  int lineAt(qsizetype position) const {
    int line = 1;
    for (qsizetype i = 0; i < position; ++i) {
      const QChar c = t_.at(i);
      if (c == QLatin1Char('\n') ||
          (c == QLatin1Char('\r') && (i + 1 >= t_.size() || t_.at(i + 1) != QLatin1Char('\n'))))
        ++line;
    }
    return line;
  }
  // The zero character past the end equals no mark, so callers can compare without testing atEnd()
  // first.
  QChar ch() const { return p_ < end_ ? t_.at(p_) : QChar(0); }
  void skipBlanks() {
    while (!atEnd() && isBlank(ch())) ++p_;
  }
  bool startsWith(const QString& mark) const {
    return p_ + mark.size() <= end_ &&
           QStringView(t_).mid(p_, mark.size()).compare(mark, Qt::CaseInsensitive) == 0;
  }
  void skipPast(const QString& terminator) {
    const qsizetype at = t_.indexOf(terminator, p_);
    // A terminator behind end_ counts as missing, because the text ends at the first zero
    // character.
    if (at < 0 || at + terminator.size() > end_) parseError(kUnexpectedEnd);
    p_ = at + terminator.size();
  }
  void skipDeclaration() {
    // A DOCTYPE may hold declarations of its own. In <!DOCTYPE a [<!ELEMENT b ANY>]> the inner
    // pair raises depth to 1 and back to 0, so only the last ">" ends it.
    int depth = 0;
    for (; !atEnd(); ++p_) {
      if (ch() == QLatin1Char('<')) {
        ++depth;
      } else if (ch() == QLatin1Char('>')) {
        if (depth == 0) {
          ++p_;
          return;
        }
        --depth;
      }
    }
    parseError(kUnexpectedEnd);
  }

  void endTag() {
    const qsizetype start = p_;
    while (!atEnd() && !isBlank(ch()) && ch() != QLatin1Char('>')) ++p_;
    const QString name = t_.mid(start, p_ - start);
    skipBlanks();
    if (ch() != QLatin1Char('>')) parseError(kMissingEnd);
    ++p_;
    // Only the root's end tag is recognised by name, spelled exactly as in its start tag, and it
    // closes everything. Another end tag closes the innermost open section; with none open it has
    // no effect.
    if (name == rootName_) {
      open_.clear();
      rootEnd_ = p_;
    } else if (!open_.empty()) {
      open_.pop_back();
    }
  }

  void element(qsizetype tagStart) {
    const qsizetype nameStart = p_;
    while (!atEnd() && !isBlank(ch()) && ch() != QLatin1Char('/') && ch() != QLatin1Char('>')) ++p_;
    const QString name = t_.mid(nameStart, p_ - nameStart);

    std::vector<Attribute> attributes;
    for (;;) {
      skipBlanks();
      if (atEnd()) parseError(kUnexpectedEnd);
      if (ch() == QLatin1Char('/') || ch() == QLatin1Char('>')) break;
      const qsizetype attrStart = p_;
      while (!atEnd() && !isBlank(ch()) && ch() != QLatin1Char('=')) ++p_;
      Attribute a;
      a.name = t_.mid(attrStart, p_ - attrStart);
      skipBlanks();
      if (atEnd()) parseError(kUnexpectedEnd);
      if (ch() != QLatin1Char('=')) parseError(kMissingEquality);
      ++p_;
      skipBlanks();
      if (atEnd()) parseError(kUnexpectedEnd);
      const QChar quote = ch();
      if (quote != QLatin1Char('"') && quote != QLatin1Char('\'')) parseError(kMissingQuote);
      ++p_;
      // The value ends at the same kind of quote that opened it, so value="it's" is read whole;
      // "<" and ">" may stand in it too.
      const qsizetype close = t_.indexOf(quote, p_);
      if (close < 0 || close >= end_) parseError(kUnexpectedEnd);
      a.value = t_.mid(p_, close - p_);
      p_ = close + 1;
      attributes.push_back(std::move(a));
    }
    bool selfClosing = false;
    if (ch() == QLatin1Char('/')) {
      selfClosing = true;
      ++p_;
    }
    if (ch() != QLatin1Char('>')) parseError(kMissingEnd);
    ++p_;

    // Look ahead, without consuming, at the next tag.
    qsizetype next = t_.indexOf(QLatin1Char('<'), p_);
    if (next >= end_) next = -1;
    bool nextClosesThis = false;
    if (next >= 0 && next + 1 < end_ && t_.at(next + 1) == QLatin1Char('/')) {
      qsizetype e = next + 2;
      while (e < end_ && !isBlank(t_.at(e)) && t_.at(e) != QLatin1Char('>')) ++e;
      nextClosesThis = QStringView(t_).mid(next + 2, e - next - 2) == name;
    }
    // A self-closing element never takes the text behind it: that text and end tag belong
    // to the enclosing element.
    const bool valueAttribute =
        selfClosing && attributes.size() == 1 && attributes[0].name == QLatin1String("value");
    // <Size value="10"/> and <Size>10</Size> are keys, and <Size></Size> is a key with empty text.
    // <Size><W>1</W></Size> is a section because the next tag is not its own end tag; so are
    // <Size/> and an element with other attributes.
    const bool isKey = valueAttribute || (!selfClosing && nextClosesThis && attributes.empty());

    // Tags before the root are passed over and store nothing. The root is dealt with before the
    // key case, so an empty <Root></Root> is not taken for a key; its attributes are not stored.
    if (rootName_.isEmpty()) {
      if (name.compare(data_.RootName, Qt::CaseInsensitive) == 0) {
        rootName_ = name;
        rootStart_ = tagStart;
      }
      return;
    }

    const TrsFormatSettings& fs = storage_.FormatSettings;
    const bool prefixInHex = data_.XMLOptions & doPrefixInHexStr;
    const int current = this->current();
    if (isKey) {
      QString text;
      uint16_t bit = 0;
      if (valueAttribute) {
        text = trs::DecodeEntities(attributes[0].value);
        // Remembers that the key was written in the value="..." form.
        bit = koValueAttribute;
      } else {
        text = trs::DecodeEntities(t_.mid(p_, next - p_));
        const qsizetype close = t_.indexOf(QLatin1Char('>'), next);
        if (close < 0 || close >= end_) parseError(kUnexpectedEnd);
        // The key's end tag is consumed here; left to run(), it would make endTag() close the
        // enclosing section.
        p_ = close + 1;
      }
      TrsKeyItem& key = storage_.FindOrAddKey(current, name);
      key.Value.Options |= bit;
      trs::InferValue(key.Value, text, fs, prefixInHex);
      return;
    }

    // Checked before the section is added. In a merge open_ already holds the path to the current
    // section, so the depth counts from the top of the storage.
    if (int(open_.size()) >= TrsXMLData::kMaxSectionDepth)
      throw TrsNestingError(QStringLiteral("Sections nested deeper than %1 levels in line %2.")
                                .arg(TrsXMLData::kMaxSectionDepth)
                                .arg(lineAt(tagStart)));
    QString sectionName = name;
    // While loading, a section whose name is taken gets the number of its siblings as a suffix:
    // when Item and Other exist, a second Item becomes Item_2. In other states the name is passed
    // on unchanged.
    if ((storage_.State() & ssLoading) && storage_.FindChildSection(current, name) >= 0)
      sectionName = name + QLatin1Char('_') + QString::number(storage_.ChildSectionCount(current));
    const int id = storage_.AddChildSection(current, sectionName);
    // Attributes become keys of the new section, flagged koAttribute to tell them from keys
    // written as elements.
    for (const Attribute& a : attributes) {
      const QString text = trs::DecodeEntities(a.value);
      TrsKeyItem& key = storage_.FindOrAddKey(id, a.name);
      key.Value.Options |= koAttribute;
      trs::InferValue(key.Value, text, fs, prefixInHex);
    }
    // A self-closing section has no end tag to take it off the stack, so pushing it would put the
    // elements that follow inside it.
    if (!selfClosing) open_.push_back(id);
  }

  TrsXMLData& data_;
  TrsStorage& storage_;
  const QString& t_;
  std::function<void(qint64, qint64)> progress_;
  qsizetype p_ = 0;
  qsizetype end_ = 0;
  // The root's name as the file spells it, which may differ in case from data_.RootName; empty
  // until the root is found.
  QString rootName_;
  qsizetype rootStart_ = -1;
  qsizetype rootEnd_ = -1;
  // The sections the text is inside, from the top down; the last one is the current section.
  std::vector<int> open_;
};

}  // namespace

// Empty input returns at once and leaves the storage as it is. Otherwise elements go into the
// storage as they are read, so those before an error are already there when the exception leaves
// this call.
void TrsXMLData::LoadFromBytes(TrsStorage& storage, const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  const QString text = decodeText(bytes);
  Reader reader(*this, storage, text,
                [this](qint64 done, qint64 total) { ReportProgress(done, total); });
  reader.run();
}

void TrsXMLData::DoLoad(TrsStorage& storage) {
  LoadFromBytes(storage, ReadFileBytes());
}
