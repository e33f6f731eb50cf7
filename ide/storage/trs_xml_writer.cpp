// Writing the tree in the store's XML dialect.

#include "trs_code_page.hpp"
#include "trs_storage.hpp"
#include "trs_xml_data.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace {

class Writer {
 public:
  // wide: the whole document in UTF-16 LE after a byte-order mark, whatever data.Unicode says.
  Writer(TrsXMLData& data, TrsStorage& storage, bool wide)
      : data_(data), storage_(storage), wide_(wide || data.Unicode) {
    step_ = (data.CompactOptions & coIndent) ? 0 : 2;
    eol_ = (data.CompactOptions & coEOL) ? QString() : QStringLiteral("\r\n");
  }

  QByteArray document() {
    const QString tpl = data_.Template.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (wide_) out_.append("\xFF\xFE", 2);
    const qsizetype body = tpl.indexOf(QStringLiteral("%BODY%"));
    if (body < 0) {
      name(tpl);
      sections();
      return out_;
    }
    name(tpl.left(body));
    sections();
    // The body's last line end gives way to the text behind the marker.
    const QByteArray eol = encoded(eol_);
    if (!eol.isEmpty() && out_.endsWith(eol)) out_.chop(eol.size());
    name(tpl.mid(body + 6));
    return out_;
  }

  // True when a name or the markup held a character the 8-bit code page lacks.
  bool lostCharacters() const { return lost_characters_; }

 private:
  // Text of names and markup: a character the code page lacks becomes "?" and is noted, so that
  // the caller writes the document again in UTF-16.
  void name(const QString& s) { out_ += encoded(s); }

  QByteArray encoded(const QString& s) const {
    QByteArray b;
    b.reserve(s.size() * (wide_ ? 2 : 1));
    for (QChar c : s) putChar(b, c.unicode());
    return b;
  }

  void putChar(QByteArray& b, char16_t c) const {
    if (wide_) {
      b += char(c & 0xFF);
      b += char(c >> 8);
      return;
    }
    const auto byte = trs::EncodeCodePageChar(c);
    if (!byte) lost_characters_ = true;
    b += byte ? char(*byte) : '?';
  }

  // Text of values: a character the code page lacks becomes a numeric reference.
  void value(const QString& s) {
    if (wide_) {
      name(s);
      return;
    }
    const QList<uint> codes = s.toUcs4();
    for (uint code : codes) {
      const auto byte = code <= 0xFFFF ? trs::EncodeCodePageChar(char16_t(code)) : std::nullopt;
      if (byte)
        out_ += char(*byte);
      else
        out_ += "&#" + QByteArray::number(code) + ';';
    }
  }

