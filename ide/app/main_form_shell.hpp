#pragma once
// The main window's shell commands: help, Insert Char, desktop reset and refresh, the copy,
// clear and select-all commands of the three output lists, the terminal, printer set-up, the
// tools and window menus, the status-bar clicks, demos, the project file's folder, the web page,
// "Make Exception", the output panel's rows, and the editor's completion popup and parameter
// hint. The main window creates one; commands whose other half lives elsewhere go through the
// seams below.

#include "completion_words.hpp"
#include "symbol_file.hpp"

#include <QObject>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QMenu;
class TMainForm;

namespace tarn::editor {
class TMDIChild;
}

class MainShellCommands : public QObject {
  Q_OBJECT

 public:
  explicit MainShellCommands(TMainForm& form);
  ~MainShellCommands() override;

  // What other parts of the environment provide.
  struct Seams {
    // Shows the terminal window and opens its port.
    std::function<void()> show_terminal;
    // Forgets the message list's error navigation (after the list is cleared).
    std::function<void()> reset_error_navigation;
    // The symbol file's functions ("name( )", kind 3) and the variables visible at a line of a
    // source file (kind 4); by default the debugger's symbol data.
    std::function<QList<tarn::editor::CompletionWord>()> completion_functions;
    std::function<QList<tarn::editor::CompletionWord>(const QString& path, int line)>
        completion_variables;
    // A function's scope record of the symbol file by name; by default the debugger's.
    std::function<std::optional<TSymScope>(const QString& name)> find_scope;
    // Sets the widths of the variable window's two columns (desktop reset); by default those
    // of the variable window among the main window's children, when there is one.
    std::function<void(int first, int second)> reset_variable_columns;
    // The windows the window list shows after the editors (the array windows), in the order
    // they were opened; none by default.
    std::function<QList<QWidget*>()> listed_windows;
    // Runs a modal dialog (tests answer it); QDialog::exec by default.
    std::function<int(QDialog& dialog)> exec_dialog;
  };
  Seams seams;

  QAction* HelpContents1 = nullptr;
  QAction* ContextHelp1 = nullptr;
  QAction* ASCIITabelle1 = nullptr;
  QAction* LCDMatrix1 = nullptr;
  QAction* Pinzuordnung1 = nullptr;
  QAction* SelChar1 = nullptr;
  QAction* ecCustomizeEditorOptionsAction1 = nullptr;
  QAction* ActDesktopReset = nullptr;
  QAction* DesktopRefresh1 = nullptr;
  QAction* CopyClipboard1 = nullptr;
  QAction* ClearList1 = nullptr;
  QAction* SelectAll1 = nullptr;
  QAction* CopyClipboard2 = nullptr;
  QAction* ClearList2 = nullptr;
  QAction* CopyClipboard3 = nullptr;
  QAction* ClearList3 = nullptr;
  QAction* ActTerminal = nullptr;
  QAction* PrintSetup1 = nullptr;
  QAction* OpenDemo1 = nullptr;
  QAction* dxBarLargeButton2 = nullptr;
  QAction* OpenPath1 = nullptr;
  QAction* dxBarButton46 = nullptr;
  QAction* Test1 = nullptr;
  QAction* AutoComplete1 = nullptr;     // Ctrl+Space: the completion popup
  QAction* ParamCompletion1 = nullptr;  // Ctrl+Shift+Space: the parameter hint
  QMenu* ToolsListItem = nullptr;
  QMenu* WindowListItem = nullptr;

  // The tools menu from `tool_list` (name, program, parameters per tool).
  void RebuildToolsMenu(const QStringList& tool_list);
  // Runs tool `index` of the menu; a failed start is reported.
  void runTool(int index);
  // Help pages through the desktop: the contents, or the page of a keyword.
  void ShowHelpContents();
  void ShowHelpKeyword(const QString& keyword, const QString& dialect = QString());
  // Help for the word at the active editor's caret, in the dialect of its file.
  void ShowContextHelp();
  // The window menu's entries for the editor windows (the active one checked).
  void FillWindowList();
  // Status-bar panel 0 (go to line) and 1 (insert mode) clicked.
  void StatusPanelClick(int panel);
  void ExploreDemos();
  // Rows of the output terminal, recomputed whenever it is resized.
  int terminalRows() const { return terminal_rows_; }
  void Panel2Resize();
  // The completion popup of the active editor, what follows a chosen entry, and the parameter
  // hint at its caret.
  void AutoCompletePopup1GetAutoCompleteList();
  void AutoCompletePopup1AfterComplete(const QString& item);
  void ParamCompletion1GetParams();
  // The hint the parameter popup shows last (empty when none).
  QString lastParameterHint() const { return last_hint_; }
  // Enabled states of the commands.
  void updateActions();
  void retranslate();
  QPrinter& printer() { return *printer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildActions();
  void buildMenus();
  void DesktopReset();
  void OpenDemo();
  void OpenFilePath();
  void InsertChar();
  void EditorOptions();
  int execDialog(QDialog& dialog);
  tarn::editor::TMDIChild* active() const;

  TMainForm& form_;
  QStringList tool_list_;
  int terminal_rows_ = 0;
  QByteArray built_in_layout_;
  QString last_hint_;
  QMetaObject::Connection completion_connection_;
  std::unique_ptr<QPrinter> printer_;
  QObject* exception_raiser_ = nullptr;
  QMenu* tools_menu_ = nullptr;
  QMenu* messages_menu_ = nullptr;
};
