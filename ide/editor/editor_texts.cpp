/*
 * Looks up message texts in a fixed table and fills in their "%s" places. The lookup comes first
 * and the filling second: the lookup turns a backslash followed by n into a line break, which must
 * not happen to a path inserted as an argument.
 */
#include "editor_texts.hpp"

#include <iterator>

namespace tarn::editor {

namespace {

// IDS_100 and up: the messages on files that cannot be read or written, the context menu.
constexpr LangText kTexts[] = {
    {"IDS_0", "Datei %s speichern?", "Save File %s ?"},
    {"IDS_1", "Datei speichern", "Save File"},
    {"IDS_5", "Einf", "Ins "},
    {"IDS_100", "Die Datei %s kann nicht gelesen werden:\\n%s", "Cannot read the file %s:\\n%s"},
    {"IDS_101", "Die Datei %s kann nicht gespeichert werden:\\n%s",
     "Cannot save the file %s:\\n%s"},
    {"IDS_102", "Ausschneiden", "Cut"},
    {"IDS_103", "Kopieren", "Copy"},
    {"IDS_104", "Einfügen", "Paste"},
    {"IDS_105", "Alle Bereiche einklappen", "Collapse all"},
    {"IDS_106", "Alle Bereiche ausklappen", "Expand all"},
};

}  // namespace

// `count` must not be null; the table is static, so the pointer stays valid.
const LangText* editorTexts(int* count) {
  *count = int(std::size(kTexts));
  return kTexts;
}

QString editorLangText(const QString& key, int language) {
  for (const LangText& t : kTexts) {
    if (key != QLatin1StringView(t.key)) continue;
    // Any language other than kEnglish gets the German text.
    QString text = QString::fromUtf8(language == kEnglish && *t.english ? t.english : t.german);
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  }
  return {};
}

QString formatText(const QString& text, const QStringList& args) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == u'%' && i + 1 < text.size() && text.at(i + 1) == u's') {
      // With too few arguments the remaining "%s" vanish. Inserted arguments are not scanned
      // again, so a "%s" inside a file name stays.
      if (next < args.size()) out += args.at(next++);
      ++i;
    } else {
      out += text.at(i);
    }
  }
  return out;
}

}  // namespace tarn::editor
