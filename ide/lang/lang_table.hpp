#pragma once
// Message texts of one window in German and English, looked up by IDS_ key in the active language.
//
// How a window adds its table:
//   1. In the window's .cpp write its entries (UTF-8; an empty English text means "use the German
//      text"; a backslash followed by n, written "\\n" in C++, becomes a line break on lookup, and
//      so does a plain "\n"):
//        const LangEntry kMainTexts[] = {
//            {"IDS_184", "Datei %s hat sich im Hintergrund geändert. Neu laden?",
//             "File %s has been changed in the background. Reload?"},
//        };
//   2. Keep a table on them as a member or a function-local static:
//        const LangTable texts_{kMainTexts};
//   3. Look up with texts_.GetLangText("IDS_184") (QString, active language) or
//      texts_.GetLangTextAnsi("IDS_184") (UTF-8 bytes, as the compiler prints its messages).
//   4. Captions, labels and menu texts: pick them with LangPick(german, english) in a
//      retranslate method and connect it to LangDispatcher::instance().languageChanged
//      (active_language.hpp); call it once after building the window.
// Every window has its own table, so one key may mean different texts in different windows.

#include <QByteArray>
#include <QString>

#include <span>
#include <string_view>
#include <unordered_map>

struct LangEntry {
  const char* key;
  const char* german;
  const char* english;  // empty or null: the German text is used
};

class LangTable {
 public:
  LangTable() = default;
  explicit LangTable(std::span<const LangEntry> entries);
  template <std::size_t N>
  explicit LangTable(const LangEntry (&entries)[N])
      : LangTable(std::span<const LangEntry>(entries)) {}

  // Text of the key in the active language (German when the English text is empty); an empty
  // text for an unknown key.
  QString GetLangText(std::string_view key) const;
  // The same in a given language (1 German, 2 English; any other value reads as English).
  QString GetLangText(std::string_view key, int language) const;
  // The same text as UTF-8 bytes.
  QByteArray GetLangTextAnsi(std::string_view key) const;

  bool contains(std::string_view key) const;
  std::span<const LangEntry> entries() const { return entries_; }

 private:
  std::span<const LangEntry> entries_;
  std::unordered_map<std::string_view, const LangEntry*> index_;
};

// Turns the stored escape "\n" (backslash, n) into a line break.
QString DecodeLangEscapes(const QString& text);

// The German or the English text by the active language (German when English is empty), escapes
// decoded: for captions and labels that a window retranslates.
QString LangPick(const char* german, const char* english);
