#pragma once
// The spell checker's settings as the user chose them: the installed dictionaries that check
// comments and the user's own words that count as correct. Kept in the settings store under
// "SpellForm" ("Dictionaries" and "Words", string lists, and "DictionariesChosen", set once a
// choice was saved, so that choosing none is kept as such).

#include <QString>
#include <QStringList>

class TrsStorage;

namespace tarn::editor {

class SpellChecker;

// The folder the system's hunspell dictionaries are installed in.
inline constexpr char kDictionaryFolder[] = "/usr/share/hunspell";

// The dictionaries installed in `folder` (names of the ".dic" files that have an ".aff").
QStringList InstalledDictionaries(const QString& folder);

struct SpellSettings {
  QStringList dictionaries = DefaultDictionaries();
  QStringList words;

  // German and English: what checks comments until the user chooses.
  static QStringList DefaultDictionaries() {
    return {QStringLiteral("de_DE"), QStringLiteral("en_US")};
  }
  static QString DictionariesKey() { return QStringLiteral("\\SpellForm\\Dictionaries"); }
  static QString ChosenKey() { return QStringLiteral("\\SpellForm\\DictionariesChosen"); }
  static QString WordsKey() { return QStringLiteral("\\SpellForm\\Words"); }
  // What the store holds; a missing or damaged value gives the default.
  static SpellSettings Read(TrsStorage& storage);
  void Write(TrsStorage& storage) const;

  // Puts these settings on a checker: the chosen dictionaries of `folder` and the own words.
  void ApplyTo(SpellChecker& checker, const QString& folder) const;
};

}  // namespace tarn::editor
