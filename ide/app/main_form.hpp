#pragma once
// TMainForm: the environment's main window. It holds the editor windows as documents (tabs or
// free windows), the project panel on the left and the message, search-result and module-output
// pages at the bottom; it owns the settings file, the project and build state, and serves the
// editor windows as their host.

#include "editor_host.hpp"
#include "ide_options.hpp"
#include "ide_settings.hpp"
#include "project.hpp"
#include "debugger_hooks.hpp"
#include "recent_list.hpp"
#include "single_instance.hpp"
#include "small_dialogs.hpp"
#include "terminal_view.hpp"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

class BuildController;
class QAction;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QTreeWidget;
class LinkController;
class TrsWidgetSaver;

namespace tarn::editor {
class FileWatch;
class SyntaxTreeView;
class TMDIChild;
}  // namespace tarn::editor
namespace tarn::syntax {
class LexerManager;
class Tokenizer;
struct LexerDefinition;
}  // namespace tarn::syntax

using tarn::editor::TMDIChild;

// What start-up gives the main window: the command-line arguments (the program name left out),
// the splash window to close later (may be none) and the clock of the update schedule.
struct MainFormStart {
  QStringList arguments;
  QPointer<TSplashForm> splash;
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
  // The update server's control file; empty: no server (tests).
  QUrl update_url;
};

class TMainForm : public QMainWindow, public tarn::editor::EditorHost {
  Q_OBJECT

 public:
  // The debugger interface the editor windows ask.
  using DebuggerType =
      std::remove_reference_t<decltype(std::declval<tarn::editor::EditorHost&>().debugger())>;

  using StartInfo = MainFormStart;

  explicit TMainForm(MainFormStart start = MainFormStart(), QWidget* parent = nullptr);
  ~TMainForm() override;

  // The main window (there is one per process) for windows that need it.
  static TMainForm* instance();

  // --- texts and language
  QString GetLangText(const QString& key) const;
  QByteArray GetLangTextAnsi(const QString& key) const;
  void ApplyLanguage();
  void ApplyIdeStyle(int style);
  void ApplyDocumentLayout();

  // --- documents
  TMDIChild* OpenEditor(const QString& path);
  // A new, empty text under `name`; nothing is read.
  TMDIChild* OpenUntitledEditor(const QString& name);
  void OpenFile(const QString& path);
  TMDIChild* FindEditor(const QString& path) const;
  TMDIChild* FindEditorByCaption(const QString& text) const;
  int RepaintEditors();
  void RefreshEditorSyntax();
  // Asks every editor window to close; false when one stays open (the user cancelled).
  bool CloseAllEditors();
  // The editor windows, the most recently active first.
  QList<TMDIChild*> editors() const;
  void activateEditor(TMDIChild* child);

  // --- projects (main_form_project.hpp)
  void LoadProject(const QString& path);
  bool CloseProject();
  void addRecentProject(const QString& path);
  // The recent-files and recent-projects menus from the two lists.
  void rebuildRecentMenus();

  // --- web update (main_form_update.cpp)
  void CheckForUpdate(bool interactive);

  // --- file watch: every open file, for the whole session; each change on disk is asked about.
  // The system's reports of changes start Timer1 (single-shot), which looks at the open files.
  void Timer1Timer();
  const tarn::editor::FileWatch& fileWatch() const { return *file_watch_; }
  void FreeSplashForm();

  // --- the File actions
  void FileNew1Execute();
  void FileOpen1Execute();
  void FileSave1Execute();
  // Saves `child` to its file as Ctrl+S does, asking first about a change on disk not yet seen
  // and before replacing another program's version. True once the file holds the text; false
  // when the user kept the file (No) or read it in again, or the save failed (reported).
  bool SaveAfterAsking(TMDIChild* child);
  void FileSaveAs1Execute();

