// The debugger as a user walks it, beyond one debug run: compiling while the program is halted
// and a project opened again (also after a restart). The project is built by the real tools and
// debugged on the module simulator over its pseudo-terminal. Runs offscreen.

#include "active_language.hpp"
#include "debug_session.hpp"
#include "gutter_state.hpp"
#include "test_settings_folder.hpp"

using namespace debug_session;
using tarn::editor::GutterObject;

class MainFormDebugRoadTest : public QObject {
  Q_OBJECT

 private:
  // The globals and main's i as the module holds them at the first stop.
  static void fillMemory(Session& s) {
    const Dialect& d = s.dialect();
    s.module().SetRam(kGlobalBase - 2, 3);  // count
    s.module().SetRam(kGlobalBase - 1, 0);
    s.module().SetRam(kMainFrame + d.local_offset, 1);
    s.module().SetRam(kMainFrame + d.local_offset + 1, 0);
  }
  // A debug run to the breakpoint on main's call line.
  static bool haltAtTheCall(Session& s) {
    s.module().SetScript(s.Script("#!STOPM0000000A"));
    if (s.core().GetBreakpointState(s.editor->src_index, s.dialect().call) != 2)
      s.editor->SynMem1GutterClick(s.dialect().call);
    return s.Trigger(s.debug().Debug1) && s.WaitHaltedAt(s.dialect().call);
  }
  // The code lines of main as the editor's gutter shows them.
  static bool codeLinesMarked(Session& s) {
    const Dialect& d = s.dialect();
    for (int line : {d.main_first, d.loop, d.after})
      if (s.editor->gutterObjectAt(line) != GutterObject::Code) return false;
    return s.editor->gutterObjectAt(d.call) == GutterObject::Breakpoint ||
           s.editor->gutterObjectAt(d.call) == GutterObject::Code;
  }

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("gpp").isEmpty()) QSKIP("gpp missing");
  }
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
  }

  // A compile while halted leaves debug mode first: the editors are writable again, and the
  // next debug run halts as before.
  void compileWhileHaltedLeavesDebugMode() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    fillMemory(s);
    QVERIFY2(haltAtTheCall(s), qPrintable(s.Describe()));
    QVERIFY(s.editor->SynMem1->isReadOnly());

    QVERIFY(s.Trigger(s.form().build_controller->Compile1));
    QTRY_VERIFY(!s.form().build_controller->building());
    QVERIFY(!s.core().IsDebugMode());
    QVERIFY(!s.editor->SynMem1->isReadOnly());
    QCOMPARE(s.form().mark_line, -1);
    s.debug().updateActions();
    QVERIFY(!s.debug().DebugStop1->isEnabled());
    QVERIFY(s.core().state().symbols().debug_info());

    // The module still holds the program (the same build): debugging goes on.
    s.form().not_transferred = false;
    QVERIFY2(haltAtTheCall(s), qPrintable(s.Describe()));
    QVERIFY(s.editor->SynMem1->isReadOnly());
    QVERIFY(s.boxes().requests().isEmpty());
  }

  // The project opened again: its code lines are marked as soon as its source shows.
  void reopenedProjectMarksItsCodeLines() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(codeLinesMarked(s));
    QVERIFY(s.WriteProjectFile());
    QVERIFY(s.form().CloseProject());
    QVERIFY(s.form().editors().isEmpty());
    const QString reopened = s.OpenProject();
    QVERIFY2(reopened.isEmpty(), qPrintable(reopened));
    QVERIFY(s.editor->src_index >= 0);
    QVERIFY(codeLinesMarked(s));
  }

  // Quit and start again: the port and the project come back, the code lines are marked and a
  // debug run halts at the breakpoint set from the gutter.
  void debugRunAfterARestart() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString restarted = s.Restart();
    QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
    QVERIFY(codeLinesMarked(s));
    fillMemory(s);
    QVERIFY2(haltAtTheCall(s), qPrintable(s.Describe()));
    QVERIFY(s.boxes().requests().isEmpty());
  }
};

QTEST_MAIN(MainFormDebugRoadTest)
#include "main_form_debug_road_test.moc"
