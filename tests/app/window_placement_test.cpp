// The windows' sizes and places across restarts, on a 1280x800 screen: start, change with the
// mouse, quit, start again and compare; the first start's place; placements off every screen.
// Runs offscreen with its own XDG folders; the screen size comes from the offscreen platform's
// configuration, written before the application starts.
#include "test_settings_folder.hpp"
#include "offscreen_screen.hpp"
#include "window_input.hpp"
#include "active_language.hpp"
#include "ide_application.hpp"
#include "ide_settings.hpp"
#include "main_form.hpp"
#include "main_form_link.hpp"
#include "message_box.hpp"
#include "opt_ide_form.hpp"
#include "editor_control.hpp"
#include "editor_options_dialog.hpp"
#include "search_form.hpp"
#include "tmdi_child.hpp"
#include "todo_form.hpp"
#include "terminal_form.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QSpinBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kPlacementKey = QStringLiteral("\\MainForm.rsMainPropSaver\\FormPlacement");

// Drags handle `index` of the splitter by `delta` pixels with the left button held, as a user
// does: press on the handle, move, release.
void dragSplitter(QSplitter* splitter, int index, int delta) {
  QSplitterHandle* handle = splitter->handle(index);
  QVERIFY(handle != nullptr && handle->isVisible());
  const QPoint from = handle->rect().center();
  const QPoint step =
      splitter->orientation() == Qt::Vertical ? QPoint(0, delta / 2) : QPoint(delta / 2, 0);
  QTest::mousePress(handle, Qt::LeftButton, {}, from);
  QTest::mouseMove(handle, from + step);
  QTest::mouseMove(handle, from + step + step);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, from + step + step);
}

// A pseudo-terminal for the terminal's port; its far end stays open.
struct Pty {
  int master = -1;
  QString path;
  Pty() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    ::close(slave);
    path = QString::fromLocal8Bit(name);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
};

