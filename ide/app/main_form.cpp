#include "main_form.hpp"
#include "literal_captions.hpp"
#include "main_form_link.hpp"
#include "main_form_debug.hpp"

#include "active_language.hpp"
#include "app_paths.hpp"
#include "build_controller.hpp"
#include "cut_off_save_offer.hpp"
#include "document_tiling.hpp"
#include "end_signals.hpp"
#include "file_watch.hpp"
#include "ide_style.hpp"
#include "ide_version.hpp"
#include "lexer_manager.hpp"
#include "main_form_shell.hpp"
#include "main_form_update.hpp"
#include "main_form_wiring.hpp"
#include "main_form_project.hpp"
#include "main_form_options.hpp"
#include "terminal_view.hpp"
#include "main_form_search.hpp"
#include "main_texts.hpp"
#include "message_box.hpp"
#include "small_dialogs.hpp"
#include "startup_args.hpp"
#include "syntax_tree_view.hpp"
#include "tmdi_child.hpp"
#include "tokenizer.hpp"
#include "trs_widget_saver.hpp"
#include "update_schedule.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QWindow>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

TMainForm* g_main_form = nullptr;

const QString kSaverSection = QStringLiteral("MainForm.rsMainPropSaver");
const QString kLanguageKey =
    QStringLiteral("\\MainForm.rsMainPropSaver\\siLangDispatcher1.ActiveLanguage");
const QString kStyleKey = QStringLiteral("\\MainForm.rsMainPropSaver\\IDE_Style");
const QString kBarLayoutKey = QStringLiteral("\\MainForm.rsMainPropSaver\\Bar_Layout");
const QString kPlacementKey = QStringLiteral("\\MainForm.rsMainPropSaver\\FormPlacement");

}  // namespace

TMainForm* TMainForm::instance() {
  return g_main_form;
}

TMainForm::TMainForm(MainFormStart start, QWidget* parent)
    : QMainWindow(parent), start_(std::move(start)) {
  g_main_form = this;
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Tarnis Pro IDE"));
  splash_ = start_.splash;
  lexers_ = std::make_unique<tarn::syntax::LexerManager>();

  // One instance at a time unless the options allow several. Asked before the settings file
  // is loaded: an aborted start keeps nothing aside and writes nothing.
  instance_lock_ = std::make_unique<SingleInstance>(RuntimeFolder());
  if (!instance_lock_->acquire() && !confirmSecondInstance()) {
    start_aborted_ = true;
    buildFrame();  // the window the aborted start shows and closes at once
    return;
  }

  // The settings file first: everything below reads it. A damaged one is kept aside; one that a
  // killed save left part-written is offered back first.
  OfferCutOffSave(rsMainStorage.fileName());
  settings_problem_ = rsMainStorage.load();
  options_ = IdeOptions::Read(rsMainStorage);
  LangDispatcher::instance().setActiveLanguage(rsMainStorage.readInteger(kLanguageKey, 2));

  program_folder = ProgramFolder();
  download_folder =
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Tarnis Pro Download";

  buildFrame();
  buildActions();
  buildMenus();
  update_ = new MainUpdate(*this, start_.update_url);
  project_menu = new ProjectMenu(this);
  shell_ = new MainShellCommands(*this);
  new SearchController(this);
  new OptionsController(this);
  build_controller = new BuildController(*this);
  retranslate();
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { ApplyLanguage(); });

  // The file watch wakes only on the system's reports; a burst of them (a program writing a file
  // in pieces) is looked at once.
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(50);
  connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
  file_watch_ = new tarn::editor::FileWatch(this);
  connect(file_watch_, &tarn::editor::FileWatch::changed, Timer1, qOverload<>(&QTimer::start));
  Timer2 = new QTimer(this);
  Timer2->setSingleShot(true);
  Timer2->setInterval(3000);
  connect(Timer2, &QTimer::timeout, this, &TMainForm::FreeSplashForm);
  Timer2->start();

  link_controller = new LinkController(*this);
  debug_controller = new DebugController(*this);
  new MainFormWiring(*this);  // DebugVersion1 and the seams between the controllers
}

bool TMainForm::confirmSecondInstance() {
  // The option and the language as the settings file holds them, read without loading it.
  IdeSettings settings;
  const bool readable = settings.peek();
  if (readable && IdeOptions::Read(settings).several_instances) return true;
  if (readable) LangDispatcher::instance().setActiveLanguage(settings.readInteger(kLanguageKey, 2));
  return ShowMessageBox(GetLangText(QStringLiteral("IDS_33")), mtWarning, mbYes | mbAbort) == mrYes;
}