  // --- EditorHost
  DebuggerType& debugger() override;
  // Kept without `override`: hosts that ask through these get the environment's message box.
  int language() const;
  int askYesNoCancel(QWidget* parent, const QString& text);
  void showError(QWidget* parent, const QString& text);
  int markLine() const override { return mark_line; }
  int markKind() const override { return mark_kind; }
  TMDIChild* markChild() const override { return mark_child; }
  void clearMarkLine() override;
  void setActiveChild(TMDIChild* child) override;
  TMDIChild* activeChild() const override { return active_child; }
  void childOpened(TMDIChild* child) override;
  void childClosed(TMDIChild* child) override;
  void setStatusText(int panel, const QString& text) override;
  void addRecentFile(const QString& path) override;
  std::optional<QString> ExecuteSaveDialog(QWidget* parent, const QString& title,
                                           const QString& file_name, const QString& default_ext,
                                           const QString& filter) override;
  int prjChip() const override { return prj_chip; }
  bool spellComments() const override { return spell_comments; }
  bool openMaximized() const override;
  bool autoReplaceEnabled() const override { return options_.auto_replace; }
  tarn::editor::WordLists wordLists() const override;
  QsciLexer* createLexer(const QString& file_name, QObject* parent) override;
  std::optional<tarn::editor::TokenList> tokenize(const QString& file_name,
                                                  const QString& text) override;
  TrsStorage* settingsStorage() override { return &rsMainStorage.storage(); }
  // The main window's actions the editor's context menu shows, by object name.
  QAction* sharedAction(const QString& name) const override;
  // The lexer formats (as the settings gave them) put on every open editor window.
  void applyLexerFormats();

  // The debugger the editors ask (none: the do-nothing one).
  void setDebugger(DebuggerType* debugger);
  // The Window menu (the array windows list themselves there).
  QMenu* windowMenu() const { return window_menu_; }
  // Shows an error that left an event handler.
  void ShowException(const QString& text);

  // --- state shared with the other parts
  // The open project (project.hpp); the prj_ members name its state.
  tarn::project::Project project;
  int& prj_state = project.prj_state;
  int& prj_options = project.prj_options;
  int& prj_chip = project.prj_chip;
  QString& prj_folder = project.prj_folder;
  QString& prj_name = project.prj_name;
  QString& prj_path = project.prj_path;
  QStringList& prj_files = project.prj_files;
  // The project menu, tree, dialogs and to-do window (main_form_project.hpp).
  class ProjectMenu* project_menu = nullptr;
  bool not_transferred = false;
  TMDIChild* active_child = nullptr;
  QString program_folder;
  QString download_folder;
  QString ide_version_text;
  int& ide_version = project.ide_version;  // also written into each project file
  int ide_style = -1;
  bool update_check = false;
  int update_days = 1;
  bool spell_comments = false;
  QStringList compile_lines, file_lines, asm_files;
  int mark_line = -1;
  int mark_kind = 0;
  TMDIChild* mark_child = nullptr;
  int hardware_type = 0;
  LinkController* link_controller = nullptr;  // the board link's actions and state
  // The debugger's actions and windows.
  class DebugController* debug_controller = nullptr;
  QString help_file;

  // --- components
  IdeSettings rsMainStorage;
  QMdiArea* DocumentArea = nullptr;
  QTreeWidget* ProjTreeView = nullptr;
  // The outline of the active editor window, below the project tree.
  tarn::editor::SyntaxTreeView* SyntaxTreeView1 = nullptr;
  QTabWidget* BottomPages = nullptr;
  QListWidget* HTMListBox2 = nullptr;  // messages
  QListWidget* HTMListBox1 = nullptr;  // search results
  tarn::terminal::TerminalView* AdTerminal1 = nullptr;
  QLabel* StatusPanels[3] = {};
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QStringList LMDStrList1;  // the project open at the last closing
  RecentList dxBarMRUListItem1{10};
  RecentList dxBarMRUListItem2{20};

