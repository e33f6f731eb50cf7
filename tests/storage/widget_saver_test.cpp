// The widget side of the savers: a window placed by the stored text, and loads and saves at
// the window's events (a refused close saves nothing; an error does not stop the event).

#include "trs_widget_saver.hpp"

#include <QCloseEvent>
#include <QLineEdit>
#include <QtTest>

namespace {

// A window that may refuse to close.
class Window : public QWidget {
 public:
  bool allow_close = true;
  int close_events = 0;

 protected:
  void closeEvent(QCloseEvent* e) override {
    ++close_events;
    if (allow_close) {
      e->accept();
    } else {
      e->ignore();
    }
  }
};

}  // namespace

class WidgetSaverTest : public QObject {
  Q_OBJECT

 private slots:
  void placesTheWindowByTheStoredText() {
    TrsStorage storage;
    storage.WriteString(QStringLiteral("\\W.rsPropSaver1\\FormPlacement"),
                        QStringLiteral("0,1,-1,-1,-1,-1,100,80,700,500"));
    Window w;
    auto* saver = new TrsWidgetSaver(&w, &storage, QStringLiteral("W.rsPropSaver1"));
    saver->saver().WhenLoad = wlOnCreate;
    saver->start();
    QCOMPARE(w.geometry(), QRect(100, 80, 600, 420));

    // Read back as the same text (a hidden window gives show command 0).
    QCOMPARE(saver->saver().FormPlacement(), QStringLiteral("0,0,-1,-1,-1,-1,100,80,700,500"));
  }

  void damagedPlacementIsIgnored() {
    TrsStorage storage;
    storage.WriteString(QStringLiteral("\\W\\FormPlacement"),
                        QStringLiteral("0,1,x,-1,-1,-1,1,2,3,4"));
    Window w;
    w.setGeometry(10, 20, 300, 200);
    auto* saver = new TrsWidgetSaver(&w, &storage, QStringLiteral("W"));
    saver->saver().WhenLoad = wlOnCreate;
    saver->start();
    QCOMPARE(w.geometry(), QRect(10, 20, 300, 200));
  }

  void loadsOnShowAndSavesOnAcceptedCloseOnly() {
    TrsStorage storage;
    storage.WriteString(QStringLiteral("\\W\\Edit.Text"), QStringLiteral("stored"));
    Window w;
    auto* edit = new QLineEdit(&w);
    auto* saver = new TrsWidgetSaver(&w, &storage, QStringLiteral("W"));
    saver->saver().Registry().addString(
        QStringLiteral("Edit.Text"), [edit] { return edit->text(); },
        [edit](const QString& v) { edit->setText(v); });
    saver->saver().Properties = {QStringLiteral("Edit.Text")};
    saver->saver().WhenLoad = wlOnShow;
    saver->saver().WhenSave = wsOnClose;
    saver->start();
    QCOMPARE(edit->text(), QString());
    w.show();
    QCOMPARE(edit->text(), QStringLiteral("stored"));

    edit->setText(QStringLiteral("typed"));
    w.allow_close = false;
    QVERIFY(!w.close());
    QCOMPARE(w.close_events, 1);
    QCOMPARE(storage.ReadString(QStringLiteral("\\W\\Edit.Text"), QString()),
             QStringLiteral("stored"));
    w.allow_close = true;
    QVERIFY(w.close());
    QCOMPARE(w.close_events, 2);
    QCOMPARE(storage.ReadString(QStringLiteral("\\W\\Edit.Text"), QString()),
             QStringLiteral("typed"));
    QVERIFY(storage.KeyExist(QStringLiteral("\\W\\FormPlacement")));
  }

  void errorInAnAutomaticLoadIsReportedAndTheEventGoesOn() {
    TrsStorage storage;
    QStringList reports;
    TrsWidgetSaver::setErrorReport([&](const QString& text) { reports << text; });
    Window w;
    auto* saver = new TrsWidgetSaver(&w, &storage, QStringLiteral("W"));
    saver->saver().OnBeforeLoad = [](TrsPropSaver&) {
      throw TrsException(TrsException::Library, QStringLiteral("broken"));
    };
    saver->saver().WhenLoad = wlOnShow;
    saver->start();
    w.show();
    QVERIFY(w.isVisible());
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports[0].contains(QStringLiteral("broken")));
    TrsWidgetSaver::setErrorReport(nullptr);
  }
};

QTEST_MAIN(WidgetSaverTest)
#include "widget_saver_test.moc"
