#pragma once
// The editor window's own message texts, German and English, by key.

#include <QString>
#include <QStringList>

namespace tarn::editor {

inline constexpr int kGerman = 1;
inline constexpr int kEnglish = 2;

struct LangText {
  const char* key;
  const char* german;
  const char* english;
};

// The table of the editor window (also handed to the language facility as it is).
const LangText* editorTexts(int* count);

// The text of `key` in `language`: the German text when the language has none, an empty text for
// an unknown key; "\n" in a text is a line break.
QString editorLangText(const QString& key, int language);

// `text` with each "%s" replaced by the next of `args` in turn.
QString formatText(const QString& text, const QStringList& args);

}  // namespace tarn::editor