QString rectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;

  // A main window shown as start-up shows it.
  static std::unique_ptr<TMainForm> start() {
    auto form = std::make_unique<TMainForm>(MainFormStart{});
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
  // Closes the window as a user does once it has started: its settings are saved. The link's
  // start-up job (opening the port) has ended first; closing while it runs asks whether to stop
  // it, which a loaded machine would otherwise make this test's "No" answer to.
  static void quit(TMainForm& form) {
    QVERIFY(form.link_controller->worker().WaitIdle(tarn::test::kWaitMs));
    QVERIFY2(form.close(), "the window refused to close: its settings were not saved");
  }
  static QSplitter* leftSplitter(TMainForm& form) {
    return form.findChild<QSplitter*>(QStringLiteral("LeftSplitter"));
  }

  // Opens the search dialog (with an editor window, as searching needs one) or the to-do
  // window from the menus and runs `step` on it while it shows; the step closes it.
  static void withToolWindow(TMainForm& form, const QString& which,
                             const std::function<void(QWidget&)>& step) {
    if (which == QLatin1String("search")) {
      bool seen = false;
      auto watch = whenModal<tarn::search::TSearchForm>([&](tarn::search::TSearchForm& dialog) {
        seen = true;
        step(dialog);
      });
      if (form.editors().isEmpty()) {
        clickMenuItem(form, menuOf(form, form.FileNew1), form.FileNew1);
        QTRY_COMPARE(form.editors().size(), 1);
      }
      clickMenuItem(form, form.findChild<QMenu*>(QStringLiteral("SearchMenu")),
                    form.findChild<QAction*>(QStringLiteral("Search1")));
      QVERIFY(seen);
      return;
    }
    auto* todo = form.findChild<TTodoForm*>();
    QAction* open = form.findChild<QAction*>(QStringLiteral("Todo1"));
    clickMenuItem(form, menuOf(form, open), open);
    QTRY_VERIFY(todo->isVisible());
    step(*todo);
    QTRY_VERIFY(!todo->isVisible());
  }
  static void closeTool(QWidget& window) {
    if (auto* dialog = qobject_cast<tarn::search::TSearchForm*>(&window))
      click(dialog->Button3);  // Cancel
    else
      click(static_cast<TTodoForm&>(window).LMDButtonClose);
  }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(
        [](const MessageBoxRequest&) { return int(mrNo); });
  }
  void cleanup() { answer_.reset(); }

  void screenIsTheConfiguredOne() {
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
  }

  // The project tree's height as dragged comes back at every start, with a stored placement
  // and at the first start's size.
  void projectTreeHeightSurvivesRestarts_data() {
    QTest::addColumn<bool>("placed");
    QTest::newRow("stored placement") << true;
    QTest::newRow("default size") << false;
  }
  void projectTreeHeightSurvivesRestarts() {
    QFETCH(bool, placed);
    int expected = -1;
    QSize window_size;
    const int drags[] = {-60, 45, 0, 0, -20};
    for (int cycle = 0; cycle < 5; ++cycle) {
      auto form = start();
      if (expected >= 0) {  // the layout may settle after the start on a loaded machine
        QTRY_COMPARE(form->size(), window_size);
        QTRY_COMPARE(form->ProjTreeView->height(), expected);
      }
      if (cycle == 0 && placed) {
        form->setGeometry(140, 90, 1000, 640);
        QCoreApplication::processEvents();
      }
      if (cycle == 3) {
        // A later change of the window's height (the window manager's, the user's) leaves the
        // tree as it is.
        const int tree = form->ProjTreeView->height();
        form->resize(form->width(), form->height() - 20);
        QCoreApplication::processEvents();
        QCOMPARE(form->ProjTreeView->height(), tree);
      }
      if (drags[cycle] != 0) dragSplitter(leftSplitter(*form), 1, drags[cycle]);
      QCoreApplication::processEvents();
      expected = form->ProjTreeView->height();
      window_size = form->size();
      quit(*form);
    }
  }

  // A project tree dragged shut stays shut at the next starts.
  void collapsedProjectTreeStaysCollapsed() {
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto form = start();
      if (cycle == 0) {
        QVERIFY(form->ProjTreeView->height() > 0);
        dragSplitter(leftSplitter(*form), 1, -2000);
        QCoreApplication::processEvents();
      }
      QCOMPARE(form->ProjTreeView->height(), 0);
      QVERIFY(leftSplitter(*form)->widget(1)->height() > 0);
      quit(*form);
    }
  }

  // A tool window moved and sized by the window system (the user dragging its frame) opens
  // there again in the same session, before any place of it is stored, and at the next start.
  void toolWindowKeepsItsPlaceInTheSession_data() {
    QTest::addColumn<QString>("which");
    QTest::newRow("search") << "search";
    QTest::newRow("to-do") << "todo";
  }
  void toolWindowKeepsItsPlaceInTheSession() {
    QFETCH(QString, which);
    QRect left_at;
    for (int cycle = 0; cycle < 2; ++cycle) {
      auto form = start();
      for (int opening = 0; opening < 2; ++opening) {
        withToolWindow(*form, which, [&](QWidget& window) {
          if (cycle == 0 && opening == 0) {
            const QRect wanted(window.x() + 150, window.y() + 60, window.width() + 60,
                               window.height() + 40);
            window.windowHandle()->setGeometry(wanted);
            QTRY_COMPARE(window.geometry(), wanted);
          } else {
            QCOMPARE(window.geometry(), left_at);
          }
          left_at = window.geometry();
          closeTool(window);
        });
      }
      quit(*form);
    }
  }

  // A tool window closed maximised opens maximised at the next start, with the place it had
  // before as its normal place.
  void toolWindowKeepsItsMaximisedState_data() { toolWindowKeepsItsPlaceInTheSession_data(); }
  void toolWindowKeepsItsMaximisedState() {
    QFETCH(QString, which);
    const QRect normal(300, 200, 560, 380);
    for (int cycle = 0; cycle < 2; ++cycle) {
      auto form = start();
      withToolWindow(*form, which, [&](QWidget& window) {
        if (cycle == 0) {
          window.setGeometry(normal);
          window.setWindowState(Qt::WindowMaximized);
          QTRY_VERIFY(window.isMaximized());
        } else {
          QTRY_VERIFY(window.isMaximized());
          QCOMPARE(window.normalGeometry(), normal);
        }
        closeTool(window);
      });
      quit(*form);
    }
  }

  // The first start: the window's frame centred on the screen and inside it, status bar
  // included.
  void firstStartIsCentredInsideTheScreen() {
    auto form = start();
    const QRect screen = form->screen()->availableGeometry();
    QVERIFY2(screen.contains(form->frameGeometry()), qPrintable(rectText(form->frameGeometry())));
    QVERIFY(qAbs(form->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(form->frameGeometry().center().y() - screen.center().y()) <= 1);
    QVERIFY(form->width() >= 900);  // the designed width fits: kept
    quit(*form);
  }

  // A stored placement that lies off every screen (a screen that is gone) comes back onto the
  // screen with its size; one inside the screen is taken exactly.
  void storedPlacementIsKeptOnTheScreen_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("exact");  // the stored rectangle as it is
    QTest::newRow("right of the screen")
        << "0,1,-1,-1,-1,-1,2100,300,2800,800" << QSize(700, 500) << false;
    QTest::newRow("above and left")
        << "0,1,-1,-1,-1,-1,-900,-700,-100,-100" << QSize(800, 600) << false;
    QTest::newRow("partly below") << "0,1,-1,-1,-1,-1,200,500,900,900" << QSize(700, 400) << false;
    QTest::newRow("inside") << "0,1,-1,-1,-1,-1,130,95,1030,695" << QSize(900, 600) << true;
  }
  void storedPlacementIsKeptOnTheScreen() {
    QFETCH(QString, stored);
    QFETCH(QSize, size);
    QFETCH(bool, exact);
    {
      IdeSettings settings;
      settings.load();
      settings.storage().WriteString(kPlacementKey, stored);
      QVERIFY(settings.save());
    }
    auto form = start();
    QCOMPARE(form->size(), size);
    QVERIFY2(form->screen()->availableGeometry().contains(form->frameGeometry()),
             qPrintable(rectText(form->frameGeometry())));
    if (exact) QCOMPARE(form->geometry(), QRect(130, 95, 900, 600));
    quit(*form);
  }

  // A stored size larger than the screen is shrunk to it.
  void storedPlacementLargerThanTheScreenIsShrunk() {
    {
      IdeSettings settings;
      settings.load();
      settings.storage().WriteString(kPlacementKey, "0,1,-1,-1,-1,-1,0,0,1600,1000");
      QVERIFY(settings.save());
    }
    auto form = start();
    QCOMPARE(form->frameGeometry(), form->screen()->availableGeometry());
    quit(*form);
  }

  // The options dialog: as large as its pages (every tab and every compile option in sight),
  // and where the user left it at the next start; its settings come back with it.
  void optionsDialogFitsAndKeepsItsPlace() {
    QPoint left_at;
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto form = start();
      auto* options = form->findChild<tarn::options::TOptIDEForm*>();
      QVERIFY(options != nullptr);
      bool seen = false;
      auto watch = whenModal<tarn::options::TOptIDEForm>([&](tarn::options::TOptIDEForm& dialog) {
        seen = true;
        QTabBar* tabs = dialog.PageControl1->tabBar();
        for (int i = 0; i < tabs->count(); ++i)
          QVERIFY2(tabs->rect().contains(tabs->tabRect(i)), qPrintable(tabs->tabText(i)));
        dialog.PageControl1->setCurrentIndex(tarn::options::TOptIDEForm::kCompilerPage);
        QCoreApplication::processEvents();
        QListWidget* list = dialog.LMDCheckListBox1;
        QCOMPARE(list->count(), 10);
        for (int i = 0; i < list->count(); ++i)
          QVERIFY2(list->viewport()->rect().contains(list->visualItemRect(list->item(i))),
                   qPrintable(list->item(i)->text()));
        QVERIFY(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
        if (cycle > 0) {
          QCOMPARE(dialog.geometry().topLeft(), left_at);
          QVERIFY(dialog.LMDCheckBox12->isChecked());
        }
        if (cycle == 0) {
          // The user moves the dialog (its frame is the window manager's) and ticks a box.
          dialog.move(333, 111);
          dialog.PageControl1->setCurrentIndex(tarn::options::TOptIDEForm::kEditorPage);
          click(dialog.LMDCheckBox12);
        }
        left_at = dialog.geometry().topLeft();
        click(cycle == 0 ? dialog.LMDButtonOk : dialog.LMDButtonCancel);
      });
      clickMenuItem(*form, form->findChild<QMenu*>(QStringLiteral("OptionsMenu")),
                    form->findChild<QAction*>(QStringLiteral("IDEOptions1")));
      QVERIFY(seen);
      quit(*form);
    }
  }

  // The search dialog: its place, size and a ticked option come back at every start.
  void searchDialogKeepsItsPlaceAndOptions() {
    QRect left_at;
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto form = start();
      bool seen = false;
      auto watch = whenModal<tarn::search::TSearchForm>([&](tarn::search::TSearchForm& dialog) {
        seen = true;
        QVERIFY(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
        if (cycle > 0) {
          QCOMPARE(dialog.geometry(), left_at);
          QVERIFY(dialog.CheckBox1->isChecked());
        } else {
          dialog.setGeometry(410, 220, dialog.width() + 40, dialog.height() + 30);  // the user's
          click(dialog.CheckBox1);
        }
        left_at = dialog.geometry();
        click(dialog.Button3);  // Cancel
      });
      // Searching needs an editor window: File > New.
      clickMenuItem(*form, menuOf(*form, form->FileNew1), form->FileNew1);
      clickMenuItem(*form, form->findChild<QMenu*>(QStringLiteral("SearchMenu")),
                    form->findChild<QAction*>(QStringLiteral("Search1")));
      QVERIFY(seen);
      quit(*form);
    }
  }

  // The to-do window: where the user left it, with its size, at every start.
  void todoWindowKeepsItsPlace() {
    QRect left_at;
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto form = start();
      auto* todo = form->findChild<TTodoForm*>();
      QVERIFY(todo != nullptr);
      QAction* open = form->findChild<QAction*>(QStringLiteral("Todo1"));
      clickMenuItem(*form, menuOf(*form, open), open);
      QTRY_VERIFY(todo->isVisible());
      QVERIFY(todo->screen()->availableGeometry().contains(todo->frameGeometry()));
      if (cycle > 0) QCOMPARE(todo->geometry(), left_at);
      if (cycle == 0) todo->setGeometry(520, 260, 640, 330);  // the user moves and sizes it
      left_at = todo->geometry();
      click(todo->LMDButtonClose);
      QTRY_VERIFY(!todo->isVisible());
      quit(*form);
    }
  }

  // The editor settings (tab width and line numbers, typed and clicked in the editor options)
  // reach the editor windows of the next starts.
  void editorSettingsSurviveRestarts() {
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto form = start();
      clickMenuItem(*form, menuOf(*form, form->FileNew1), form->FileNew1);
      QTRY_COMPARE(form->editors().size(), 1);
      TMDIChild* child = form->editors().first();
      if (cycle > 0) {
        QCOMPARE(child->SynMem1->tabWidth(), 6);
        QCOMPARE(child->SynMem1->marginWidth(0) > 0, cycle == 1);
      }
      auto watch = whenModal<EditorOptionsDialog>([cycle](EditorOptionsDialog& dialog) {
        if (cycle == 0) {
          QTest::keyClick(dialog.tab_width, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(dialog.tab_width, QStringLiteral("6"));
        }
        // Line numbers on in the first start, off again in the second.
        if (cycle < 2) click(dialog.line_numbers);
        auto* box = dialog.findChild<QDialogButtonBox*>();
        click(box->button(cycle < 2 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
      });
      QAction* options =
          form->findChild<QAction*>(QStringLiteral("ecCustomizeEditorOptionsAction1"));
      clickMenuItem(*form, menuOf(*form, options), options);
      quit(*form);
    }
  }

  // The terminal window comes up in front, inside the screen: centred the first time, where
  // the user left it afterwards, and on the screen again when that place is gone.
  void terminalShowsInFrontInsideTheScreen() {
    const Pty pty;
    QVERIFY(!pty.path.isEmpty());
    QRect left_at;
    for (int cycle = 0; cycle < 3; ++cycle) {
      if (cycle == 2) {
        IdeSettings settings;
        settings.load();
        settings.storage().WriteString("\\TerminalForm.rsPropSaver1\\FormPlacement",
                                       "0,1,-1,-1,-1,-1,1500,900,2140,1540");
        QVERIFY(settings.save());
      }
      auto form = start();
      TTerminalForm* terminal = form->link_controller->terminal_form;
      // Without a port chosen the options open at their terminal page: the user types the
      // port and confirms.
      auto watch =
          whenModal<tarn::options::TOptIDEForm>([&pty](tarn::options::TOptIDEForm& dialog) {
            QLineEdit* port = dialog.TermPort->lineEdit();
            QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(port, pty.path);
            click(dialog.LMDButtonOk);
          });
      // The Terminal entry waits while a start-up job owns the link.
      QTRY_VERIFY_WITH_TIMEOUT(form->link_controller->Terminal1->isEnabled(), tarn::test::kWaitMs);
      clickMenuItem(*form, form->link_controller->module_menu, form->link_controller->Terminal1);
      QTRY_VERIFY_WITH_TIMEOUT(terminal->isVisible(), tarn::test::kWaitMs);
      QTRY_COMPARE(QApplication::activeWindow(), terminal);
      const QRect screen = terminal->screen()->availableGeometry();
      QVERIFY2(screen.contains(terminal->frameGeometry()),
               qPrintable(rectText(terminal->frameGeometry())));
      if (cycle == 0) {
        QVERIFY(qAbs(terminal->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(terminal->frameGeometry().center().y() - screen.center().y()) <= 16);
        terminal->move(70, 50);  // the user moves it
      }
      if (cycle == 1) QCOMPARE(terminal->geometry(), left_at);
      left_at = terminal->geometry();
      terminal->close();
      quit(*form);
    }
  }

  // The two panels' sizes, dragged on their separators, come back at every start.
  void panelSizesSurviveRestarts() {
    int panel1 = -1, panel3 = -1;
    for (int cycle = 0; cycle < 4; ++cycle) {
      auto form = start();
      auto* bottom = form->findChild<QDockWidget*>(QStringLiteral("Panel1"));
      auto* left = form->findChild<QDockWidget*>(QStringLiteral("Panel3"));
      if (panel1 >= 0) {
        QCOMPARE(bottom->height(), panel1);
        QCOMPARE(left->width(), panel3);
      }
      if (cycle == 0) {
        form->setGeometry(100, 60, 1050, 680);
        QCoreApplication::processEvents();
      }
      if (cycle < 2) {
        const QSize before(left->width(), bottom->height());
        // The separators sit just outside the panels: above the bottom one, right of the left.
        const QPoint above = bottom->geometry().topLeft() + QPoint(bottom->width() / 2, -2);
        const QPoint right = left->geometry().topRight() + QPoint(3, left->height() / 2);
        for (auto [at, by] : {std::pair{above, QPoint(0, -30)}, std::pair{right, QPoint(25, 0)}}) {
          // The window itself handles its separators.
          QWidget* target = form->childAt(at) ? form->childAt(at) : form.get();
          const QPoint local = target->mapFrom(form.get(), at);
          QTest::mousePress(target, Qt::LeftButton, {}, local);
          // The window moves its separators on a timer after each move, as events come.
          QTest::mouseMove(target, local + by / 2);
          QCoreApplication::processEvents();
          QTest::mouseMove(target, local + by);
          QCoreApplication::processEvents();
          QTest::mouseRelease(target, Qt::LeftButton, {}, local + by);
        }
        QCoreApplication::processEvents();
        QCOMPARE(QSize(left->width(), bottom->height()), before + QSize(25, 30));
      }
      panel1 = bottom->height();
      panel3 = left->width();
      quit(*form);
    }
  }
};

int main(int argc, char** argv) {
  const auto screen = UseOffscreenScreen(QSize(1280, 800));
  IdeApplication app(argc, argv);
  WindowPlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_placement_test.moc"