  QString escaped(const QString& s) const {
    QString out;
    out.reserve(s.size());
    const unsigned options = data_.XMLOptions;
    for (QChar c : s) {
      switch (c.unicode()) {
        case '"': out += QLatin1String("&quot;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\t': out += (options & doEncodeTab) ? QStringLiteral("&tab;") : QString(c); break;
        case '\r': out += (options & doEncodeCRLF) ? QStringLiteral("&cr;") : QString(c); break;
        case '\n': out += (options & doEncodeCRLF) ? QStringLiteral("&lf;") : QString(c); break;
        default:
          // Other control characters would not survive a text file.
          if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("&#%1;").arg(c.unicode());
          else
            out += c;
      }
    }
    return out;
  }

  // A key's text: what the reader inferred its value from, or the value's text form.
  QString keyText(const TrsKeyItem& k, int indent, bool attributeForm) const {
    const TrsKeyValue& v = k.Value;
    if (v.Source) return (v.kvType == kvString || attributeForm) ? escaped(*v.Source) : *v.Source;
    trs::HexLayout layout;
    layout.startColumn = indent + int(k.Name.size()) + 2;
    layout.lineEnd = eol_;
    layout.unbroken = data_.CompactOptions & coHexStr;
    QString text = trs::ToText(v, storage_.FormatSettings, storage_.KeyFullName(k), layout);
    if (v.kvType == kvBinary && (data_.XMLOptions & doPrefixInHexStr))
      text.prepend(QStringLiteral("0x"));
    return v.kvType == kvString ? escaped(text) : text;
  }

  bool written(int sectionId) const {
    if (storage_.Options & soSaveEmptySection) return true;
    const auto keys = storage_.KeyRange(sectionId);
    return keys.first < keys.second || storage_.ChildSectionCount(sectionId) > 0;
  }

  // The tree from the top down. The walk keeps its own list of the sections it is inside, so
  // that no depth of the tree can exhaust the stack; a section deeper than the reader takes is
  // refused before anything reaches the file.
  void sections() {
    std::vector<Open> open;
    if (auto top = openSection(0, data_.RootName)) open.push_back(std::move(*top));
    while (!open.empty()) {
      Open& inside = open.back();
      if (inside.next == inside.children.size()) {
        closeSection(inside.name);
        open.pop_back();
        continue;
      }
      const auto [childId, childName] = inside.children[inside.next++];
      if (int(open.size()) > TrsXMLData::kMaxSectionDepth)
        throw TrsException(TrsException::Library,
                           QStringLiteral("Can't save sections nested deeper than %1 levels.")
                               .arg(TrsXMLData::kMaxSectionDepth));
      if (auto child = openSection(childId, childName)) open.push_back(std::move(*child));
    }
  }

  // A section whose element is open: its children still to write.
  struct Open {
    QString name;
    std::vector<std::pair<int, QString>> children;
    size_t next = 0;
  };

  // Writes the section's start tag and its keys; the section, when its element stays open for
  // child sections and an end tag.
  std::optional<Open> openSection(int id, const QString& sectionName) {
    const QString pad(indent_, QLatin1Char(' '));
    name(pad + QLatin1Char('<') + sectionName);
    const auto keys = storage_.KeyRange(id);
    const auto& all = storage_.Keys();
    int otherKeys = 0;
    for (int i = keys.first; i < keys.second; ++i) {
      const TrsKeyItem& k = all[size_t(i)];
      if (!(k.Value.Options & koAttribute)) {
        ++otherKeys;
        continue;
      }
      name(QLatin1Char(' ') + k.Name + QStringLiteral("=\""));
      value(keyText(k, indent_, true));
      name(QStringLiteral("\""));
    }
    const auto range = storage_.ChildSectionRange(id);
    Open section{sectionName, {}, 0};
    for (int i = range.first; i < range.second; ++i) {
      const TrsSectionItem& s = storage_.Sections()[size_t(i)];
      if (written(s.Id)) section.children.emplace_back(s.Id, s.Name);
    }
    // Only sections that are written count: "<A>" with nothing but an end tag behind it
    // would read back as a key.
    if (otherKeys == 0 && section.children.empty()) {
      name(QStringLiteral("/>") + eol_);
      return std::nullopt;
    }
    name(QStringLiteral(">") + eol_);
    indent_ += step_;
    const QString inner(indent_, QLatin1Char(' '));
    const bool valueInAttribute = data_.XMLOptions & doKeyValueInAttribute;
    for (int i = keys.first; i < keys.second; ++i) {
      const TrsKeyItem& k = all[size_t(i)];
      const TrsKeyValue& v = k.Value;
      if (v.Options & koAttribute) continue;
      // A key read from the file goes back in the form it was read in (bit 1: the value
      // attribute), so that an untouched key is written byte for byte: a binary value whose
      // digits look like a number, or an empty one, would otherwise move into an attribute.
      const bool attributeForm = (v.Source ? (v.Options & koValueAttribute) != 0
                                           : ((v.Options & koValueAttribute) || valueInAttribute) &&
                                                 v.kvType != kvBinary) &&
                                 !(v.Options & koNoValueAttribute);
      const QString text = keyText(k, indent_, attributeForm);
      if (attributeForm) {
        name(inner + QLatin1Char('<') + k.Name + QStringLiteral(" value=\""));
        value(text);
        name(QStringLiteral("\"/>") + eol_);
      } else {
        name(inner + QLatin1Char('<') + k.Name + QLatin1Char('>'));
        value(text);
        name(QStringLiteral("</") + k.Name + QLatin1Char('>') + eol_);
      }
    }
    return section;
  }

  void closeSection(const QString& sectionName) {
    indent_ -= step_;
    name(QString(indent_, QLatin1Char(' ')) + QStringLiteral("</") + sectionName +
         QLatin1Char('>') + eol_);
  }

  TrsXMLData& data_;
  TrsStorage& storage_;
  const bool wide_;
  mutable bool lost_characters_ = false;
  QByteArray out_;
  int indent_ = 0;
  int step_ = 2;
  QString eol_;
};

}  // namespace

TrsXMLData::TrsXMLData() {
  Extension = QStringLiteral(".xml");
}

// Names and markup have no numeric references: a name the 8-bit code page cannot hold (a CJK
// name, a leading U+FEFF) would come out as "?" marks, lose the name and could turn an element
// into a processing instruction ("<??") that swallows the rest of the file. Such a document is
// written in UTF-16 instead, which the reader takes by its byte-order mark, so every name loads
// again as it was.
QByteArray TrsXMLData::SaveToBytes(TrsStorage& storage) {
  Writer eightBit(*this, storage, false);
  QByteArray bytes = eightBit.document();
  if (!eightBit.lostCharacters()) return bytes;
  return Writer(*this, storage, true).document();
}

void TrsXMLData::DoSave(TrsStorage& storage) {
  WriteFileBytes(SaveToBytes(storage));
}

void TrsXMLData::ConfigureProjectFile(TrsXMLData& data) {
  data.FileDir = TrsFileDir::fdCustom;
  data.Options = 0;
  data.XMLOptions = doKeyValueInAttribute | doEncodeTab | doEncodeCRLF;
  data.CompactOptions = coHexStr;
  data.Unicode = false;
  data.Template = {QStringLiteral("<?xml version=\"1.0\" ?>"), QStringLiteral("%BODY%")};
  data.RootName = QStringLiteral("DOCUMENT");
}

void TrsXMLData::ConfigureSettingsFile(TrsXMLData& data) {
  ConfigureProjectFile(data);
  data.FileName = QStringLiteral("Tarnis-Pro/IDE.cfg");
  data.FileDir = TrsFileDir::fdUserProfile;
  data.Options = doAutoCreateDir;
  data.CompactOptions = 0;
}
