/*
 * Does the window-independent work behind the shell commands: text, path and list computations,
 * plus starting external programs. For help, the word and file name are turned into a keyword and
 * dialect, which the index maps to a page. For hints, the call around the caret is found in the
 * line text, and a symbol scope is rendered in the syntax of the file's language. Tools go from a
 * flat string list to records, whose parameter text is split only when the tool is started.
 */
#include "shell_commands.hpp"

#include "active_language.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

using tarn::editor::CompletionWord;

// ---- help

QString PinAssignmentKeyword(int language, bool project_open, int prj_chip) {
  static const char* const kModels[] = {"Kaldo", "Virna", "VirnaNet", "ORSKA"};
  // An open project with chip 2 picks kModels[1], "Virna". No project, or a chip outside 1 to 4,
  // picks the last entry.
  int index = project_open ? prj_chip : 4;
  if (index < 1 || index > 4) index = 4;  // the tables have four entries
  const QString model = QString::fromLatin1(kModels[index - 1]);
  if (language == kLangGerman) return QStringLiteral("Pinzuordnung ") + model;
  if (language == kLangEnglish) return QStringLiteral("Pin Assignment ") + model;
  return QString();
}

HelpIndex::HelpIndex(const QString& help_file) {
  const QFileInfo info(help_file);
  // Only the last suffix is cut: "help/a.b.chm" gives the folder "help/a.b".
  folder_ = info.dir().filePath(info.completeBaseName());
  QFile file(QDir(folder_).filePath(QStringLiteral("keywords.txt")));
  // Without the keyword file the list stays empty and each lookup ends at the index page.
  if (!file.open(QIODevice::ReadOnly)) return;
  static const QRegularExpression page_re(QStringLiteral("^[A-Za-z0-9._-]+(#[A-Za-z0-9._-]*)?$"));
  static const QRegularExpression dialect_re(QStringLiteral("^(tc|tbas):"));
  for (const QByteArray& raw : file.readAll().split('\n')) {
    QString line = QString::fromUtf8(raw).trimmed();
    // "#" starts a comment only when a blank or nothing follows: "#pragma" is a keyword.
    if (line.isEmpty() || line == QLatin1String("#") || line.startsWith(QLatin1String("# ")))
      continue;
    // The last "=" separates, so a keyword may itself contain one: "==ops.html" has eq 1 and the
    // keyword "=". A line with no "=" or nothing before it is dropped.
    const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString page = line.mid(eq + 1).trimmed();
    // Only pages inside the help folder.
    if (!page_re.match(page).hasMatch() || page.startsWith(QLatin1Char('.'))) continue;
    QString keyword = line.left(eq).trimmed();
    QString dialect;
    // "tc:printf=io.html" is stored with dialect "tc" and keyword "printf"; without a prefix the
    // dialect stays empty and the entry is general.
    if (const auto m = dialect_re.match(keyword); m.hasMatch()) {
      dialect = m.captured(1);
      keyword = keyword.mid(m.capturedLength()).trimmed();
    }
    if (!keyword.isEmpty()) keywords_.append({dialect, keyword, page});
  }
}

QString HelpIndex::contentsPage() const {
  return QDir(folder_).filePath(QStringLiteral("index.html"));
}

QString HelpIndex::indexPage() const {
  return QDir(folder_).filePath(QStringLiteral("keywords.html"));
}

// An entry of the wanted dialect wins wherever it stands in the file; otherwise the first general
// entry is used, then the index page. Entries of another dialect are passed over.
QString HelpIndex::pageFor(const QString& keyword, const QString& dialect) const {
  const QString key = keyword.trimmed();
  if (key.isEmpty()) return indexPage();
  const QString* general = nullptr;
  for (const Entry& entry : keywords_) {
    if (entry.keyword.compare(key, Qt::CaseInsensitive) != 0) continue;
    if (!dialect.isEmpty() && entry.dialect == dialect) return QDir(folder_).filePath(entry.page);
    if (entry.dialect.isEmpty() && general == nullptr) general = &entry.page;
  }
  return general != nullptr ? QDir(folder_).filePath(*general) : indexPage();
}

QString HelpDialect(const QString& file_name) {
  const QString suffix = QFileInfo(file_name).suffix().toLower();
  if (suffix == QLatin1String("tc")) return QStringLiteral("tc");
  if (suffix == QLatin1String("tbas")) return QStringLiteral("tbas");
  return QString();
}

