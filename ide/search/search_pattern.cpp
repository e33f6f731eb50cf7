/*
 * Compiles a search text with its options once and finds its matches in the views passed in. Plain
 * text is looked up with indexOf and a word check by hand, a regular expression through regex_.
 * The constructor compiles both kinds, and valid_, set as its last step, is what the finders ask
 * first. They keep no state between calls, and replacementFor turns a match they found into its
 * new text.
 */
#include "search_pattern.hpp"

#include "search_options.hpp"

namespace tarn::search {

SearchPattern::SearchPattern(const QString& text, unsigned options)
    : text_(text), options_(options) {
  // An empty text stays invalid with no error. The plain loops step on by text_.size() and would
  // never get past a position with it.
  if (text.isEmpty()) return;
  QRegularExpression::PatternOptions pattern_options =
      QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
  if (!(options & kCaseSensitive)) pattern_options |= QRegularExpression::CaseInsensitiveOption;

  QString body;
  if (options & kRegularExpression) {
    // Checked alone first, so that an error offset points into what the user typed.
    const QRegularExpression alone(text, pattern_options);
    if (!alone.isValid()) {
      error_ = alone.errorString();
      error_offset_ = alone.patternErrorOffset();
      return;
    }
    body = text;
  } else {
    body = QRegularExpression::escape(text);
  }
  // Any of CR, LF and CR LF ends a line for "^" and "$".
  QString pattern = QStringLiteral("(*ANYCRLF)");
  // The inner group keeps alternatives together: for "a|b" the look-behind would otherwise guard
  // only "a" and the look-ahead only "b".
  if (options & kWholeWords)
    pattern += QStringLiteral("(?<!\\w)(?:") + body + QStringLiteral(")(?!\\w)");
  else
    pattern += body;
  regex_ = QRegularExpression(pattern, pattern_options);
  if (!regex_.isValid()) {
    error_ = regex_.errorString();
    // An offset would count in the wrapped pattern, not in the typed text, so none is given.
    error_offset_ = -1;
    return;
  }
  regex_.optimize();
  valid_ = true;
}

namespace {

// A word character as "\\w" takes it with Unicode properties.
bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c.isMark() || c == u'_' ||
         c.category() == QChar::Punctuation_Connector;
}

// The engine checks the whole text for broken surrogates on each call unless told not to; a
// text checked once here needs no more.
QRegularExpression::MatchOptions subjectCheck(QStringView text) {
  return text.isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                             : QRegularExpression::NoMatchOption;
}

}  // namespace

bool SearchPattern::plain() const {
  return !(options_ & kRegularExpression);
}

// Looks only at the view it gets, whose two ends count as word bounds.
bool SearchPattern::wordBoundsHold(QStringView text, qsizetype start) const {
  if (!(options_ & kWholeWords)) return true;
  const qsizetype end = start + text_.size();
  if (start > 0 && isWordChar(text[start - 1])) return false;
  return end >= text.size() || !isWordChar(text[end]);
}

qsizetype SearchPattern::plainIndexOf(QStringView text, qsizetype from) const {
  const Qt::CaseSensitivity cs =
      (options_ & kCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // A rejected hit is passed by one position, not by its length: for whole words "a a" in "xa a a"
  // the hit at 1 fails on the "x", and the good one at 3 overlaps it.
  for (qsizetype at = text.indexOf(text_, from, cs); at >= 0;
       at = text.indexOf(text_, at + 1, cs)) {
    if (wordBoundsHold(text, at)) return at;
  }
  return -1;
}

TextMatch SearchPattern::toMatch(const QRegularExpressionMatch& m) const {
  TextMatch match{m.capturedStart(0), m.capturedLength(0), {}};
  if (options_ & kRegularExpression) match.captures = m.capturedTexts();
  return match;
}

std::optional<TextMatch> SearchPattern::findForward(QStringView text, qsizetype from) const {
  if (!valid_ || from < 0 || from > text.size()) return std::nullopt;
  if (plain()) {
    const qsizetype at = plainIndexOf(text, from);
    if (at < 0) return std::nullopt;
    return TextMatch{at, text_.size(), {}};
  }
  // `from` goes in as an offset, so look-behinds still see the text before it. Empty matches are
  // passed over: "x*" in "axx" from 0 gives start 1, length 2.
  auto it = regex_.globalMatch(text, from);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedLength(0) > 0) return toMatch(m);
  }
  return std::nullopt;
}

std::optional<TextMatch> SearchPattern::findBackward(QStringView text, qsizetype before) const {
  if (!valid_) return std::nullopt;
  before = std::min(before, text.size());
  std::optional<TextMatch> last;
  // "aa" in "aaaa" with `before` 3 gives start 0: the hit at 1 overlaps it, and the one at 2 ends
  // at 4.
  if (plain()) {
    // Left to right without overlaps, as a regular expression would find them.
    for (qsizetype at = plainIndexOf(text, 0); at >= 0 && at + text_.size() <= before;
         at = plainIndexOf(text, at + text_.size()))
      last = TextMatch{at, text_.size(), {}};
    return last;
  }
  auto it = regex_.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedEnd(0) > before) break;
    if (m.capturedLength(0) > 0) last = toMatch(m);
  }
  return last;
}

QList<TextMatch> SearchPattern::findAll(QStringView text, qsizetype from) const {
  QList<TextMatch> matches;
  if (!valid_ || from < 0 || from > text.size()) return matches;
  if (plain()) {
    for (qsizetype at = plainIndexOf(text, from); at >= 0;
         at = plainIndexOf(text, at + text_.size()))
      matches.append(TextMatch{at, text_.size(), {}});
    return matches;
  }
  // One iterator for the whole run: each fresh match call would check the whole text again.
  auto it = regex_.globalMatch(text, from, QRegularExpression::NormalMatch, subjectCheck(text));
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedLength(0) > 0) matches.append(toMatch(m));
  }
  return matches;
}

QString SearchPattern::replacementFor(const TextMatch& match, const QString& replacement) const {
  if (!(options_ & kRegularExpression)) return replacement;
  QString out;
  out.reserve(replacement.size());
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement[i];
    // A backslash at the end has nothing to escape and stays.
    if (c != u'\\' || i + 1 == replacement.size()) {
      out += c;
      continue;
    }
    const QChar next = replacement[++i];
    // isDigit also takes digits of other scripts, which would give a wrong group number. One digit
    // is read, so "\10" is group 1 and then a "0".
    if (next.isDigit() && next.unicode() < 128) {
      const int group = next.unicode() - u'0';
      if (group < match.captures.size()) out += match.captures[group];
    } else if (next == u'n') {
      out += u'\n';
    } else if (next == u't') {
      out += u'\t';
    } else if (next == u'\\') {
      out += u'\\';
    } else {
      out += c;
      out += next;
    }
  }
  return out;
}

}  // namespace tarn::search
