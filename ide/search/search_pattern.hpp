#pragma once
// SearchPattern: what one search looks for, compiled once. Plain text is escaped; "whole words"
// means no word character directly before or after a match; a regular expression that does not
// compile leaves the pattern invalid, with the reason, and it then finds nothing.
//
// Positions are indices into the searched text (UTF-16 code units). Matches of no length
// (a regular expression such as "x*") are never reported.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tarn::search {

struct TextMatch {
  qsizetype start = 0;
  qsizetype length = 0;
  QStringList captures;  // regular expressions: the whole match, then each group

  qsizetype end() const { return start + length; }
  bool operator==(const TextMatch& other) const {
    return start == other.start && length == other.length;
  }
};

class SearchPattern {
 public:
  SearchPattern() = default;
  SearchPattern(const QString& text, unsigned options);

  const QString& text() const { return text_; }
  unsigned options() const { return options_; }
  // Something to look for that compiled.
  bool isValid() const { return valid_; }
  // Why a regular expression did not compile ("" otherwise), and where in the text.
  const QString& errorString() const { return error_; }
  qsizetype errorOffset() const { return error_offset_; }

  // The first match that starts at or after `from`.
  std::optional<TextMatch> findForward(QStringView text, qsizetype from) const;
  // The last match that ends at or before `before`.
  std::optional<TextMatch> findBackward(QStringView text, qsizetype before) const;
  // Every match that starts at or after `from`, from left to right, none overlapping; one
  // pass over the text.
  QList<TextMatch> findAll(QStringView text, qsizetype from = 0) const;

  // The text that replaces `match`. With regular expressions "\0" to "\9" stand for the whole
  // match and its groups (a missing group for nothing), "\n" and "\t" for a line break and a
  // tab, "\\" for a backslash; plain replacements are taken as they are.
  QString replacementFor(const TextMatch& match, const QString& replacement) const;

 private:
  TextMatch toMatch(const QRegularExpressionMatch& m) const;
  bool plain() const;
  // Plain text: the next start at or after `from` that is a match, -1 when none.
  qsizetype plainIndexOf(QStringView text, qsizetype from) const;
  bool wordBoundsHold(QStringView text, qsizetype start) const;

  QString text_;
  unsigned options_ = 0;
  QRegularExpression regex_;
  bool valid_ = false;
  QString error_;
  qsizetype error_offset_ = -1;
};

}  // namespace tarn::search