TMainForm::~TMainForm() {
  if (g_main_form == this) g_main_form = nullptr;
  // The shell commands watch the lists and editors: they go first.
  delete shell_;
  delete project_menu;     // before the project it serves
  delete link_controller;  // the link's thread ends before the window goes
  // Editor windows go before the host they call back into.
  for (QMdiSubWindow* w : DocumentArea->subWindowList()) delete w;
}

QString TMainForm::GetLangText(const QString& key) const {
  return MainFormTexts().GetLangText(key.toStdString());
}

QByteArray TMainForm::GetLangTextAnsi(const QString& key) const {
  return MainFormTexts().GetLangTextAnsi(key.toStdString());
}

void TMainForm::buildFrame() {
  DocumentArea = new QMdiArea(this);
  DocumentArea->setObjectName(QStringLiteral("DocumentArea"));
  DocumentArea->setDocumentMode(true);
  DocumentArea->setTabsClosable(true);
  DocumentArea->setTabsMovable(true);
  DocumentArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  new LiteralTabCaptions(DocumentArea);
  setCentralWidget(DocumentArea);
  connect(DocumentArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w == nullptr || closing_) return;
    if (auto* child = qobject_cast<TMDIChild*>(w->widget())) child->FormActivate();
  });

  ProjTreeView = new QTreeWidget(this);
  ProjTreeView->setObjectName(QStringLiteral("ProjTreeView"));
  ProjTreeView->setHeaderHidden(true);
  Panel3 = new QDockWidget(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  SyntaxTreeView1 = new tarn::editor::SyntaxTreeView(this);
  SyntaxTreeView1->setObjectName(QStringLiteral("SyntaxTreeView1"));
  auto* left = new QSplitter(Qt::Vertical, this);
  left->setObjectName(QStringLiteral("LeftSplitter"));
  left->addWidget(ProjTreeView);
  left->addWidget(SyntaxTreeView1);
  left->setSizes({400, 200});
  // A change of the window's height goes to the outline; the tree keeps what the user set.
  left->setStretchFactor(0, 0);
  left->setStretchFactor(1, 1);
  Panel3->setWidget(left);
  Panel3->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::LeftDockWidgetArea, Panel3);

  BottomPages = new QTabWidget(this);
  BottomPages->setObjectName(QStringLiteral("BottomPages"));
  HTMListBox2 = new QListWidget(this);
  HTMListBox2->setObjectName(QStringLiteral("HTMListBox2"));
  HTMListBox1 = new QListWidget(this);
  HTMListBox1->setObjectName(QStringLiteral("HTMListBox1"));
  // One row until the panel's height gives its rows (MainShellCommands::Panel2Resize).
  AdTerminal1 = new tarn::terminal::TerminalView(1, tarn::terminal::TerminalScreen::kDefaultColumns,
                                                 500, this);
  AdTerminal1->setObjectName(QStringLiteral("AdTerminal1"));
  BottomPages->addTab(HTMListBox2, QString());
  BottomPages->addTab(HTMListBox1, QString());
  BottomPages->addTab(AdTerminal1, QString());
  Panel1 = new QDockWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setWidget(BottomPages);
  Panel1->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::BottomDockWidgetArea, Panel1);
  resizeDocks({Panel3}, {261}, Qt::Horizontal);
  resizeDocks({Panel1}, {190}, Qt::Vertical);

  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(this);
    StatusPanels[i]->setMinimumWidth(i == 2 ? 300 : 70);
    statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
  }
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && !now->statusTip().isEmpty()) AppHint(now->statusTip());
  });
  // The first start's size, centred on the screen and kept inside it.
  TrsCentreOnScreen(this, QSize(903, 789));
  first_geometry_ = geometry();
}

