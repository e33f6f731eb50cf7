#include "prepared_text.hpp"

#include "message_location.hpp"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace tarn::build {

namespace {

// A directive line: blanks, "#", blanks and the directive's word (group 1).
const QRegularExpression& directiveLine() {
  static const QRegularExpression kDirective(QStringLiteral(R"(^\s*#\s*([A-Za-z_]\w*))"));
  return kDirective;
}

QString directiveWord(const QString& line) {
  const QRegularExpressionMatch m = directiveLine().match(line);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The directives the preprocessor reads itself. Others (#pragma, #xline, #thread) reach the
// compiler as text.
bool isPreprocessorDirective(const QString& word) {
  static const QSet<QString> kWords{"define",  "defeval",  "undef",  "undefall", "if",   "ifdef",
                                    "ifndef",  "ifeq",     "ifneq",  "elif",     "else", "endif",
                                    "include", "sinclude", "exec",   "eval",     "mode", "file",
                                    "date",    "error",    "warning"};
  return kWords.contains(word);
}

bool opensConditional(const QString& word) {
  return word == u"if" || word == u"ifdef" || word == u"ifndef" || word == u"ifeq" ||
         word == u"ifneq";
}

bool closesConditional(const QString& word) {
  return word == u"else" || word == u"elif" || word == u"endif";
}

bool isDefine(const QString& word) {
  return word == u"define" || word == u"defeval";
}

class Preparer {
 public:
  Preparer(QStringView text, CommentRules rules)
      : original_(text.toString().split(u'\n')), blanked_(BlankSource(text, rules)), rules_(rules) {
    out_.lines = blanked_.text.split(u'\n');
  }

  PreparedText run() {
    QStringList& lines = out_.lines;
    // The directive each line belongs to: its own, or that of the line before it, which it
    // goes on with after a "\".
    QString goes_on;
    std::vector<std::pair<int, qsizetype>> conditionals;  // open ones: line and "#" index
    qsizetype spanning = 0;
    QList<int> compiler_lines;
    std::vector<std::pair<int, QString>> strays;
    for (int i = 0; i < lines.size(); ++i) {
      const QString own = directiveWord(lines[i]);
      const QString directive = !goes_on.isEmpty()             ? goes_on
                                : isPreprocessorDirective(own) ? own
                                                               : QString();
      if (goes_on.isEmpty()) {
        if (opensConditional(own)) conditionals.emplace_back(i, lines[i].indexOf(u'#'));
        if (closesConditional(own) && conditionals.empty())
          strays.emplace_back(i, own);
        else if (own == u"endif")
          conditionals.pop_back();
        if (own == u"line") compiler_lines.append(i);
      }
      if (spanning < blanked_.spanning.size() && blanked_.spanning[spanning].first.line == i)
        keepMeaning(blanked_.spanning[spanning++], directive);
      if (isDefine(directive)) define_start_[i] = goes_on.isEmpty() ? i : define_start_[i - 1];
      goes_on = !directive.isEmpty() && lines[i].endsWith(u'\\') ? directive : QString();
    }
    for (const TextPlace& at : blanked_.open_literals) markOpenLiteral(at);
    for (int i = 0; i < lines.size(); ++i) markLine(i);
    for (const auto& [line, word] : strays) strayDirective(line, word);
    for (const TextFaultAt& fault : out_.open_literals) refuseOpenDefine(fault);
    for (const TextFaultAt& tail : tails_) {
      out_.warnings.append({tail.line, tail});
      lines[tail.line - 1] = QStringLiteral("#warning directive tail");
    }
    // Last: this may move the columns of its line.
    for (int i : compiler_lines) toCompilerLine(lines[i]);
    closeEnd(conditionals);
    return std::move(out_);
  }

 private:
  TextFaultAt faultAt(TextFault fault, int line, qsizetype index, const QString& directive = {}) {
    return {fault, line + 1, ToolColumn(original_[line], index), directive};
  }

  // The preprocessor has a #line of its own, which writes the line's number: the compiler gets
  // the source's #line as "#xline", which means the same to it.
  static void toCompilerLine(QString& line) {
    const qsizetype hash = line.indexOf(u'#');
    if (line[hash + 1] == u'l') {
      line.insert(hash + 1, u'x');
    } else {
      // "# line": the blank before the word gives way, and the columns stay.
      line[line.indexOf(QStringLiteral("line"), hash) - 1] = u'x';
    }
  }

  // A comment that spans lines ends no line to the compiler: a #define goes on after it, and so
  // does a TarnBasic statement, for which a line end is the statement's end. Blanked, its line
  // ends would end them: "\" (a #define's continuation) or "_" (TarnBasic's) stands in the
  // place of "*" of "/*" and alone on each line between.
  void keepMeaning(const std::pair<TextPlace, TextPlace>& comment, const QString& directive) {
    const auto& [start, end] = comment;
    QChar mark;
    if (isDefine(directive)) {
      mark = u'\\';
    } else if (directive.isEmpty()) {
      if (rules_ != CommentRules::Basic) return;  // a line end is a blank to TarnC
      mark = u'_';
    } else {
      const QString& last = out_.lines[end.line];
      qsizetype text = end.index;
      while (text < last.size() && last[text].isSpace()) ++text;
      if (text < last.size()) {
        out_.directive_tails.append(faultAt(TextFault::DirectiveTail, end.line, text, directive));
        // A line of its own to the preprocessor, which reports it where it reads it; a
        // directive of its own stays.
        if (last[text] != u'#') tails_.append(out_.directive_tails.last());
      }
      return;
    }
    QString& first = out_.lines[start.line];
    first = first.left(start.index).leftJustified(start.index, u' ') + u' ' + mark;
    for (int k = start.line + 1; k < end.line; ++k) out_.lines[k] = QString(mark);
  }

  // The literal's opening quote, and the quotes and "/" after it to its line's end (and on
  // over the lines that a "\" at their end continues it to) are hidden.
  void markOpenLiteral(const TextPlace& at) {
    const QString& line = out_.lines[at.line];
    const bool is_char = line[at.index] == u'\'';
    out_.open_literals.append(
        faultAt(is_char ? TextFault::OpenChar : TextFault::OpenString, at.line, at.index));
    marks_[at.line][at.index] = is_char ? MarkCode::OpenChar : MarkCode::OpenString;
    qsizetype from = at.index + 1;
    for (int i = at.line; i < out_.lines.size(); ++i, from = 0) {
      const QString& text = out_.lines[i];
      for (qsizetype k = from; k < text.size(); ++k) {
        if (text[k] == u'"') marks_[i][k] = MarkCode::Quote;
        if (text[k] == u'\'') marks_[i][k] = MarkCode::Apostrophe;
        if (text[k] == u'/') marks_[i][k] = MarkCode::Slash;
      }
      if (!text.endsWith(u'\\')) break;
    }
  }

  // The line with its marks, and with kMark and 0x1A bytes marked.
  void markLine(int i) {
    QString& line = out_.lines[i];
    const auto marked = marks_.constFind(i);
    if (marked == marks_.constEnd() && !line.contains(QChar(kMark)) &&
        !line.contains(QChar(kEndOfText)))
      return;
    QString out;
    out.reserve(line.size() + 8);
    for (qsizetype k = 0; k < line.size(); ++k) {
      if (marked != marks_.constEnd()) {
        if (const auto code = marked->constFind(k); code != marked->constEnd()) {
          out += MarkText(*code);
          continue;
        }
      }
      if (line[k] == QChar(kMark))
        out += MarkText(MarkCode::MarkByte);
      else if (line[k] == QChar(kEndOfText))
        out += MarkText(MarkCode::EndOfText);
      else
        out += line[k];
    }
    line = out;
  }

  // The line becomes a "#warning" that stands for the fault.
  void strayDirective(int i, const QString& directive) {
    out_.warnings.append(
        {i + 1, faultAt(TextFault::StrayDirective, i, out_.lines[i].indexOf(u'#'), directive)});
    out_.lines[i] = QStringLiteral("#warning stray directive");
  }

  // A #define whose text leaves a literal open: its first line becomes a "#warning", its other
  // lines blank.
  void refuseOpenDefine(const TextFaultAt& fault) {
    const auto start = define_start_.constFind(fault.line - 1);
    if (start == define_start_.constEnd()) return;
    const int first = *start;
    if (!out_.warnings.isEmpty() && out_.warnings.last().line == first + 1) return;
    out_.warnings.append({first + 1, fault});
    out_.lines[first] = QStringLiteral("#warning literal left open");
    for (int k = first + 1; define_start_.value(k, -1) == first; ++k) out_.lines[k].clear();
  }

  void closeEnd(const std::vector<std::pair<int, qsizetype>>& conditionals) {
    if (blanked_.open_comment) {
      out_.open_end = faultAt(TextFault::OpenComment, blanked_.open_comment->line,
                              blanked_.open_comment->index);
    } else if (!conditionals.empty()) {
      const auto [line, hash] = conditionals.front();
      out_.open_end =
          faultAt(TextFault::OpenConditional, line, hash, directiveWord(out_.lines[line]));
    }
    if (!out_.open_end) return;
    QStringList& lines = out_.lines;
    // A last line that goes on would take the closing lines into its directive.
    if (lines.last().endsWith(u'\\')) lines.append(QString());
    for (size_t k = 0; k < conditionals.size(); ++k) lines.append(QStringLiteral("#endif"));
    lines.append(QStringLiteral("#warning open at the end"));
    out_.open_end_line = int(lines.size());
  }

  const QStringList original_;
  BlankedText blanked_;
  QHash<int, QHash<qsizetype, MarkCode>> marks_;  // by line and index
  // Each line of a #define: the define's first line.
  QHash<int, int> define_start_;
  // The directive tails whose lines become "#warning" lines.
  QList<TextFaultAt> tails_;
  CommentRules rules_;
  PreparedText out_;
};

}  // namespace

PreparedText PrepareText(QStringView text, CommentRules rules) {
  return Preparer(text, rules).run();
}

}  // namespace tarn::build
