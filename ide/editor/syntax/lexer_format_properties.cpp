/*
 * Turns the highlighter formats into named values that can be saved, and back again. One table
 * pairs each property name with a getter and a setter; the list of names and the registration both
 * walk it, so an entry added there reaches both. A loaded value goes through its setter into a
 * copy of the language's formats, which the manager then stores. A setter leaves the format as it
 * was when the text or number is unusable.
 */
#include "lexer_format_properties.hpp"

#include "trs_prop_registry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace tarn::syntax {
namespace {

struct NamedColor {
  const char* name;
  QRgb rgb;
};
constexpr std::array<NamedColor, 16> kNamedColors = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x800000},
    {"clGreen", 0x008000},
    {"clOlive", 0x808000},
    {"clNavy", 0x000080},
    {"clPurple", 0x800080},
    {"clTeal", 0x008080},
    {"clGray", 0x808080},
    {"clSilver", 0xc0c0c0},
    {"clRed", 0xff0000},
    {"clLime", 0x00ff00},
    {"clYellow", 0xffff00},
    {"clBlue", 0x0000ff},
    {"clFuchsia", 0xff00ff},
    {"clAqua", 0x00ffff},
    {"clWhite", 0xffffff},
}};

// QFont reports a pixel size of -1 when it was set by points; the size is then worked out from the
// points.
int pixelSizeOf(const QFont& f) {
  return f.pixelSize() > 0 ? f.pixelSize() : pixelsFromPoints(f.pointSizeF());
}

using Getter = std::function<QVariant(const LexerFormat&)>;
using Setter = std::function<void(LexerFormat&, const QVariant&)>;

struct FormatProperty {
  const char* name;
  TrsPropKind item_kind;
  Getter get;
  Setter set;
};

const std::vector<FormatProperty>& formatProperties() {
  static const std::vector<FormatProperty> list = {
      {"BgColor", TrsPropKind::String,
       [](const LexerFormat& f) { return QVariant(colorText(f.background)); },
       [](LexerFormat& f, const QVariant& v) {
         // "clNone" parses to an invalid colour and is stored, which gives the background back to
         // the editor's paper; unreadable text yields nullopt and changes nothing.
         if (const auto c = colorFromText(v.toString())) f.background = *c;
       }},
      {"Font.Color", TrsPropKind::String,
       [](const LexerFormat& f) { return QVariant(colorText(f.color)); },
       [](LexerFormat& f, const QVariant& v) {
         // Unlike the background, the text needs a real colour, so "clNone" is ignored here.
         if (const auto c = colorFromText(v.toString()); c && c->isValid()) f.color = *c;
       }},
      {"Font.Height", TrsPropKind::Integer,
       [](const LexerFormat& f) { return QVariant(-pixelSizeOf(f.font)); },
       [](LexerFormat& f, const QVariant& v) {
         // Held in points: the editor control sizes its styles by points.
         const int h = std::abs(v.toInt());
         // The getter gives a negative height, so 13 pixels are stored as -13 and the sign is
         // dropped on the way in. Zero, which toInt() also returns for text that is no number, is
         // ignored.
         if (h > 0 && h < 500) f.font.setPointSize(std::max(1, pointsFromPixels(h)));
       }},
      {"Font.Name", TrsPropKind::String,
       [](const LexerFormat& f) { return QVariant(f.font.family()); },
       [](LexerFormat& f, const QVariant& v) {
         // A name that could end a comma-joined value early is no font name of ours.
         if (!v.toString().trimmed().isEmpty()) f.font.setFamily(v.toString().trimmed());
       }},
      {"Font.Size", TrsPropKind::Integer,
       [](const LexerFormat& f) {
         return QVariant(f.font.pointSize() > 0 ? f.font.pointSize()
                                                : pointsFromPixels(pixelSizeOf(f.font)));
       },
       [](LexerFormat& f, const QVariant& v) {
         const int size = v.toInt();
         if (size > 0 && size < 400) f.font.setPointSize(size);
       }},
      {"Font.Style", TrsPropKind::Integer,
       // A number per format: a set's own commas would split the comma-joined value.
       [](const LexerFormat& f) { return QVariant(int(fontStyleBits(f.font))); },
       [](LexerFormat& f, const QVariant& v) { setFontStyleBits(f.font, unsigned(v.toInt())); }},
  };
  return list;
}

}  // namespace

QStringList formatPropertyNames() {
  QStringList names;
  for (const FormatProperty& p : formatProperties()) names << QString::fromLatin1(p.name);
  return names;
}

QString colorText(const QColor& color) {
  if (!color.isValid()) return QStringLiteral("clNone");
  const QRgb rgb = color.rgb() & 0xffffff;
  for (const NamedColor& n : kNamedColors) {
    if (n.rgb == rgb) return QString::fromLatin1(n.name);
  }
  // Red and blue change places: QColor(255, 128, 0) becomes 0x0080ff and is written as
  // "$000080FF".
  const unsigned bgr = (qBlue(rgb) << 16) | (qGreen(rgb) << 8) | qRed(rgb);
  return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> colorFromText(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0) return QColor();
  for (const NamedColor& n : kNamedColors) {
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return QColor(n.rgb);
  }
  bool ok = false;
  const unsigned bgr = t.startsWith(u'$') ? t.mid(1).toUInt(&ok, 16) : t.toUInt(&ok);
  // Empty text fails the conversion too. "$000080FF" and "33023" both pass and give red 255, green
  // 128, blue 0.
  if (!ok || bgr > 0xffffff) return std::nullopt;
  return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

void registerFormatProperties(TrsPropertyRegistry& registry, const QString& lexer_name,
                              LexerManager& manager, Language language) {
  for (const FormatProperty& fp : formatProperties()) {
    TrsPublishedProperty p;
    p.kind = TrsPropKind::Collection;
    p.item_kind = fp.item_kind;
    p.count = [] { return kFormatCount; };
    // The manager is captured by reference and must outlive the registered property; the getter is
    // copied. The index must lie between 0 and kFormatCount - 1.
    p.get_item = [&manager, language, get = fp.get](int i) {
      return get(manager.formats(language)[size_t(i)]);
    };
    p.set_item = [&manager, language, set = fp.set](int i, const QVariant& v) {
      // formats() hands out a const reference, so one item is changed in a copy and the whole set
      // is stored back.
      LexerFormats formats = manager.formats(language);
      set(formats[size_t(i)], v);
      manager.setFormats(language, formats);
    };
    registry.add(lexer_name + QStringLiteral(".Formats.") + QLatin1String(fp.name), std::move(p));
  }
}

}  // namespace tarn::syntax
