// Screenshots of the main window halted at a breakpoint (also after a restart): the execution
// line in the editor and the variable window beside the module output, into
// <build>/screenshots/.
#include "active_language.hpp"
#include "debug_session.hpp"
#include "screenshot.hpp"
#include "variable_window.hpp"

#include <QSplitter>
#include <QTabWidget>

using namespace debug_session;

class DebugScreenshots : public QObject {
  Q_OBJECT

 private:
  // Breakpoints from the gutter (`breakpoints` of main's call and after lines), the two watches
  // from the caret, a debug run to the call line, the values read, then the screenshot.
  void haltAndShoot(Session& s, int breakpoints, const char* name) {
    const Dialect& d = s.dialect();
    s.form().resize(1100, 760);
    s.module().SetScript(s.Script("#!STOPM0000000A"));
    s.module().SetRam(kGlobalBase - 2, 3);
    s.module().SetRam(kGlobalBase - 1, 0);
    s.module().SetRam(kMainFrame + d.local_offset, 1);
    s.module().SetRam(kMainFrame + d.local_offset + 1, 0);
    for (int line : {d.call, d.after}) {
      if (breakpoints-- > 0) s.editor->SynMem1GutterClick(line);
    }
    s.CaretOn(d.call, "count");
    QVERIFY(s.Trigger(s.debug().ToVarWindow1));
    s.CaretOn(d.call, "i", ", ");
    QVERIFY(s.Trigger(s.debug().ToVarWindow1));
    QVERIFY(s.Trigger(s.debug().Debug1));
    QVERIFY2(s.WaitHaltedAt(d.call), qPrintable(s.Describe()));
    tarn::debug::WatchModel* m = s.debug().variableWindow()->watchModel();
    QTRY_COMPARE(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QString("3 (0x3)"));
    QTRY_COMPARE(m->data(m->index(1, 1), Qt::DisplayRole).toString(), QString("1 (0x1)"));
    QCOMPARE(s.form().BottomPages->currentWidget(), s.debug().outputPage());
    s.debug().outputPage()->setSizes({500, 400});
    QTest::qWait(200);
    saveScreenshot(s.form(), name);
  }

 private slots:
  void haltedAtABreakpoint() {
    if (QStandardPaths::findExecutable("gpp").isEmpty()) QSKIP("gpp missing");
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    haltAndShoot(s, 2, "main_debug_halted");
  }

  // Quit and started again: the port and the project come back by themselves, the code lines
  // are marked, and a debug run halts at the breakpoint set from the gutter.
  void haltedAfterARestart() {
    if (QStandardPaths::findExecutable("gpp").isEmpty()) QSKIP("gpp missing");
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString restarted = s.Restart();
    QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
    haltAndShoot(s, 1, "main_debug_halted_after_restart");
  }
};

QTEST_MAIN(DebugScreenshots)
#include "debug_screenshots.moc"
