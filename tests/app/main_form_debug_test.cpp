// The debugger from the main window, once in TarnC and once in TarnBasic: the project is built
// by the real tools and transferred to the module simulator over its pseudo-terminal; then
// breakpoints from the gutter, watches from the editor's caret, a debug run to the first
// breakpoint, a written value read back, a step over, runs with Start, the stop request, the
// program's end, and a runtime error that marks its source line. Runs offscreen.
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>

#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "debug_session.hpp"
#include "link_texts.hpp"
#include "main_form_shell.hpp"
#include "array_window.hpp"
#include "array_windows_ui.hpp"
#include "variable_window.hpp"

using namespace debug_session;

class MainFormDebugTest : public QObject {
  Q_OBJECT

 private:
  static QStringList words(const QList<tarn::editor::CompletionWord>& list) {
    QStringList out;
    for (const auto& w : list) out << w.word;
    return out;
  }
  static void dialects() {
    QTest::addColumn<int>("dialect");
    QTest::newRow("TarnC") << 0;
    QTest::newRow("TarnBasic") << 1;
  }

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("gpp").isEmpty()) QSKIP("gpp missing");
  }
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
  }

  void breakpointsWatchesStepsStopAndEnd_data() { dialects(); }
  void breakpointsWatchesStepsStopAndEnd() {
    QFETCH(int, dialect);
    Session s;
    const QString failed = s.Start(kDialects[dialect]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const Dialect& d = s.dialect();
    DebugController& debug = s.debug();
    QVERIFY(s.editor->src_index >= 0);

    // The completion popup reads the symbol data the build loaded.
    auto* shell = s.form().findChild<MainShellCommands*>();
    QVERIFY(shell);
    const QStringList variables = words(shell->seams.completion_variables(s.source_path, d.call));
    QVERIFY2(variables.contains("count") && variables.contains("i"),
             qPrintable(variables.join(',')));
    const QStringList functions = words(shell->seams.completion_functions());
    QVERIFY2(functions.contains(d.basic ? "Add( )" : "add( )"), qPrintable(functions.join(',')));

    s.module().SetScript(s.Script("#!STOPM0000000A"));
    s.module().SetRam(kGlobalBase - 2, 3);  // count
    s.module().SetRam(kGlobalBase - 1, 0);
    s.module().SetRam(kMainFrame + d.local_offset, 1);  // main's i
    s.module().SetRam(kMainFrame + d.local_offset + 1, 0);

    // Two breakpoints from the gutter, two watches from the caret.
    s.editor->SynMem1GutterClick(d.call);
    s.editor->SynMem1GutterClick(d.after);
    QCOMPARE(s.core().GetBreakpointState(s.editor->src_index, d.call), 2);
    QCOMPARE(s.core().GetBreakpointState(s.editor->src_index, d.after), 2);
    s.CaretOn(d.call, "count");
    QVERIFY(s.Trigger(debug.ToVarWindow1));
    s.CaretOn(d.call, "i", ", ");
    QVERIFY(s.Trigger(debug.ToVarWindow1));
    QCOMPARE(s.WatchCell(0, 0), QString("count"));
    QCOMPARE(s.WatchCell(1, 0), QString("main:i"));
    QCOMPARE(s.WatchCell(0, 1), QString("not in Debug Mode"));

    // Debug: halted at the first breakpoint with the editor on its line, read-only.
    QVERIFY(s.Trigger(debug.Debug1));
    QVERIFY2(s.WaitHaltedAt(d.call), qPrintable(s.Describe()));
    QVERIFY(s.editor->SynMem1->isReadOnly());
    debug.updateActions();
    QVERIFY(!debug.Debug1->isEnabled());
    QVERIFY(!debug.Stop1->isEnabled());
    // A global below the global base, a local above the frame.
    QTRY_COMPARE(s.WatchCell(0, 1), QString("3 (0x3)"));
    QTRY_COMPARE(s.WatchCell(1, 1), QString("1 (0x1)"));
    // A value typed into the list goes to the module and is read back.
    tarn::debug::WatchModel* model = debug.variableWindow()->watchModel();
    QTRY_VERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(model->setData(model->index(0, 1), QString("0x2A"), Qt::EditRole));
    QTRY_COMPARE(s.WatchCell(0, 1), QString("42 (0x2a)"));
    QCOMPARE(s.module().ram(kGlobalBase - 2), 0x2A);
    // A hint over a name: its value is read on the link, and shown when it arrives.
    tarn::editor::EditorControl* editor = s.editor->SynMem1;
    const long line_start = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, d.call);
    const int column = int(editor->text(d.call).indexOf("count")) + 1;
    QVERIFY(!s.editor->SynMem1GetTokenHint(int(line_start) + column));
    QTRY_VERIFY(editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));

    // Step over the call: the loop line of main.
    QVERIFY(s.Trigger(debug.StepOver1));
    QVERIFY2(s.WaitHaltedAt(d.loop), qPrintable(s.Describe()));
    // Start goes on in debug mode: the second call, then the second breakpoint.
    QVERIFY(s.Trigger(s.link().Start1));
    QVERIFY2(s.WaitHaltedAt(d.call), qPrintable(s.Describe()));
    QVERIFY(s.Trigger(s.link().Start1));
    QVERIFY2(s.WaitHaltedAt(d.after), qPrintable(s.Describe()));
    // The program spins until the stop request halts it.
    QVERIFY(s.Trigger(s.link().Start1));
    QVERIFY(QTest::qWaitFor([&] { return s.module().run_state() == "running"; }, kWaitMs));
    QVERIFY(s.Trigger(debug.Stop1));
    QVERIFY2(s.WaitHaltedAt(d.loop), qPrintable(s.Describe()));
    // The end leaves debug mode with the run time on the Output page.
    QVERIFY(s.Trigger(s.link().Start1));
    QTRY_VERIFY(!s.core().IsDebugMode());
    QVERIFY2(s.Terminal().contains("Interpreter stopped\nTime 100ms"), qPrintable(s.Terminal()));
    QCOMPARE(s.form().BottomPages->currentWidget(), debug.outputPage());
    QVERIFY(s.form().AdTerminal1->isVisible() && debug.variableWindow()->isVisible());
    QVERIFY(!s.editor->SynMem1->isReadOnly());
    QCOMPARE(s.form().mark_line, -1);
    QCOMPARE(s.WatchCell(0, 1), QString("not in Debug Mode"));
    QVERIFY(s.boxes().requests().isEmpty());
    // The breakpoints stay until cleared.
    QCOMPARE(s.core().GetBreakpointState(s.editor->src_index, d.call), 2);
    QVERIFY(s.Trigger(debug.ClearBreak1));
    QCOMPARE(s.core().GetBreakpointState(s.editor->src_index, d.call), 1);
  }

  void arrayWindowsAreListedAndCloseWithTheProject() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The window list, as it is filled when it opens: the editors, then the array windows.
    QMenu* windows = s.form().findChild<MainShellCommands*>()->WindowListItem;
    const QString source =
        s.editor->windowTitle().isEmpty() ? s.editor->file_name : s.editor->windowTitle();
    auto listed = [&] {
      emit windows->aboutToShow();
      QStringList captions;
      for (QAction* a : windows->actions()) captions << a->text();
      // The source's editor comes first while it is open.
      if (!captions.isEmpty() && captions.front() == source) captions.pop_front();
      return captions;
    };
    // Both caret actions sit in the editor's popup menu.
    std::unique_ptr<QMenu> popup(s.editor->buildContextMenu());
    QVERIFY(popup->actions().contains(s.debug().ShowArray1));
    QVERIFY(popup->actions().contains(s.debug().ToVarWindow1));
    s.CaretOn(2, "text");  // "char text[5];"
    QVERIFY(s.Trigger(s.debug().ShowArray1));
    s.CaretOn(3, "grid");  // "int grid[2][3];"
    QVERIFY(s.Trigger(s.debug().ShowArray1));
    QCOMPARE(listed(), (QStringList{"Array: text", "Array: grid"}));
    // A closed window leaves the list; the others close with the project.
    tarn::debug::ArrayWindow* text = s.debug().arrayWindows().window(0);
    QVERIFY(text && text->isVisible());
    text->close();
    QCOMPARE(listed(), QStringList{"Array: grid"});
    QVERIFY(s.form().CloseProject());
    QVERIFY(listed().isEmpty());
    QCOMPARE(s.debug().arrayWindows().window(1), nullptr);
    s.debug().updateActions();
    QVERIFY(!s.debug().ShowArray1->isEnabled());
    QVERIFY(s.boxes().requests().isEmpty());
  }

  void runtimeErrorMarksTheNearestEarlierLine_data() { dialects(); }
  void runtimeErrorMarksTheNearestEarlierLine() {
    QFETCH(int, dialect);
    Session s;
    const QString failed = s.Start(kDialects[dialect]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const Dialect& d = s.dialect();
    const tarn::debug::SymbolData& symbols = s.core().state().symbols();
    const uint32_t at = *symbols.LineToAddress(s.editor->src_index, d.after);
    s.module().SetScript(s.Script(tarn::link::FormatText("#!ERR2,1,%X", at), false));
    // Without breakpoints the debug run halts at the program's first line.
    QVERIFY(s.Trigger(s.debug().Debug1));
    QVERIFY2(s.WaitHaltedAt(d.main_first), qPrintable(s.Describe()));
    QVERIFY(s.Trigger(s.link().Start1));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   return !s.core().IsDebugMode() &&
                          s.form().mark_kind == tarn::editor::kMarkErrorLocation;
                 },
                 kWaitMs),
             qPrintable(s.Describe()));
    const auto expected = symbols.AddressToNearestLine(at);
    QVERIFY(expected);
    QVERIFY(expected->line < d.after);
    QCOMPARE(s.form().mark_line, expected->line);
    QCOMPARE(s.form().mark_child, s.editor);
    QVERIFY(s.Terminal().contains(QString("at address %1 in Thread 1").arg(at)));
  }

  // A debug run whose module goes away under it ends: after Reset Module (confirmed), and when
  // the module is unplugged and plugged in again. Stop Program is disabled then, and the Output
  // page says why debug mode was left.
  void aGoneModuleEndsTheDebugRun_data() {
    QTest::addColumn<bool>("reset");
    QTest::newRow("Reset Module") << true;
    QTest::newRow("unplugged and plugged in again") << false;
  }
  void aGoneModuleEndsTheDebugRun() {
    QFETCH(bool, reset);
    Session s;
    const QString failed = s.Start(kDialects[0], true);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const Dialect& d = s.dialect();
    DebugController& debug = s.debug();
    LinkController& link = s.link();
    s.module().SetScript(s.Script("#!STOPM0000000A"));
    s.editor->SynMem1GutterClick(d.after);
    QVERIFY(s.Trigger(debug.Debug1));
    QVERIFY2(s.WaitHaltedAt(d.after), qPrintable(s.Describe()));
    // Started again, the program spins: a stop request is possible.
    QVERIFY(s.Trigger(link.Start1));
    QVERIFY(QTest::qWaitFor([&] { return s.module().run_state() == "running"; }, kWaitMs));
    QTRY_VERIFY2(debug.Stop1->isEnabled(), qPrintable(QStringLiteral("debug mode %1, halted %2; %3")
                                                          .arg(s.core().IsDebugMode())
                                                          .arg(s.core().IsHalted())
                                                          .arg(s.Describe())));

    if (reset) {
      QVERIFY(s.Trigger(link.ModuleReset1));
    } else {
      s.pty().Unplug();
      QTRY_VERIFY(!link.worker().snapshot().serial_link_open);
      s.pty().Replug();
    }
    QTRY_VERIFY2(link.worker().snapshot().serial_link_open && !link.worker().busy(),
                 qPrintable(s.Describe()));
    QTRY_VERIFY2(!s.core().IsDebugMode(), qPrintable(s.Describe()));
    debug.updateActions();
    QVERIFY(!debug.Stop1->isEnabled());
    QVERIFY(!s.editor->SynMem1->isReadOnly());
    QCOMPARE(s.form().mark_line, -1);
    const QString why = reset ? "Debug mode left: the module was reset"
                              : "Debug mode left: the connection to the module was closed or lost";
    QVERIFY2(s.Terminal().contains(why), qPrintable(s.Terminal()));
    // A new debug run starts on the module as it is now.
    QVERIFY(debug.Debug1->isEnabled());
  }

  // The actions follow what they depend on as it changes, not some time later: a breakpoint
  // clicked into the gutter and away again, the link switched off and on, the project closed.
  void actionsFollowTheirInputsAtOnce() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(s.WriteProjectFile());
    const QString opened = s.OpenProject();  // from its file, with the project menu
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    DebugController& debug = s.debug();
    const int line = s.dialect().call;
    QVERIFY(!debug.ClearBreak1->isEnabled());
    clickGutter(s, line);
    QCOMPARE(s.core().GetBreakpointState(s.editor->src_index, line), 2);
    QVERIFY(debug.ClearBreak1->isEnabled());
    clickGutter(s, line);
    QCOMPARE(s.core().GetBreakpointState(s.editor->src_index, line), 1);
    QVERIFY(!debug.ClearBreak1->isEnabled());

    // When the link's job ends, the debug run follows the port's state.
    QTRY_VERIFY(debug.Debug1->isEnabled());
    LinkController& link = s.link();
    QList<bool> debug_when_idle;
    const QMetaObject::Connection idle =
        connect(&link.worker(), &tarn::link::LinkWorker::busyChanged, this, [&](bool busy) {
          if (!busy) debug_when_idle << debug.Debug1->isEnabled();
        });
    const QString port = link.dxBarCombo1->currentText();
    for (const QString& choice : {QStringLiteral("OFF"), port}) {
      link.dxBarCombo1->setEditText(choice);
      QTest::keyClick(link.dxBarCombo1->lineEdit(), Qt::Key_Return);
      QVERIFY(link.worker().WaitIdle(kWaitMs));
    }
    disconnect(idle);
    QCOMPARE(debug_when_idle, (QList<bool>{false, true}));

    // Closed with the project: no debug run, no compile.
    s.form().project_menu->ClosePrj1->trigger();
    QCOMPARE(s.form().prj_state, 0);
    QVERIFY(!debug.Debug1->isEnabled());
    QVERIFY(!s.form().build_controller->Compile1->isEnabled());
  }

 private:
  // A click with the mouse into the breakpoint margin beside a line of the session's editor.
  static void clickGutter(Session& s, int line) {
    tarn::editor::EditorControl* e = s.editor->SynMem1;
    const long position = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) +
                  int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line)) / 2;
    const int x = int(e->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0)) +
                  int(e->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 1)) / 2;
    QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, QPoint(x, y));
  }
};

QTEST_MAIN(MainFormDebugTest)
#include "main_form_debug_test.moc"
