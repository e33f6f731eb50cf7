#pragma once
// What the main window's shell commands compute without windows: help keywords and pages, the
// output terminal's rows, the parameter hint, the completion list, the tools menu and the demo
// folder.

#include "symbol_file.hpp"
#include "completion_words.hpp"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// ---- help

// Keyword of the model's pin-assignment page: the project's CPU (1 to 4) while a project is open,
// else 4; a CPU outside 1 to 4 also counts as 4. Empty for a language other than 1 and 2.
QString PinAssignmentKeyword(int language, bool project_open, int prj_chip);

// The HTML help of a language: `help_file` ("<program>/Help/Tarnis-Pro-Eng.chm") names it; its
// pages lie in the folder of the same name without the extension ("Help/Tarnis-Pro-Eng/"):
// "index.html" (contents), "keywords.html" (the keyword index page) and "keywords.txt", one
// "keyword=page" per line (page: a file name inside the folder, optionally with "#anchor").
// A keyword that means something else in each dialect is written "tc:keyword=page" or
// "tbas:keyword=page"; it counts only for that dialect.
class HelpIndex {
 public:
  explicit HelpIndex(const QString& help_file);

  QString folder() const { return folder_; }
  QString contentsPage() const;
  QString indexPage() const;
  // The page of a keyword (compared without regard to case): the dialect's own entry first
  // (dialect "tc" or "tbas", see HelpDialect), then one for all; the index page when unknown.
  QString pageFor(const QString& keyword, const QString& dialect = QString()) const;

 private:
  struct Entry {
    QString dialect;  // empty: every dialect
    QString keyword;
    QString page;
  };
  QString folder_;
  QList<Entry> keywords_;
};

// The help dialect of a file: "tc" for TarnC, "tbas" for TarnBasic (by the lower-cased
// extension), else empty.
QString HelpDialect(const QString& file_name);

// The help keyword of the word at the caret: a directive's "#" or a binding's "$" written right
// before the word belongs to it ("#pragma", "$opc"); `before` is the character before the word.
QString HelpKeyword(const QString& word, QChar before);

// ---- output panel

// Rows of the output terminal in a panel `height` pixels high: (height - 33) / 13, 0 below 2.
int TerminalRows(int height);

// ---- parameter hint

// The parameter list of a function's scope in the language of `file_name` (".tc" TarnC, ".tbas"
// TarnBasic, compared lower-cased); nothing for another file type. `no_parameters` is the text
// for a function without parameters.
std::optional<QString> BuildParameterHint(const TSymScope& scope, const QString& file_name,
                                          const QString& no_parameters);

// ---- completion

// The popup's list: the editor's words, then the symbol file's functions (their names with
// "( )", kind 3) and the variables at the caret (kind 4), sorted without regard to case in the
// order the control searches (tarn::editor::completionOrder); of words equal but for case the
// first one added stays.
QList<tarn::editor::CompletionWord> BuildCompletionList(
    const QList<tarn::editor::CompletionWord>& word_list,
    const QList<tarn::editor::CompletionWord>& functions,
    const QList<tarn::editor::CompletionWord>& variables);

// The function name before the caret in `line_text` (the caret at `column`): the identifier
// before the nearest unclosed "(" left of the caret; empty when there is none.
QString FunctionBeforeCaret(const QString& line_text, int column);

// ---- external tools

struct ExternalTool {
  QString name;
  QString program;
  QString parameters;
};

// The tools of `tool_list` (name, program, parameters per tool); a trailing incomplete triple
// and entries without name or program are left out.
QList<ExternalTool> ToolsFromList(const QStringList& tool_list);

// Splits a parameter text into arguments as a shell would (blanks separate; '...' keeps its text;
// "..." keeps its text but for \" \\ \$ \` escapes; a backslash outside quotes keeps the next
// character), without expanding anything. Nothing when a quote is left open.
std::optional<QStringList> SplitToolParameters(const QString& text);

// Starts a tool detached in its program's folder. False, with the reason in `error`, when the
// parameters do not split or the program does not start.
bool StartExternalTool(const ExternalTool& tool, QString* error);

// ---- demos and web page

// The demo folder: the user's documents folder, "Tarnis Pro Demos/Demos Ver 2.31".
QString DemoFolder();
// Where the demos are opened and shown: the demo folder, or, while it does not exist, the
// example projects shipped in the program folder ("Examples") when that folder exists.
QString DemoStartFolder(const QString& demo_folder, const QString& program_folder);
// The product's web page.
QString ProductWebPage();