QString HelpKeyword(const QString& word, QChar before) {
  if (word.isEmpty() || word.startsWith(QLatin1Char('#')) || word.startsWith(QLatin1Char('$')))
    return word;
  // Puts back a "#" or "$" that stands just before the word, so that "include" after "#" is looked
  // up as "#include".
  if (before == QLatin1Char('#') || before == QLatin1Char('$')) return before + word;
  return word;
}

// ---- output panel

int TerminalRows(int height) {
  // A height of 59 gives 2 rows; 58 gives 1, which is reported as 0, as are negative results.
  const int rows = (height - 33) / 13;
  return rows < 2 ? 0 : rows;
}

// ---- parameter hint

namespace {

constexpr uint32_t kParameterFlag = 0x400;
constexpr uint32_t kPointerFlag = 0x20;
constexpr uint32_t kArrayFlag = 0x8;

const char* typeName(uint16_t type, bool basic) {
  static const char* const kTarnC[] = {"char",   "int",   "byte",   "word",  "long", "dword",
                                       "struct", "union", "string", "float", "void"};
  static const char* const kBasic[] = {"Char",   "Integer", "Byte",   "Word",   "Long", "ULong",
                                       "Struct", "Union",   "String", "Single", "void"};
  // Codes 32 to 42 index both arrays, so these must keep the same order and length: 33 is "int" or
  // "Integer". For other codes the caller leaves the type out.
  if (type < 32 || type > 42) return nullptr;
  return (basic ? kBasic : kTarnC)[type - 32];
}

}  // namespace

// Returns nothing for a file of neither language, but the no_parameters text for a function that
// has none. Parameters keep the order of the scope's variables.
std::optional<QString> BuildParameterHint(const TSymScope& scope, const QString& file_name,
                                          const QString& no_parameters) {
  const QString suffix = QFileInfo(file_name).suffix().toLower();
  bool basic;
  if (suffix == QLatin1String("tc"))
    basic = false;
  else if (suffix == QLatin1String("tbas"))
    basic = true;
  else
    return std::nullopt;
  QStringList parameters;
  for (const TSymVar& var : scope.vars) {
    if ((var.flags & kParameterFlag) == 0) continue;
    const QString name = QString::fromStdString(var.name);
    const char* type = typeName(var.type, basic);
    QString dims;
    if (var.flags & kArrayFlag)
      for (uint16_t d : var.dims)
        dims += basic ? QStringLiteral("(%1)").arg(d) : QStringLiteral("[%1]").arg(d);
    QString text;
    // A pointer parameter buf of type 33 reads "ByRef buf As Integer" in Basic and "int buf[]"
    // otherwise.
    if (basic) {
      if (var.flags & kPointerFlag) text += QStringLiteral("ByRef ");
      text += name + dims;
      if (type != nullptr) text += QStringLiteral(" As ") + QString::fromLatin1(type);
    } else {
      if (type != nullptr) text += QString::fromLatin1(type) + QLatin1Char(' ');
      text += name;
      if (var.flags & kPointerFlag) text += QStringLiteral("[]");
      text += dims;
    }
    parameters << text;
  }
  if (parameters.isEmpty()) return no_parameters;
  return parameters.join(QStringLiteral(", "));
}

// ---- completion

QList<CompletionWord> BuildCompletionList(const QList<CompletionWord>& word_list,
                                          const QList<CompletionWord>& functions,
                                          const QList<CompletionWord>& variables) {
  // Of words equal but for case the first one added stays.
  QList<CompletionWord> out;
  // Holds case-folded words. The order of the three lists decides precedence: "Print" from the
  // word list keeps out a variable "print".
  QSet<QString> seen;
  for (const QList<CompletionWord>* part : {&word_list, &functions, &variables}) {
    for (const CompletionWord& w : *part) {
      if (w.word.isEmpty() || seen.contains(w.word.toCaseFolded())) continue;
      seen.insert(w.word.toCaseFolded());
      out.append(w);
    }
  }
  // Stable, so words the comparison ranks as equal keep the order in which they were added.
  std::stable_sort(out.begin(), out.end(), [](const CompletionWord& a, const CompletionWord& b) {
    return tarn::editor::completionOrder(a.word, b.word);
  });
  return out;
}