void TMainForm::buildActions() {
  auto make = [this](const char* name, const QKeySequence& keys = {}) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::hovered, this, [this, action] { AppHint(action->statusTip()); });
    return action;
  };
  FileNew1 = make("FileNew1", QKeySequence(Qt::CTRL | Qt::Key_N));
  FileOpen1 = make("FileOpen1", QKeySequence(Qt::CTRL | Qt::Key_O));
  FileSave1 = make("FileSave1", QKeySequence(Qt::CTRL | Qt::Key_S));
  FileSaveAs1 = make("FileSaveAs1");
  FileExit1 = make("FileExit1");
  HelpAbout1 = make("HelpAbout1");
  DebugVersion1 = make("DebugVersion1");
  Deutsch1 = make("Deutsch1");
  English1 = make("English1");
  SelLang1 = make("SelLang1");
  DesktopSave1 = make("DesktopSave1");
  Deutsch1->setCheckable(true);
  English1->setCheckable(true);
  Deutsch1->setData(kLangGerman);
  English1->setData(kLangEnglish);

  connect(FileNew1, &QAction::triggered, this, &TMainForm::FileNew1Execute);
  connect(FileOpen1, &QAction::triggered, this, &TMainForm::FileOpen1Execute);
  connect(FileSave1, &QAction::triggered, this, &TMainForm::FileSave1Execute);
  connect(FileSaveAs1, &QAction::triggered, this, &TMainForm::FileSaveAs1Execute);
  connect(FileExit1, &QAction::triggered, this, &QWidget::close);
  connect(HelpAbout1, &QAction::triggered, this, [this] {
    TAboutBox box(ide_version_text, this);
    box.exec();
  });
  for (QAction* a : {Deutsch1, English1})
    connect(a, &QAction::triggered, this,
            [a] { LangDispatcher::instance().setActiveLanguage(a->data().toInt()); });
  connect(SelLang1, &QAction::triggered, this, [this] {
    TLangSelForm form(this);
    form.exec();
  });
  connect(DesktopSave1, &QAction::triggered, this,
          [this] { rsMainStorage.writeBinary(kBarLayoutKey, saveState()); });
  // Save As needs an active editor window.
  connect(DocumentArea, &QMdiArea::subWindowActivated, this,
          [this] { FileSaveAs1->setEnabled(DocumentArea->activeSubWindow() != nullptr); });
  FileSaveAs1->setEnabled(false);
}

void TMainForm::buildMenus() {
  file_menu_ = menuBar()->addMenu(QString());
  file_menu_->addActions({FileNew1, FileOpen1, FileSave1, FileSaveAs1});
  file_menu_->addSeparator();
  recent_files_menu_ = file_menu_->addMenu(QString());
  recent_projects_menu_ = file_menu_->addMenu(QString());
  recent_files_menu_->setObjectName(QStringLiteral("RecentFilesMenu"));
  recent_projects_menu_->setObjectName(QStringLiteral("RecentProjectsMenu"));
  file_menu_->addSeparator();
  file_menu_->addAction(FileExit1);

  window_menu_ = menuBar()->addMenu(QString());
  auto add_layout = [this](const char* name, auto slot) {
    QAction* a = window_menu_->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, DocumentArea, slot);
    layout_actions_ << a;
  };
  add_layout("WindowCascade1", &QMdiArea::cascadeSubWindows);
  add_layout("WindowTileVertical1", [this] { TileDocuments(*DocumentArea, Qt::Vertical); });
  add_layout("WindowTileHorizontal1", [this] { TileDocuments(*DocumentArea, Qt::Horizontal); });
  QAction* minimize = window_menu_->addAction(QString());
  minimize->setObjectName(QStringLiteral("WindowMinimizeAll1"));
  connect(minimize, &QAction::triggered, this, [this] {
    for (QMdiSubWindow* w : DocumentArea->subWindowList()) w->showMinimized();
  });
  layout_actions_ << minimize;
  window_menu_->addSeparator();
  window_menu_->addAction(DesktopSave1);

  language_menu_ = menuBar()->addMenu(QString());
  language_menu_->addActions({Deutsch1, English1, SelLang1});
  help_menu_ = menuBar()->addMenu(QString());
  help_menu_->addActions({DebugVersion1, HelpAbout1});

  QToolBar* bar = addToolBar(QStringLiteral("File"));
  bar->setObjectName(QStringLiteral("FileBar"));
  bar->addActions({FileNew1, FileOpen1, FileSave1});
}

