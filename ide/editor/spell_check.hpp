#pragma once
// Spell checking of the words in comments, on hunspell dictionaries. A word is accepted when any
// loaded dictionary knows it, so German and English comments are both checked.

#include "source_syntax.hpp"
#include "spell_settings.hpp"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tarn::editor {

class SpellDictionary {
 public:
  // Loads "<folder>/<name>.aff" and ".dic"; a missing dictionary leaves the object unloaded.
  SpellDictionary(const QString& folder, const QString& name);
  ~SpellDictionary();
  SpellDictionary(const SpellDictionary&) = delete;
  SpellDictionary& operator=(const SpellDictionary&) = delete;

  bool loaded() const { return impl_ != nullptr; }
  bool knows(const QString& word) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class SpellChecker {
 public:
  // The checker of the editor windows: German and English from the system folder until the
  // user's settings are put on it.
  static SpellChecker& shared();

  SpellChecker() = default;
  // Loads a dictionary now (a missing one is skipped).
  void addDictionary(const QString& folder, const QString& name);
  // Replaces the dictionaries by those of `names` found in `folder`; they are loaded when a
  // word is first checked, and not again while the choice stays the same.
  void setDictionaries(const QString& folder, const QStringList& names);
  bool hasDictionary() const;
  // The user's own words, correct whatever the dictionaries say. One written in lower case also
  // counts with a capital first letter or in capitals throughout.
  void setPersonalWords(const QStringList& words);

  // A word is valid when no dictionary is loaded, it is one of the user's words, or any
  // dictionary knows it.
  bool isValid(const QString& word) const;

 private:
  bool isPersonal(const QString& word) const;
  void loadChosen() const;

  mutable std::vector<std::unique_ptr<SpellDictionary>> dictionaries_;
  // The dictionaries chosen by setDictionaries and not loaded yet.
  QString chosen_folder_;
  QStringList chosen_names_;
  mutable bool chosen_pending_ = false;
  QSet<QString> personal_;
};

struct WordSpan {
  int start = 0;
  int length = 0;
};

// The words inside the comment tokens: runs of letters (with inner apostrophes). Runs that touch
// a digit or "_" are names, not words, and are left out.
std::vector<WordSpan> commentWords(const QString& text, const TokenList& tokens);

// The comment words the checker rejects.
std::vector<WordSpan> misspelledCommentWords(const QString& text, const TokenList& tokens,
                                             const SpellChecker& checker);

}  // namespace tarn::editor