// Scans left from the caret for the innermost bracket still open. In "foo(a, bar(1), " the ")"
// raises depth to 1, the bracket of bar lowers it to 0, and the one of foo stops the scan, giving
// "foo". A column past the end is clamped.
QString FunctionBeforeCaret(const QString& line_text, int column) {
  int depth = 0;
  int i = std::min<int>(column, int(line_text.size())) - 1;
  for (; i >= 0; --i) {
    const QChar c = line_text[i];
    if (c == QLatin1Char(')')) {
      ++depth;
    } else if (c == QLatin1Char('(')) {
      if (depth == 0) break;
      --depth;
    }
  }
  if (i < 0) return QString();
  // Blanks between name and bracket are allowed; a bracket with no name before it gives an empty
  // result.
  int end = i;
  while (end > 0 && line_text[end - 1].isSpace()) --end;
  int start = end;
  while (start > 0 && (line_text[start - 1].isLetterOrNumber() || line_text[start - 1] == '_'))
    --start;
  return line_text.mid(start, end - start);
}

// ---- external tools

QList<ExternalTool> ToolsFromList(const QStringList& tool_list) {
  QList<ExternalTool> tools;
  // Three strings make one tool and an incomplete rest is ignored: 7 strings give at most 2 tools.
  for (qsizetype i = 0; i + 2 < tool_list.size(); i += 3) {
    ExternalTool tool{tool_list[i], tool_list[i + 1], tool_list[i + 2]};
    // Skipped tools close up the result, so an index into it need not match the triple's position
    // in the list.
    if (tool.name.trimmed().isEmpty() || tool.program.trimmed().isEmpty()) continue;
    tools << tool;
  }
  return tools;
}

std::optional<QStringList> SplitToolParameters(const QString& text) {
  QStringList args;
  QString current;
  // Set by quotes too, so that an empty pair of quotes yields an empty argument: -f "a b" '' gives
  // three arguments, the last one empty.
  bool in_word = false;
  enum { Plain, Single, Double } mode = Plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    switch (mode) {
      case Plain:
        if (c.isSpace()) {
          if (in_word) args << current;
          current.clear();
          in_word = false;
        } else if (c == QLatin1Char('\'')) {
          mode = Single;
          in_word = true;
        } else if (c == QLatin1Char('"')) {
          mode = Double;
          in_word = true;
        } else if (c == QLatin1Char('\\')) {
          in_word = true;
          // Outside quotes a backslash takes the next character literally, even a blank or a
          // quote.
          if (i + 1 < text.size()) current += text[++i];
        } else {
          current += c;
          in_word = true;
        }
        break;
      case Single:
        if (c == QLatin1Char('\''))
          mode = Plain;
        else
          current += c;
        break;
      case Double:
        if (c == QLatin1Char('"')) {
          mode = Plain;
        } else if (c == QLatin1Char('\\') && i + 1 < text.size() &&
                   QStringLiteral("\"\\$`").contains(text[i + 1])) {
          // Within double quotes a backslash escapes only a double quote, backslash, dollar sign
          // or backtick; before other characters it stays in the text.
          current += text[++i];
        } else {
          current += c;
        }
        break;
    }
  }
  if (mode != Plain) return std::nullopt;
  if (in_word) args << current;
  return args;
}

bool StartExternalTool(const ExternalTool& tool, QString* error) {
  const auto args = SplitToolParameters(tool.parameters);
  if (!args) {
    if (error) *error = QStringLiteral("unclosed quote in the parameters");
    return false;
  }
  // A bare program name is looked up on the search path; its folder is the working folder.
  const QString program = QFileInfo(tool.program).isAbsolute()
                              ? tool.program
                              : QStandardPaths::findExecutable(tool.program);
  // The program runs detached, so success means only that it started; its exit is not observed.
  if (program.isEmpty() ||
      !QProcess::startDetached(program, *args, QFileInfo(program).absolutePath())) {
    if (error) *error = QStringLiteral("cannot start %1").arg(tool.program);
    return false;
  }
  return true;
}

// ---- demos and web page

QString DemoFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
         QStringLiteral("/Tarnis Pro Demos/Demos Ver 2.31");
}

QString DemoStartFolder(const QString& demo_folder, const QString& program_folder) {
  // The result may be a folder that does not exist: demo_folder comes back unchanged when there is
  // no shipped one to replace it.
  if (QFileInfo(demo_folder).isDir() || program_folder.isEmpty()) return demo_folder;
  const QString shipped = QDir(program_folder).filePath(QStringLiteral("Examples"));
  return QFileInfo(shipped).isDir() ? shipped : demo_folder;
}

QString ProductWebPage() {
  // The macro must expand to a string literal, since QStringLiteral works at compile time.
  return QStringLiteral(TARN_PRODUCT_WEB_PAGE);
}
