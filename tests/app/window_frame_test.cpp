// The windows' places with a real window manager's frame (openbox on Xvfb, 1280x800, xcb):
// a place at the screen's edge or filling the screen comes back to the pixel at the next start,
// and the first start's window lies with its whole frame centred on the screen. The frame is
// known only once the window manager has framed the shown window, so each step waits for it.
#include "test_settings_folder.hpp"
#include "window_input.hpp"
#include "active_language.hpp"
#include "ide_application.hpp"
#include "link_worker.hpp"
#include "main_form.hpp"
#include "main_form_link.hpp"
#include "message_box.hpp"
#include "opt_ide_form.hpp"
#include "pty_pair.hpp"
#include "search_form.hpp"
#include "terminal_form.hpp"
#include "transfer_form.hpp"
#include "todo_form.hpp"
#include "trn_config_form.hpp"
#include "trs_widget_saver.hpp"

#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QString rectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The margins of the window manager's frame around the window: none until the window manager
// has published them (the window system's own answer can be half built while framing).
QMargins frameMargins(const QWidget* window) {
  return TrsFrameMargins(window);
}
QRect frameOf(const QWidget* window) {
  return window->geometry().marginsAdded(frameMargins(window));
}

// Waits until the window manager has framed the window and whatever follows from that (a
// fit, a centring) has been done.
bool waitFramed(QWidget* window) {
  if (!QTest::qWaitForWindowExposed(window, kWaitMs)) return false;
  if (!QTest::qWaitFor([window] { return !frameMargins(window).isNull(); }, kWaitMs)) return false;
  QTest::qWait(300);
  return true;
}

// Moves the window as a user does by dragging its frame: the window manager moves it (asked as
// a pager asks, for the window's own corner), and the program learns the new place only from
// the window system.
void moveByWindowManager(QWidget* window, const QPoint& corner) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  QVERIFY(x11 != nullptr);
  xcb_connection_t* connection = x11->connection();
  const char name[] = "_NET_MOVERESIZE_WINDOW";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
  QVERIFY(atom != nullptr);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window->winId());
  message.type = atom->atom;
  std::free(atom);
  constexpr uint32_t kStaticGravity = 10, kX = 1u << 8, kY = 1u << 9, kFromPager = 2u << 12;
  message.data.data32[0] = kStaticGravity | kX | kY | kFromPager;
  message.data.data32[1] = static_cast<uint32_t>(corner.x());
  message.data.data32[2] = static_cast<uint32_t>(corner.y());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

}  // namespace

class WindowFrameTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;

  static std::unique_ptr<TMainForm> start() {
    auto form = std::make_unique<TMainForm>(MainFormStart{});
    form->show();
    return form;
  }
  static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(
        [](const MessageBoxRequest&) { return int(mrNo); });
  }
  void cleanup() { answer_.reset(); }

  // The first start: the designed size where it fits, shrunk just enough where it does not,
  // the whole frame centred on the screen.
  void firstStartIsCentredWithItsWholeFrame() {
    auto form = start();
    QVERIFY(waitFramed(form.get()));
    // A loaded machine may take a while for the fit that follows the frame: waited for.
    QTRY_VERIFY2(available().contains(frameOf(form.get())),
                 qPrintable(rectText(frameOf(form.get()))));
    QTRY_COMPARE(form->width(), 903);
    const QMargins m = frameMargins(form.get());
    QTRY_COMPARE(form->height(), std::min(789, available().height() - m.top() - m.bottom()));
    QTRY_VERIFY(qAbs(frameOf(form.get()).center().x() - available().center().x()) <= 1);
    QTRY_VERIFY(available().contains(frameOf(form.get())));
    QTRY_VERIFY(qAbs(frameOf(form.get()).center().y() - available().center().y()) <= 1);
    form->close();
  }

  // A place whose frame touches the screen's edges comes back exactly, panels included.
  void mainWindowAtTheEdgeComesBack_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("top-left corner") << "corner";
    QTest::newRow("filling the screen") << "full";
    QTest::newRow("bottom-right corner") << "bottom-right";
  }
  void mainWindowAtTheEdgeComesBack() {
    QFETCH(QString, where);
    QRect left_at;
    QSize panels;
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto form = start();
      QVERIFY(waitFramed(form.get()));
      auto* bottom = form->findChild<QDockWidget*>(QStringLiteral("Panel1"));
      auto* left = form->findChild<QDockWidget*>(QStringLiteral("Panel3"));
      if (cycle == 0) {
        const QRect area = available().marginsRemoved(frameMargins(form.get()));
        QRect wanted = area;  // filling the screen
        if (where == QLatin1String("corner")) wanted = QRect(area.topLeft(), QSize(900, 600));
        if (where == QLatin1String("bottom-right")) {
          wanted.setSize(QSize(850, 560));
          wanted.moveBottomRight(area.bottomRight());
        }
        form->setGeometry(wanted);
        QTRY_COMPARE(form->geometry(), wanted);
        QVERIFY2(available().contains(frameOf(form.get())),
                 qPrintable(rectText(frameOf(form.get()))));
      } else {
        QTRY_COMPARE(form->geometry(), left_at);
        QTRY_COMPARE(QSize(left->width(), bottom->height()), panels);
      }
      left_at = form->geometry();
      panels = QSize(left->width(), bottom->height());
      form->close();
    }
  }

  // A stored place whose frame would be off the screen is brought back with the real frame:
  // the frame touches the screen's edge, not an assumed one.
  void placeOffTheScreenIsFittedWithTheRealFrame() {
    QMargins m;
    {
      auto form = start();
      QVERIFY(waitFramed(form.get()));
      m = frameMargins(form.get());
      form->setGeometry(-200, -100, 800, 500);  // partly above and left of the screen
      QTRY_COMPARE(form->geometry().topLeft(), QPoint(-200, -100));
      form->close();
    }
    auto form = start();
    QVERIFY(waitFramed(form.get()));
    QTRY_COMPARE(frameOf(form.get()).topLeft(), available().topLeft());
    QTRY_COMPARE(form->size(), QSize(800, 500));
    QCOMPARE(frameMargins(form.get()), m);
    form->close();
  }

  // Project Options, Search Ethernet and Tarnis Configuration open with their whole frame
  // centred on the main window's frame, at the same place every time they open. The first two
  // are opened from their menus; the configuration's entry needs a module on the link, so that
  // dialog is opened directly.
  void dialogsOpenCentredOnTheMainWindowEveryTime_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("Project Options") << "OptionsPrj1";
    QTest::newRow("Search Ethernet") << "SearchEther";
    QTest::newRow("Tarnis Configuration") << QString();
  }
  void dialogsOpenCentredOnTheMainWindowEveryTime() {
    QFETCH(QString, entry);
    QTemporaryDir dir;
    writeFile(dir.filePath("hello.tc"), "void main() {}\n");
    writeFile(dir.filePath("hello.tprj"),
              "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n"
              "<PrjName value=\"hello\"/>\n<PrjOptions value=\"16\"/>\n<PrjChip value=\"1\"/>\n"
              "<Files>\n<0 value=\"hello.tc\"/>\n</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n");
    auto form = start();
    QVERIFY(waitFramed(form.get()));
    // The dialogs follow the main window: it first reaches its place (centred at a first
    // start), which a loaded machine may take a while to do.
    QTRY_VERIFY(available().contains(frameOf(form.get())));
    QTRY_VERIFY(qAbs(frameOf(form.get()).center().y() - available().center().y()) <= 1);
    QTRY_VERIFY(qAbs(frameOf(form.get()).center().x() - available().center().x()) <= 1);
    form->LoadProject(dir.filePath("hello.tprj"));
    tarn::link::LinkWorker& link = form->link_controller->worker();
    // The search's broadcast stays on this machine.
    link.Post([](tarn::link::Link& l) { l.options().broadcast_address = {127, 255, 255, 255}; });
    QVERIFY(link.WaitIdle(20000));
    QAction* action = entry.isEmpty() ? nullptr : form->findChild<QAction*>(entry);
    QVERIFY(entry.isEmpty() || (action != nullptr && action->isEnabled()));

    QList<QRect> frames;
    for (int opening = 0; opening < 3; ++opening) {
      // The entries wait for the link (the search ends with jobs of its own).
      QVERIFY(link.WaitIdle(20000));
      bool seen = false;
      auto watch = whenModal<QDialog>([&](QDialog& dialog) {
        seen = true;
        QRect main_frame;
        QRect frame;
        // Once the window manager has framed it, the whole frame is centred.
        const bool centred = QTest::qWaitFor(
            [&] {
              main_frame = frameOf(form.get());
              const QMargins margins = frameMargins(&dialog);  // one answer for both uses
              frame = dialog.geometry().marginsAdded(margins);
              return !margins.isNull() && qAbs(frame.center().x() - main_frame.center().x()) <= 1 &&
                     qAbs(frame.center().y() - main_frame.center().y()) <= 1;
            },
            20000);
        // Seen from the main window's centre: a main window that the window manager still
        // moves on a loaded machine takes its dialogs along.
        frames << QRect(frame.topLeft() - main_frame.center(), frame.size());
        QVERIFY2(centred, qPrintable(QStringLiteral("opening %1: %2 on %3")
                                         .arg(opening)
                                         .arg(rectText(frameOf(&dialog)), rectText(main_frame))));
        dialog.reject();
      });
      if (action)
        clickMenuItem(*form, menuOf(*form, action), action);
      else
        form->link_controller->config_form->exec();
      QTRY_VERIFY_WITH_TIMEOUT(seen && QApplication::activeModalWidget() == nullptr, 30000);
    }
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames[1], frames[0]);
    QCOMPARE(frames[2], frames[0]);
    form->close();
  }

  // The to-do window at the screen's edge: the same place at every opening and every start.
  void todoWindowAtTheEdgeComesBack() {
    QRect left_at;
    for (int cycle = 0; cycle < 3; ++cycle) {
      auto form = start();
      QVERIFY(waitFramed(form.get()));
      auto* todo = form->findChild<TTodoForm*>();
      QAction* open = form->findChild<QAction*>(QStringLiteral("Todo1"));
      for (int opening = 0; opening < 2; ++opening) {
        clickMenuItem(*form, menuOf(*form, open), open);
        QVERIFY(waitFramed(todo));
        if (cycle == 0 && opening == 0) {
          const QMargins m = frameMargins(todo);
          const QRect wanted(available().topLeft() + QPoint(m.left(), m.top()), QSize(560, 300));
          todo->setGeometry(wanted);
          QTRY_COMPARE(todo->geometry(), wanted);
        } else {
          QTRY_COMPARE(todo->geometry(), left_at);
        }
        left_at = todo->geometry();
        click(todo->LMDButtonClose);
        QTRY_VERIFY(!todo->isVisible());
      }
      form->close();
    }
  }

  // The windows that remember their place open where they were left, at every opening and
  // after a restart (the serial test window keeps its place for the session: it stores
  // nothing), in both languages: German captions make some windows wider than at their
  // first opening.
  void rememberedWindowsOpenWhereTheyWereLeft_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("language");
    for (const char* entry : {"Search1", "Terminal1", "Todo1", "SerialTest", "IDEOptions1"}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 english").arg(entry))) << entry << kLangEnglish;
      QTest::newRow(qPrintable(QStringLiteral("%1 german").arg(entry))) << entry << kLangGerman;
    }
  }
  void rememberedWindowsOpenWhereTheyWereLeft() {
    QFETCH(QString, entry);
    QFETCH(int, language);
    LangDispatcher::instance().setActiveLanguage(language);
    const bool stored = entry != QLatin1String("SerialTest");
    QRect left_at;
    QStringList seen;
    for (int cycle = 0; cycle < 2; ++cycle) {
      auto form = start();
      QVERIFY(waitFramed(form.get()));
      // The language as a user switches it (the next start begins in it).
      if (cycle == 0 && language == kLangGerman)
        clickMenuItem(*form, menuOf(*form, form->Deutsch1), form->Deutsch1);
      QTRY_COMPARE(LangDispatcher::instance().activeLanguage(), language);
      if (!stored) left_at = QRect();
      QAction* action = form->findChild<QAction*>(entry);
      QVERIFY(action != nullptr);
      // Searching needs an editor window; the terminal a port of its own to open.
      if (entry == QLatin1String("Search1")) {
        clickMenuItem(*form, menuOf(*form, form->FileNew1), form->FileNew1);
        QTRY_COMPARE(form->editors().size(), 1);
      }
      linktest::PtyPair terminal_port;
      if (entry == QLatin1String("Terminal1")) {
        QVERIFY(terminal_port.master >= 0);
        auto* options = form->findChild<tarn::options::TOptIDEForm*>();
        options->model().controls.term_port = terminal_port.path;
        options->controlsToWidgets();
      }
      for (int opening = 0; opening < 3; ++opening) {
        // Each opening: wait for the frame, place the window once, then compare and close it
        // as the window manager's close box does.
        auto step = [&](QWidget& window) {
          QVERIFY(waitFramed(&window));
          if (!left_at.isValid()) {
            // In the middle of the screen; a tall window as low as its frame fits.
            const QMargins m = frameMargins(&window);
            const int lowest = available().bottom() + 1 - m.bottom() - window.height();
            const QRect wanted(QPoint(310, std::min(195, lowest)), window.size());
            moveByWindowManager(&window, wanted.topLeft());
            QTRY_COMPARE(window.geometry(), wanted);
          }
          seen << QStringLiteral("%1/%2: %3")
                      .arg(cycle)
                      .arg(opening)
                      .arg(rectText(window.geometry()));
          if (left_at.isValid())
            QVERIFY2(window.geometry() == left_at, qPrintable(seen.join(u'\n')));
          left_at = window.geometry();
          window.close();
        };
        // The link's entries wait for its jobs (the start-up, the language's).
        QVERIFY(form->link_controller->worker().WaitIdle(kWaitMs));
        QTRY_VERIFY(action->isEnabled());
        QWidget* window = nullptr;
        if (entry == QLatin1String("Terminal1")) window = form->link_controller->terminal_form;
        if (entry == QLatin1String("SerialTest")) window = form->link_controller->transfer_form;
        if (entry == QLatin1String("Todo1")) window = form->findChild<TTodoForm*>();
        if (window == nullptr) {  // a modal dialog: the click returns when it is closed
          bool done = false;
          auto watch = whenModal<QDialog>([&](QDialog& dialog) {
            const bool right = entry == QLatin1String("Search1")
                                   ? qobject_cast<tarn::search::TSearchForm*>(&dialog) != nullptr
                                   : qobject_cast<tarn::options::TOptIDEForm*>(&dialog) != nullptr;
            QVERIFY2(right, qPrintable(dialog.objectName()));
            step(dialog);
            done = true;
          });
          clickMenuItem(*form, menuOf(*form, action), action);
          QTRY_VERIFY(done && QApplication::activeModalWidget() == nullptr);
        } else {
          clickMenuItem(*form, menuOf(*form, action), action);
          QTRY_VERIFY2(window->isVisible(), qPrintable(seen.join(u'\n')));
          step(*window);
          if (QTest::currentTestFailed()) window->close();
          QTRY_VERIFY(!window->isVisible());
        }
        if (QTest::currentTestFailed()) return;
      }
      // The link's start-up job has ended: closing while it runs would ask first.
      QVERIFY(form->link_controller->worker().WaitIdle(kWaitMs));
      QVERIFY(form->close());
    }
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  WindowFrameTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_frame_test.moc"