void TMainForm::retranslate() {
  struct Caption {
    QAction* action;
    const char* german;
    const char* english;
  };
  const Caption captions[] = {
      {FileNew1, "&Neu", "New"},
      {FileOpen1, "&Öffnen", "Open"},
      {FileSave1, "&Speichern", "&Save"},
      {FileSaveAs1, "Speichern &unter...", "Save &As.."},
      {FileExit1, "&Beenden", "E&xit"},
      {HelpAbout1, "&Info Tarnis Pro", "About"},
      {DebugVersion1, "Programmversion", "Programversion"},
      {Deutsch1, "Deutsch", "Deutsch"},
      {English1, "Englisch", "English"},
      {SelLang1, "Sprache wählen", "Select Language"},
      {DesktopSave1, "Desktop Einstellungen sichern", "Save Desktop settings"},
      {layout_actions_[0], "Überlappend", "Cascade"},
      {layout_actions_[1], "Vertikal anordnen", "Tile vertically"},
      {layout_actions_[2], "Horizontal anordnen", "Tile horizontally"},
      {layout_actions_[3], "Alle minimieren", "Minimize all"},
  };
  for (const Caption& c : captions) c.action->setText(LangPick(c.german, c.english));
  file_menu_->setTitle(LangPick("&Datei", "&File"));
  recent_files_menu_->setTitle(LangPick("Letzte Dateien", "Recent files"));
  recent_projects_menu_->setTitle(LangPick("Letzte Projekte", "Recent projects"));
  window_menu_->setTitle(LangPick("&Fenster", "&Window"));
  language_menu_->setTitle(LangPick("Spr&ache", "&Language"));
  help_menu_->setTitle(LangPick("&Hilfe", "&Help"));
  BottomPages->setTabText(0, LangPick("Meldungen", "Messages"));
  BottomPages->setTabText(1, LangPick("Suchergebnisse", "Search results"));
  BottomPages->setTabText(2, LangPick("Modulausgabe", "Module output"));
  Panel3->setWindowTitle(LangPick("Projekt", "Project"));
  Panel1->setWindowTitle(LangPick("Ausgabe", "Output"));
}

void TMainForm::ApplyLanguage() {
  const int language = LangDispatcher::instance().activeLanguage();  // 1 or 2
  Deutsch1->setChecked(language == kLangGerman);
  English1->setChecked(language == kLangEnglish);
  help_file =
      program_folder + (language == kLangGerman ? QStringLiteral("Help/Tarnis-Pro-Ger.chm")
                                                : QStringLiteral("Help/Tarnis-Pro-Eng.chm"));
  retranslate();
  for (TMDIChild* child : editors()) child->UpdateStatusBar();
}

void TMainForm::ApplyIdeStyle(int style) {
  if (style == -1) {
    style = NormalizedIdeStyle(style);
    rsMainStorage.writeInteger(kStyleKey, style);
  }
  ide_style = style;
  const QString name = IdeStyleName(style);
  if (!name.isEmpty() && QStyleFactory::keys().contains(name, Qt::CaseInsensitive)) {
    menuBar()->setStyle(QStyleFactory::create(name));
    statusBar()->setStyle(QStyleFactory::create(name));
  }
}

void TMainForm::ApplyDocumentLayout() {
  const bool tabs = options_.editor_tabs;
  for (QAction* a : layout_actions_) a->setVisible(!tabs);
  DocumentArea->setViewMode(tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
  if (tabs) {
    // The tab bar has one row. "Multiline Editor Tabs" keeps every tab in sight instead: the
    // names are shortened to fit; without it the tabs keep their names and scroll.
    const bool all_in_sight = options_.multiline_tabs;
    if (auto* bar = DocumentArea->findChild<QTabBar*>()) {
      bar->setUsesScrollButtons(!all_in_sight);
      bar->setExpanding(false);
      bar->setElideMode(all_in_sight ? Qt::ElideMiddle : Qt::ElideNone);
    }
  }
}

void TMainForm::AppHint(const QString& hint) {
  const int bar = hint.indexOf(QLatin1Char('|'));
  StatusPanels[2]->setText(bar >= 0 ? hint.mid(bar + 1) : hint);
}

TMainForm::DebuggerType& TMainForm::debugger() {
  static DebuggerType none;  // asks nothing and knows no code lines
  return debugger_ != nullptr ? *debugger_ : none;
}

void TMainForm::setDebugger(DebuggerType* debugger) {
  debugger_ = debugger;
  RepaintEditors();
}

QAction* TMainForm::sharedAction(const QString& name) const {
  return findChild<QAction*>(name);
}

void TMainForm::ShowException(const QString& text) {
  ShowMessageBox(text, mtError, mbOK);
}

void TMainForm::FreeSplashForm() {
  if (Timer2) Timer2->stop();
  if (splash_) splash_->close();
  splash_.clear();
}

// ---- first showing

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_once_) {
    shown_once_ = true;
    FormShow();
  }
}

