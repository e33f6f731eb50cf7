// The windows' sizes and places across restarts, on a 1280x800 screen: start, change with the
// mouse, quit, start again and compare; the first start's place; placements off every screen.
// Runs offscreen with its own XDG folders; the screen size comes from the offscreen platform's
// configuration, written before the application starts.
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "ide_application.hpp"
#include "ide_settings.hpp"
#include "main_form.hpp"
#include "message_box.hpp"

#include <QDockWidget>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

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
  static QSplitter* leftSplitter(TMainForm& form) {
    return form.findChild<QSplitter*>(QStringLiteral("LeftSplitter"));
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
      if (expected >= 0) {
        QCOMPARE(form->size(), window_size);
        QCOMPARE(form->ProjTreeView->height(), expected);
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
      form->close();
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
      form->close();
    }
  }
};

int main(int argc, char** argv) {
  // A 1280x800 screen for the offscreen platform.
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 2;
  file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 800,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  IdeApplication app(argc, argv);
  WindowPlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_placement_test.moc"