  QAction* FileNew1 = nullptr;
  QAction* FileOpen1 = nullptr;
  QAction* FileSave1 = nullptr;
  QAction* FileSaveAs1 = nullptr;
  QAction* FileExit1 = nullptr;
  QAction* HelpAbout1 = nullptr;
  QAction* DebugVersion1 = nullptr;
  QAction* Deutsch1 = nullptr;
  QAction* English1 = nullptr;
  QAction* SelLang1 = nullptr;
  QAction* DesktopSave1 = nullptr;
  BuildController* build_controller = nullptr;  // Compile, the message list, F11

  // The session ends (SIGTERM, SIGHUP): a running build is stopped as a close during it stops it
  // (its tool ended, its scratch files removed), the link's thread ends, and the program ends
  // without asking anything.
  void EndSession();

  // True when start-up ended with Abort at the second-instance question: the program ends
  // without opening or writing anything.
  bool startAborted() const { return start_aborted_; }
  // Whether the settings file was found damaged (told once at start-up).
  QString settingsProblem() const { return settings_problem_; }
  const IdeOptions& options() const { return options_; }
  // The options dialog's OK hands on what the main window follows.
  void setOptions(const IdeOptions& options) { options_ = options; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Another instance runs: asks whether this one goes on (the options may allow it).
  bool confirmSecondInstance();
  void buildFrame();
  void buildActions();
  void buildMenus();
  void retranslate();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void loadMainSettings();
  void applyPanelSizes();
  void saveMainSettings();
  void AppHint(const QString& hint);
  QMdiSubWindow* subWindowOf(TMDIChild* child) const;
  // Asks about a change of the editor's file on disk (reload or keep the text); a file gone or
  // unreadable makes the text modified (and is told once).
  enum class OutsideAnswer { None, Reloaded, Kept };
  OutsideAnswer askAboutOutsideChange(TMDIChild* child);
  // The file watch follows the open editors' files.
  void watchOpenFiles(TMDIChild* leaving = nullptr);
  void showEditor(TMDIChild* child);
  // The save dialog until the user chose a path (writing over another file only after Yes) or
  // cancelled. `own_path`: the window's own file, which is no other file.
  std::optional<QString> chooseSavePath(const QString& title, const QString& own_path,
                                        const QString& default_ext, const QString& filter);

  friend class MainUpdate;
  friend class MainShellCommands;
  class MainUpdate* update_ = nullptr;
  class MainShellCommands* shell_ = nullptr;
  MainFormStart start_;
  IdeOptions options_;
  std::unique_ptr<SingleInstance> instance_lock_;
  std::unique_ptr<tarn::syntax::LexerManager> lexers_;
  std::map<const tarn::syntax::LexerDefinition*, std::unique_ptr<tarn::syntax::Tokenizer>>
      tokenizers_;
  DebuggerType* debugger_ = nullptr;
  TrsWidgetSaver* rsMainPropSaver = nullptr;
  QPointer<TSplashForm> splash_;
  bool start_aborted_ = false;
  bool shown_once_ = false;
  bool closing_ = false;
  bool close_running_ = false;
  bool session_ending_ = false;  // closeEvent is deciding (it may wait with events running)
  bool watch_asking_ = false;    // a question of the file watch is open
  tarn::editor::FileWatch* file_watch_ = nullptr;
  QString settings_problem_;
  QRect first_geometry_;  // where the constructor put the window
  // The panels' sizes the saver read (0: none stored), given after the window's placement.
  struct StoredPanelSizes {
    int tree_height = -1;  // 0: the user collapsed the tree; -1: nothing stored
    int bottom_height = 0, left_width = 0;
  } stored_panels_;

  QMenu* file_menu_ = nullptr;
  QMenu* recent_files_menu_ = nullptr;
  QMenu* recent_projects_menu_ = nullptr;
  QMenu* window_menu_ = nullptr;
  QMenu* language_menu_ = nullptr;
  QMenu* help_menu_ = nullptr;
  QList<QAction*> layout_actions_;  // cascade, tile, ... (only without tabs)
  QWidget* left_panel_ = nullptr;
  QWidget* bottom_panel_ = nullptr;
  class QDockWidget* Panel3 = nullptr;
  class QDockWidget* Panel1 = nullptr;
};
