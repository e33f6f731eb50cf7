/*
 * Moves the spell checker's choices between the settings store and a checker, and lists the
 * dictionaries a folder offers for choosing. Read and Write must agree on the three keys.
 */
#include "spell_settings.hpp"

#include "spell_check.hpp"
#include "trs_exception.hpp"
#include "trs_storage.hpp"

#include <QDir>

namespace tarn::editor {

QStringList InstalledDictionaries(const QString& folder) {
  QStringList out;
  const QDir dir(folder);
  // Names come out sorted. completeBaseName cuts just the last suffix, so "de.x.dic" is looked up
  // as "de.x.aff".
  for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name))
    if (dir.exists(f.completeBaseName() + QStringLiteral(".aff"))) out.append(f.completeBaseName());
  return out;
}

SpellSettings SpellSettings::Read(TrsStorage& storage) {
  SpellSettings s;
  try {
    // An empty choice is told apart from none by the "chosen" mark.
    QStringList stored;
    if (storage.ReadStrings(DictionariesKey(), stored) || storage.ReadBoolean(ChosenKey(), false))
      s.dictionaries = stored;
    storage.ReadStrings(WordsKey(), s.words);
  } catch (const TrsException&) {
    // Returns fresh defaults rather than s, which may already hold the dictionaries when reading
    // the words fails.
    return SpellSettings();
  }
  return s;
}

void SpellSettings::Write(TrsStorage& storage) const {
  storage.WriteStrings(DictionariesKey(), dictionaries);
  // Written even for an empty list; without it, Read could take "no dictionaries" for "never
  // chosen" and bring the defaults back.
  storage.WriteBoolean(ChosenKey(), true);
  storage.WriteStrings(WordsKey(), words);
}

void SpellSettings::ApplyTo(SpellChecker& checker, const QString& folder) const {
  checker.setDictionaries(folder, dictionaries);
  checker.setPersonalWords(words);
}

}  // namespace tarn::editor
