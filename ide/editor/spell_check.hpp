#pragma once
// Spell checking of the words in comments, on hunspell dictionaries. A word is accepted when any
// loaded dictionary knows it, so German and English comments are both checked.

#include "source_syntax.hpp"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tarn::editor {

// The folder the system's hunspell dictionaries are installed in.
inline constexpr char kDictionaryFolder[] = "/usr/share/hunspell";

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
  // German and English from the system folder.
  static SpellChecker& shared();

  SpellChecker() = default;
  void addDictionary(const QString& folder, const QString& name);
  bool hasDictionary() const { return !dictionaries_.empty(); }

  // A word is valid when no dictionary is loaded or any of them knows it.
  bool isValid(const QString& word) const;

 private:
  std::vector<std::unique_ptr<SpellDictionary>> dictionaries_;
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
