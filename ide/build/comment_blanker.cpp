/*
 * Finds the comments of a source in one scan and overwrites them in place with blanks, so no
 * character changes its index during the scan. String literals are stepped over, which keeps
 * comment marks inside them as text. The scan also records comments over several lines, an
 * unclosed comment and unclosed literals, and only after it are the touched lines cut at their
 * right end.
 */
#include "comment_blanker.hpp"

#include <algorithm>

namespace tarn::build {

CommentRules CommentRulesFor(const QString& extension) {
  return extension == u".tbas" ? CommentRules::Basic : CommentRules::C;
}

namespace {

class Blanker {
 public:
  Blanker(QStringView text, CommentRules rules) : out_(text.toString()), rules_(rules) {
    // Taken before blanking yet valid throughout, because blanking swaps characters one for one
    // and keeps line ends.
    line_starts_.append(0);
    for (qsizetype k = 0; k < out_.size(); ++k)
      if (out_[k] == u'\n') line_starts_.append(k + 1);
  }

  BlankedText run() {
    const qsizetype n = out_.size();
    qsizetype i = 0;
    while (i < n) {
      const QChar c = out_[i];
      const QChar next = i + 1 < n ? out_[i + 1] : QChar();
      if (c == u'/' && next == u'*') {
        const qsizetype close = out_.indexOf(QStringLiteral("*/"), i + 2);
        const qsizetype to = close < 0 ? n : close + 2;
        if (close < 0)
          result_.open_comment = placeOf(i);
        else if (out_.sliced(i, to - i).contains(u'\n'))
          result_.spanning.append({placeOf(i), placeOf(to)});
        i = blank(i, to);
      } else if ((c == u'/' && next == u'/') || (rules_ == CommentRules::Basic && c == u'\'')) {
        // The line end stays outside the range, so the next turn reads and counts it.
        const qsizetype end = out_.indexOf(u'\n', i);
        i = blank(i, end < 0 ? n : end);
      } else if (c == u'"' || (rules_ == CommentRules::C && c == u'\'')) {
        i = skipString(i);
      } else {
        if (c == u'\n') ++line_;
        ++i;
      }
    }
    result_.text = trimmed();
    // Moves the result out, so a Blanker is good for one run.
    return std::move(result_);
  }

 private:
  // Blanks [from, to) and returns to.
  qsizetype blank(qsizetype from, qsizetype to) {
    touched_.append(line_);
    for (qsizetype k = from; k < to; ++k) {
      if (out_[k] == u'\n') {
        ++line_;
        touched_.append(line_);
      } else if (out_[k] != u'\t') {
        out_[k] = u' ';
      }
    }
    return to;
  }

  // A string runs to its closing quote; "\" quotes the next character, a line end too (the
  // string goes on on the next line). It ends at a line end that is not quoted, as in C.
  qsizetype skipString(qsizetype open) {
    const QChar quote = out_[open];
    const qsizetype n = out_.size();
    qsizetype k = open + 1;
    while (k < n && out_[k] != quote && out_[k] != u'\n') {
      if (out_[k] == u'\\' && k + 1 < n) {
        ++k;
        // The main loop never sees a quoted line end; uncounted here, later comments would be
        // booked on the wrong line.
        if (out_[k] == u'\n') ++line_;
      }
      ++k;
    }
    if (k < n && out_[k] == quote) return k + 1;
    result_.open_literals.append(placeOf(open));
    return k;
  }

  TextPlace placeOf(qsizetype at) const {
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), at);
    const int line = int(after - line_starts_.begin()) - 1;
    return {line, at - line_starts_[line]};
  }

  // The lines that held a comment lose their trailing blanks.
  QString trimmed() const {
    if (touched_.isEmpty()) return out_;
    QString result;
    result.reserve(out_.size());
    qsizetype start = 0;
    int line = 0;
    qsizetype t = 0;
    while (true) {
      const qsizetype end = out_.indexOf(u'\n', start);
      const qsizetype stop = end < 0 ? out_.size() : end;
      while (t < touched_.size() && touched_[t] < line) ++t;
      qsizetype last = stop;
      if (t < touched_.size() && touched_[t] == line)
        while (last > start && (out_[last - 1] == u' ' || out_[last - 1] == u'\t')) --last;
      result += QStringView(out_).sliced(start, last - start);
      if (end < 0) break;
      result += u'\n';
      start = end + 1;
      ++line;
    }
    return result;
  }

  QString out_;
  CommentRules rules_;
  int line_ = 0;
  QList<int> touched_;  // lines that held a comment, ascending (may repeat)
  QList<qsizetype> line_starts_;
  BlankedText result_;
};

}  // namespace

BlankedText BlankSource(QStringView text, CommentRules rules) {
  return Blanker(text, rules).run();
}

QString BlankComments(QStringView text, CommentRules rules) {
  return BlankSource(text, rules).text;
}

}  // namespace tarn::build
