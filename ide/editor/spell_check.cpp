/*
 * Finds the words in comment tokens and tests them against the user's own words and the hunspell
 * dictionaries. Choosing dictionaries just records folder and names; the first check that asks for
 * a dictionary loads them, which is why the loading state is mutable. A check tries the personal
 * words first and then one dictionary after another until one accepts. With no dictionary loaded,
 * words pass unchecked, so a system without them shows no errors.
 */
#include "spell_check.hpp"

#include <hunspell/hunspell.hxx>

#include <QFile>

namespace tarn::editor {

struct SpellDictionary::Impl {
  Hunspell hunspell;
  // Must stay declared behind hunspell: members are initialised in declaration order, and this one
  // asks hunspell for its encoding.
  bool utf8;
  Impl(const QByteArray& aff, const QByteArray& dic)
      : hunspell(aff.constData(), dic.constData()),
        utf8(QByteArray(hunspell.get_dic_encoding()).toUpper() == "UTF-8") {}
};

SpellDictionary::SpellDictionary(const QString& folder, const QString& name) {
  const QString base = folder + u'/' + name;
  // Both files are needed. Without them impl_ stays null, which makes loaded() false and lets the
  // owner drop the object.
  if (!QFile::exists(base + ".aff") || !QFile::exists(base + ".dic")) return;
  impl_ =
      std::make_unique<Impl>(QFile::encodeName(base + ".aff"), QFile::encodeName(base + ".dic"));
}

SpellDictionary::~SpellDictionary() = default;

bool SpellDictionary::knows(const QString& word) const {
  if (!impl_) return false;
  std::string encoded;
  if (impl_->utf8) {
    encoded = word.toStdString();
  } else {
    // Older dictionaries are in Latin-1; a word outside it is not in them.
    for (QChar ch : word) {
      if (ch.unicode() > 0xFF) return false;
      // The first 256 Unicode code points equal Latin-1, so the code unit is the encoded byte: "ü"
      // (U+00FC) becomes 0xFC.
      encoded.push_back(char(ch.unicode()));
    }
  }
  return impl_->hunspell.spell(encoded);
}

SpellChecker& SpellChecker::shared() {
  static SpellChecker checker = [] {
    SpellChecker c;
    c.setDictionaries(kDictionaryFolder, SpellSettings::DefaultDictionaries());
    return c;
  }();
  return checker;
}

void SpellChecker::addDictionary(const QString& folder, const QString& name) {
  auto dictionary = std::make_unique<SpellDictionary>(folder, name);
  if (dictionary->loaded()) dictionaries_.push_back(std::move(dictionary));
}

void SpellChecker::setDictionaries(const QString& folder, const QStringList& names) {
  if (folder == chosen_folder_ && names == chosen_names_) return;
  // This also drops dictionaries put in by addDictionary. Loading is left to loadChosen, so a
  // choice replaced before the next check costs no file access.
  dictionaries_.clear();
  chosen_folder_ = folder;
  chosen_names_ = names;
  chosen_pending_ = true;
}

void SpellChecker::loadChosen() const {
  if (!chosen_pending_) return;
  // Cleared before the loop, so names that are not installed are not searched for again at every
  // word.
  chosen_pending_ = false;
  for (const QString& name : chosen_names_) {
    auto dictionary = std::make_unique<SpellDictionary>(chosen_folder_, name);
    if (dictionary->loaded()) dictionaries_.push_back(std::move(dictionary));
  }
}

bool SpellChecker::hasDictionary() const {
  loadChosen();
  return !dictionaries_.empty();
}

void SpellChecker::setPersonalWords(const QStringList& words) {
  personal_.clear();
  for (const QString& word : words)
    if (!word.trimmed().isEmpty()) personal_.insert(word.trimmed());
}

bool SpellChecker::isPersonal(const QString& word) const {
  if (personal_.contains(word)) return true;
  // "motor" covers "Motor" and "MOTOR"; "Motor" does not cover "motor".
  const QString lower = word.toLower();
  if (!personal_.contains(lower)) return false;
  // With "motor" stored, "MOTOR" and "Motor" pass here, while "moTor" matches neither form and
  // goes on to the dictionaries.
  return word == lower.toUpper() || word == lower.left(1).toUpper() + lower.mid(1);
}

bool SpellChecker::isValid(const QString& word) const {
  // hasDictionary() has to come first, as it triggers the pending load that fills the list used
  // below.
  if (!hasDictionary() || isPersonal(word)) return true;
  for (const auto& dictionary : dictionaries_)
    if (dictionary->knows(word)) return true;
  return false;
}

namespace {

bool isNameChar(QChar ch) {
  return ch.isDigit() || ch == u'_';
}

void collectWords(const QString& text, int from, int to, std::vector<WordSpan>& out) {
  int i = from;
  while (i < to) {
    if (!text.at(i).isLetter()) {
      ++i;
      continue;
    }
    const int start = i;
    // A digit or "_" in front was skipped by the loop above, so it is looked up here: in "3abc"
    // the run starts at "a" but counts as a name. The test against from keeps the look back inside
    // the token.
    bool name = start > from && isNameChar(text.at(start - 1));
    while (i < to) {
      const QChar ch = text.at(i);
      if (ch.isLetter()) {
        ++i;
      } else if (isNameChar(ch)) {
        name = true;
        // The run is read to its end even once it is known to be a name, so that "abc_def" does
        // not leave "def" behind as a word.
        ++i;
      } else if (ch == u'\'' && i + 1 < to && text.at(i + 1).isLetter()) {
        // An apostrophe is kept when a letter follows: "don't" is one span of length 5, while the
        // closing quote in 'word' ends the span.
        ++i;
      } else {
        break;
      }
    }
    if (!name) out.push_back({start, i - start});
  }
}

}  // namespace

std::vector<WordSpan> commentWords(const QString& text, const TokenList& tokens) {
  std::vector<WordSpan> words;
  for (const Token& t : tokens) {
    if (t.type != syntax::kTokComment) continue;
    // Tokens that reach past the text are cut to it, since collectWords reads with at(), which
    // needs an index inside the string.
    const int from = qBound(0, t.start, int(text.size()));
    const int to = qBound(from, t.end(), int(text.size()));
    collectWords(text, from, to, words);
  }
  return words;
}

std::vector<WordSpan> misspelledCommentWords(const QString& text, const TokenList& tokens,
                                             const SpellChecker& checker) {
  std::vector<WordSpan> wrong;
  for (const WordSpan& w : commentWords(text, tokens))
    if (!checker.isValid(text.mid(w.start, w.length))) wrong.push_back(w);
  return wrong;
}

}  // namespace tarn::editor
