// The debugger as a user walks it, beyond one debug run: compiling while the program is halted,
// a project opened again (also after a restart), array windows and watches through a compile
// and a language switch, the window list, completion in TarnBasic and the value hint while the
// program moves on. The project is built by the real tools and debugged on the module simulator
// over its pseudo-terminal. Runs offscreen.
#include <QMenu>
#include <QSignalSpy>

#include "active_language.hpp"
#include "array_window.hpp"
#include "array_windows_ui.hpp"
#include "debug_session.hpp"
#include "gutter_state.hpp"
#include "main_form_shell.hpp"
#include "test_settings_folder.hpp"
#include "variable_window.hpp"
#include "new_project_form.hpp"
#include "window_input.hpp"

#include <QScopeGuard>

using namespace debug_session;
using tarn::editor::GutterObject;

class MainFormDebugRoadTest : public QObject {
  Q_OBJECT

 private:
  static QString arrayCell(tarn::debug::ArrayWindow* w, int row) {
    QAbstractItemModel* m = w->tree()->model();
    return m->data(m->index(row, 1), Qt::DisplayRole).toString();
  }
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
  // Types a name into the variable window's open in-place editor, replacing its text.
  static void typeName(tarn::debug::VariableWindow* list, const QString& name) {
    QLineEdit* edit = nullptr;
    QTRY_VERIFY((edit = openEditor(list)) != nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Clicks the first entry's name and opens its in-place editor with F2.
  static void renameFirst(tarn::debug::VariableWindow* list) {
    const QRect name = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, name.center());
    QTest::keyClick(list, Qt::Key_F2);
  }
  static QLineEdit* openEditor(QWidget* list) {
    for (QLineEdit* e : list->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }
  // The window list's entries as the Window menu shows them when it opens.
  static QStringList windowList(Session& s) {
    auto* shell = s.form().findChild<MainShellCommands*>();
    emit shell->WindowListItem->aboutToShow();
    QStringList captions;
    for (QAction* a : shell->WindowListItem->actions()) captions << a->text();
    return captions;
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

  // A manual array window keeps the values it read through a compile; array windows are
  // listed with the editors.
  void manualArrayWindowKeepsItsValuesThroughACompile() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    fillMemory(s);
    QVERIFY2(haltAtTheCall(s), qPrintable(s.Describe()));
    s.CaretOn(3, "grid");  // "int grid[2][3];"
    QVERIFY(s.Trigger(s.debug().ShowArray1));
    tarn::debug::ArrayWindow* grid = s.debug().arrayWindows().window(0);
    QVERIFY(grid);
    QTRY_VERIFY(!arrayCell(grid, 0).contains("????"));
    QStringList read;
    for (int row = 0; row < 6; ++row) {
      QTRY_VERIFY(!arrayCell(grid, row).contains("????"));
      read << arrayCell(grid, row);
    }
    grid->modeAction(2)->trigger();  // manual refresh
    // The module's array changes: a window that read again would show other values.
    const tarn::debug::VariableLookup found = s.core().state().symbols().LookupVariable("", "grid");
    QVERIFY(found.variable);
    const uint16_t grid_at = uint16_t(kGlobalBase - (found.variable->address & 0xFFFF));
    for (int k = 0; k < 12; ++k) s.module().SetRam(uint16_t(grid_at + k), uint8_t(0x51 + k));

    QVERIFY(s.Trigger(s.form().build_controller->Compile1));
    QTRY_VERIFY(!s.form().build_controller->building());
    QCOMPARE(s.debug().arrayWindows().window(0), grid);
    s.form().not_transferred = false;
    QVERIFY2(haltAtTheCall(s), qPrintable(s.Describe()));
    // The stop's refresh request taken: the window shows what it stored.
    tarn::debug::ArrayView* view = s.core().arrays().view(0);
    QTRY_VERIFY(!view->read_values());
    for (int row = 0; row < 6; ++row) QCOMPARE(arrayCell(grid, row), read.at(row));
    // The window list shows the source's editor, then the array window.
    const QStringList listed = windowList(s);
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.last(), QString("Array: grid"));
  }

  // A watch whose name the user corrects is resolved and read again; note texts and array
  // cells follow a language switch at once.
  void watchesFollowTheirNameAndTheLanguage() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    fillMemory(s);
    s.CaretOn(3, "grid");
    QVERIFY(s.Trigger(s.debug().ShowArray1));
    tarn::debug::ArrayWindow* grid = s.debug().arrayWindows().window(0);
    QVERIFY(grid);
    QCOMPARE(arrayCell(grid, 0), QString("no Debug Mode"));
    tarn::debug::VariableWindow* list = s.debug().variableWindow();
    // A new entry, its name typed into the list.
    list->insertAction()->trigger();
    typeName(list, "co-unt");
    QTRY_COMPARE(s.WatchCell(0, 0), QString("co-unt"));
    QCOMPARE(s.WatchCell(0, 1), QString("wrong Syntax"));
    // Corrected outside debug mode: resolved, its note instead of the error.
    renameFirst(list);
    typeName(list, "count");
    QTRY_COMPARE(s.WatchCell(0, 0), QString("count"));
    QCOMPARE(s.WatchCell(0, 1), QString("not in Debug Mode"));

    // The array window's cells are repainted with the texts of the new language.
    QSignalSpy repainted(grid->arrayModel(), &QAbstractItemModel::dataChanged);
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    QCOMPARE(s.WatchCell(0, 1), QString("nicht im Debug mode"));
    QCOMPARE(repainted.count(), 1);
    QCOMPARE(repainted.at(0).at(0).toModelIndex().column(), 1);
    QCOMPARE(arrayCell(grid, 0), QString("kein Debug Mode"));
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    QCOMPARE(s.WatchCell(0, 1), QString("not in Debug Mode"));

    // Halted, a wrong name corrected reads the value.
    QVERIFY2(haltAtTheCall(s), qPrintable(s.Describe()));
    QTRY_COMPARE(s.WatchCell(0, 1), QString("3 (0x3)"));
    renameFirst(list);
    typeName(list, "count!");
    QTRY_COMPARE(s.WatchCell(0, 1), QString("wrong Syntax"));
    // Renamed to an array (shown in array windows, never read here): it says so, in the list
    // and without a box.
    renameFirst(list);
    typeName(list, "grid");
    QTRY_COMPARE(s.WatchCell(0, 0), QString("grid"));
    QCOMPARE(s.WatchCell(0, 1), QString("Cannot show Array in Variable window"));
    renameFirst(list);
    typeName(list, "main:i");
    QTRY_COMPARE(s.WatchCell(0, 1), QString("1 (0x1)"));
    QVERIFY(s.boxes().requests().isEmpty());
  }