void TMainForm::FormShow() {
  ide_version_text = IdeVersionText();
  ide_version = IdeVersionNumber(ide_version_text);
  if (start_aborted_) {
    // The user chose Abort at the second-instance question: nothing is opened or written.
    FreeSplashForm();
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  // Centred again now that the frame is known, unless the window was placed meanwhile.
  if (geometry() == first_geometry_ && rsMainStorage.readString(kPlacementKey, QString()).isEmpty())
    TrsCentreOnScreen(this, size());
  loadMainSettings();
  rsMainStorage.writeInteger(QStringLiteral("\\IDEVersion"), ide_version);
  ApplyIdeStyle(rsMainStorage.readInteger(kStyleKey, -1));
  const QByteArray bars = rsMainStorage.readBinary(kBarLayoutKey);
  if (!bars.isEmpty()) restoreState(bars);
  ApplyLanguage();
  update_check = options_.check_update;
  update_days = options_.update_days;

  int opened = 0;
  for (const QString& path : StartupFiles(start_.arguments)) {
    OpenFile(path);
    ++opened;
  }
  if (opened == 0 && options_.reopen_last_project && !LMDStrList1.isEmpty() &&
      !LMDStrList1.first().isEmpty() && QFileInfo::exists(LMDStrList1.first()))
    LoadProject(LMDStrList1.first());
  spell_comments = options_.spell_comments;

  if (UpdateCheckDue(rsMainStorage.storage(), start_.now(), update_check, update_days))
    CheckForUpdate(false);
  ApplyDocumentLayout();
  if (options_.splash_short) FreeSplashForm();
  if (!settings_problem_.isEmpty()) {
    const QString text = settings_problem_;
    QTimer::singleShot(0, this, [text] { ShowMessageBox(text, mtWarning, mbOK); });
  }
}

// ---- closing

void TMainForm::EndSession() {
  if (session_ending_) return;
  session_ending_ = true;
  const auto end = [this] {
    file_watch_->setFiles({});
    if (link_controller) link_controller->Shutdown();
    if (instance_lock_) instance_lock_->release();
    LeaveProgram(0);
  };
  if (build_controller && build_controller->building()) {
    build_controller->StopBuild();
    // Ended once the build has unwound: its tool is killed and its scratch files are gone.
    build_controller->afterBuild([this, end] { QTimer::singleShot(0, this, end); });
    return;
  }
  end();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // A second request to close while the first is still deciding (Alt+F4 again during the wait
  // for the link's job): the system would end the window without asking anything. It is
  // dropped; the first request asks what there is to ask.
  if (event->type() == QEvent::Close && close_running_ && watched == windowHandle()) {
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (start_aborted_) {
    event->accept();
    return;
  }
  if (QWindow* window = windowHandle()) {
    window->removeEventFilter(this);
    window->installEventFilter(this);
  }
  QScopedValueRollback running(close_running_, true);
  if (build_controller && build_controller->building()) {
    // A build runs: once the user agrees, its tool is ended and the window closes as usual
    // (asking about unsaved files) when the build has unwound.
    event->ignore();
    if (build_controller->stopping() || !build_controller->confirmStopForClose()) return;
    build_controller->StopBuild();
    build_controller->afterBuild([this] { QTimer::singleShot(0, this, &QWidget::close); });
    return;
  }
  // A job on the module (a transfer): asked, stopped, and closing goes on once it ended.
  if (link_controller && !link_controller->closeQuery([this] { close(); })) {
    event->ignore();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

bool TMainForm::FormCloseQuery() {
  // Every editor window is asked first; a Cancel keeps the environment open as it was.
  QList<TMDIChild*> asked;
  for (TMDIChild* child : editors()) {
    if (!child->FormCloseQuery()) {
      for (TMDIChild* confirmed : asked) confirmed->CloseAborted();
      return false;
    }
    asked << child;
  }
  // A modified project that cannot be saved keeps the environment open unless the user lets
  // the changes go.
  if (!project_menu->closeQuery()) {
    for (TMDIChild* confirmed : asked) confirmed->CloseAborted();
    return false;
  }
  return true;
}

void TMainForm::FormClose() {
  file_watch_->setFiles({});
  Timer1->stop();
  LMDStrList1 = QStringList{(prj_state == 1 || prj_state == 2) ? WholePath(prj_path) : QString()};
  CloseProject();
  closing_ = true;
  CloseAllEditors();
  saveMainSettings();
  if (link_controller) link_controller->Shutdown();  // the port is free before the window goes
  QString error;
  if (!rsMainStorage.save(&error))
    ShowMessageBox(LangPick("Die Einstellungen konnten nicht gespeichert werden: %1",
                            "The settings could not be saved: %1")
                       .arg(error),
                   mtError, mbOK);
  instance_lock_->release();
}

// ---- projects

void TMainForm::LoadProject(const QString& path) {
  project_menu->LoadProject(path);
}

bool TMainForm::CloseProject() {
  return project_menu->CloseProject();
}

void TMainForm::addRecentProject(const QString& path) {
  dxBarMRUListItem2.add(WholePath(path));
  rebuildRecentMenus();
}