  // TarnBasic's loop keeps hidden locals of the compiler's own: completion does not offer them.
  void completionOffersNoHiddenNames() {
    Session s;
    const QString failed = s.Start(kDialects[1]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    auto* shell = s.form().findChild<MainShellCommands*>();
    QStringList words;
    for (const auto& w : shell->seams.completion_variables(s.source_path, s.dialect().call))
      words << w.word;
    QVERIFY2(words.contains("count") && words.contains("i"), qPrintable(words.join(',')));
    for (const QString& w : words) QVERIFY2(!w.contains('$'), qPrintable(words.join(',')));
  }

  // A value hint goes when the program moves on.
  void valueHintGoesWhenTheProgramSteps() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    fillMemory(s);
    QVERIFY2(haltAtTheCall(s), qPrintable(s.Describe()));
    const Dialect& d = s.dialect();
    tarn::editor::EditorControl* editor = s.editor->SynMem1;
    const long line_start = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, d.call);
    const int column = int(editor->text(d.call).indexOf("count")) + 1;
    s.editor->SynMem1GetTokenHint(int(line_start) + column);
    QTRY_VERIFY(editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));
    QVERIFY(s.Trigger(s.debug().StepOver1));
    QVERIFY(!editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE));
    QVERIFY2(s.WaitHaltedAt(d.loop), qPrintable(s.Describe()));
  }

  // The road of the first steps, in the program folder as built (its Libraries empty, its
  // interpreter images made up): Project > New Project and Add New File from the menu, a
  // program, "Create Debug Code", F9, the simulator's port typed into the tool bar, a
  // breakpoint, Shift+F10 and Yes to "Program not transferred after compilation. Start
  // anyway?": the program halts at the breakpoint. No other box on the way.
  void firstStepsReachADebugStopOnTheSimulator() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    tarn::sim::ModuleConfig cfg;
    cfg.hardware_id = 0x0101;  // KALDO, a new project's model; the simulator's defaults else
    tarn::sim::ModuleSim module(cfg);
    tarn::sim::PtyModule pty(module);
    QVERIFY(pty.ok());
    QStringList boxes;
    ScopedMessageBoxAnswer answer([&boxes](const MessageBoxRequest& r) {
      boxes << r.text;
      return int(mrYes);
    });
    const QString project = dir.filePath("first.tprj");
    const QString source = dir.filePath("first.tc");
    QStringList chosen = {project, source};
    SetFileDialogAnswer([&chosen](const FileDialogRequest&) {
      return chosen.isEmpty() ? QStringList() : QStringList{chosen.takeFirst()};
    });
    auto forget_answers = qScopeGuard([] { SetFileDialogAnswer({}); });
    auto form = std::make_unique<TMainForm>();
    form->show();
    form->program_folder = QStringLiteral(TARN_PROGRAM_FOLDER);
    ProjectMenu& menu = *form->project_menu;

    bool named = false;
    auto naming = whenModal<TNewProjForm>([&named](TNewProjForm& dialog) {
      QTest::keyClicks(dialog.LMDEdit1, "first");
      QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
      named = true;
    });
    clickMenuItem(*form, menuOf(*form, menu.NewProj1), menu.NewProj1);
    QTRY_VERIFY(named);
    QCOMPARE(form->prj_path, project);
    clickMenuItem(*form, menuOf(*form, menu.AddNewPrj1), menu.AddNewPrj1);
    TMDIChild* editor = form->FindEditor(source);
    QVERIFY(editor != nullptr);
    editor->SynMem1->setText(
        "int count;\nvoid main(void) {\n  count = 1;\n  count = count + 2;\n}\n");
    form->prj_options |= 1;  // Project > Options: "Create Debug Code"
    form->project.MarkModified();

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(form->build_controller->Compile1->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_F9);
    QTRY_VERIFY(!form->build_controller->building());
    QVERIFY2(
        QFileInfo::exists(dir.filePath("first.bc")),
        qPrintable(boxes.join('|') + " / " + form->build_controller->messages().lines().join('|')));
    QVERIFY2(boxes.size() == 1, qPrintable(boxes.join('|')));  // "save all files?"

    LinkController& link = *form->link_controller;
    QVERIFY(link.worker().WaitIdle(kWaitMs));
    link.dxBarCombo1->setEditText(QString::fromStdString(pty.path()));
    QTest::keyClick(link.dxBarCombo1->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(link.worker().snapshot().serial_link_open, kWaitMs);

    editor = form->FindEditor(source);
    QVERIFY(editor != nullptr);
    editor->SynMem1GutterClick(3);
    QTest::keyClick(form.get(), Qt::Key_F10, Qt::ShiftModifier);
    const tarn::debug::DebugState& state = form->debug_controller->core().state();
    QTRY_VERIFY2_WITH_TIMEOUT(state.debug_mode && state.halted && state.break_line == 3,
                              qPrintable(boxes.join('|')), kWaitMs);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last(), QString("Program not transferred after compilation. Start anyway?"));
    form->close();
  }

  // The value hint as a user gets it: the mouse moved onto a name in the halted program and left
  // resting there shows its value; moved a little on the same name it shows it again, and on
  // another name that one's value.
  void valueHintShowsWhereTheMouseRests() {
    Session s;
    const QString failed = s.Start(kDialects[0]);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    fillMemory(s);
    QVERIFY2(haltAtTheCall(s), qPrintable(s.Describe()));
    s.form().activateWindow();
    tarn::editor::EditorControl* editor = s.editor->SynMem1;
    QWidget* view = editor->viewport();
    const auto tipShown = [editor] {
      return editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE) != 0;
    };
    // The middle of the `index`th character of `word` on the call line.
    const auto pointOn = [&](const char* word, int index) {
      const int line = s.dialect().call;
      const long at = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) +
                      editor->text(line).indexOf(word) + index;
      const long x = editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, at);
      const long y = editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, at);
      const long height = editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line);
      return QPoint(int(x) + 3, int(y + height / 2));
    };
    QTest::mouseMove(view, pointOn("count", 0) - QPoint(0, 40));
    QTest::mouseMove(view, pointOn("count", 1));
    QTRY_VERIFY_WITH_TIMEOUT(tipShown(), kWaitMs);
    // A small move ends the hint; resting again on the same name shows it again.
    for (int index : {2, 3}) {
      QTest::mouseMove(view, pointOn("count", index));
      QTRY_VERIFY_WITH_TIMEOUT(!tipShown(), kWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(tipShown(), kWaitMs);
    }
    // Away from the text and back onto the name.
    QTest::mouseMove(view, QPoint(view->width() - 5, view->height() - 5));
    QTRY_VERIFY_WITH_TIMEOUT(!tipShown(), kWaitMs);
    QTest::mouseMove(view, pointOn("count", 1));
    QTRY_VERIFY_WITH_TIMEOUT(tipShown(), kWaitMs);
    QVERIFY(s.boxes().requests().isEmpty());
  }
};

QTEST_MAIN(MainFormDebugRoadTest)
#include "main_form_debug_road_test.moc"
