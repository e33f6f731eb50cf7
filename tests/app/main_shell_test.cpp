// The main window's shell commands: help pages, the output lists, the tools menu (a script that
// writes its arguments), the window list, the status-bar clicks, demos, the project file's
// folder, the web page, "Make Exception", the output panel's rows, Insert Char, desktop reset,
// the completion popup and the parameter hint. Runs offscreen; dialogs, message boxes and the
// desktop are answered or recorded.
#include "active_language.hpp"
#include "char_select_popup.hpp"
#include "editor_control.hpp"
#include "editor_options_dialog.hpp"
#include "file_dialogs.hpp"
#include "ide_application.hpp"
#include "ide_settings.hpp"
#include "lexer_format_page.hpp"
#include "main_form.hpp"
#include "main_form_project.hpp"
#include "main_form_shell.hpp"
#include "message_box.hpp"
#include "project_tree.hpp"
#include "shell_commands.hpp"
#include "shell_open.hpp"
#include "tarn_lexer.hpp"
#include "test_settings_folder.hpp"
#include "terminal_view.hpp"
#include "tmdi_child.hpp"
#include "variable_window.hpp"
#include "window_input.hpp"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QSpinBox>
#include <QSplitter>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMdiSubWindow>
#include <QtTest>

#include <memory>

namespace {

// A file that cannot be opened is recorded as a test failure, but QVERIFY returns only from this
// helper, so the calling test still runs its next line. An existing file is emptied first, which
// lets tests that share one folder reuse a name.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

}  // namespace

// Each test gets its own main window from init() and works it through named actions, real clicks
// and keys, or the `seams` of MainShellCommands, which stand in for modal dialogs and for other
// parts of the program. What would leave the window is caught and compared afterwards: message
// boxes in answer_, desktop targets in shell_. Both must exist before the window and outlast it.
class MainShellTest : public QObject {
  Q_OBJECT

 private:
  // One folder serves the whole run, since the test object is created once in main(). Files
  // written by one test are still there for the later ones; only the settings folder is reset in
  // init().
  QTemporaryDir dir_;
  // Answers message boxes without showing them and keeps each request, so a test can check both
  // the number of boxes and their kind and text.
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;
  std::unique_ptr<ScopedShellRecorder> shell_;
  std::unique_ptr<TMainForm> form_;
  // Not owned: it is a child of form_, looked up again in every init(). Once form_ is destroyed or
  // replaced it points to a deleted object, so a test that builds its own window has to look up
  // the commands itself.
  MainShellCommands* shell_commands_ = nullptr;

  QString file(const QString& name) const { return dir_.filePath(name); }
  QStringList opened() const { return shell_->opened(); }
  // Finds the action by its object name, so these strings must match the names set in the main
  // window. An unknown name gives a null pointer, not a failure message.
  QAction* action(const char* name) const { return form_->findChild<QAction*>(name); }

  // The events are processed before returning so that activating the new window has taken effect:
  // tests go on at once to check action states or active_child.
  TMDIChild* openEditor(const QString& name, const QByteArray& text) {
    writeFile(file(name), text);
    TMDIChild* child = form_->OpenEditor(file(name));
    QCoreApplication::processEvents();
    return child;
  }
  // Help of both languages in the temporary folder.
  void writeHelp() {
    // Both languages get the same keywords, so only the folder in an opened path shows which
    // language was used.
    for (const char* lang : {"Eng", "Ger"}) {
      const QString folder = file(QStringLiteral("Help/Tarnis-Pro-%1").arg(lang));
      QDir().mkpath(folder);
      // Each line is `keyword=page`, and the page may carry a `#part`. The pages themselves are
      // not written; the recorder notes a target without needing it to exist.
      writeFile(folder + "/keywords.txt",
                "ASCII=ascii.html\nLCD Matrix=lcd.html\nPin Assignment ORSKA=orska.html\n"
                "Pinzuordnung Virna=virna.html\nwhile=loops.html#while\n");
    }
  }

 private slots:
  // Runs before every test. The settings folder is reset first because the main window reads its
  // settings while it is constructed; the box answer and the recorder come next so that nothing
  // shown or opened during construction gets past them.
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(mrOk);
    shell_ = std::make_unique<ScopedShellRecorder>();
    SetFileDialogAnswer({});
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QCoreApplication::processEvents();
    shell_commands_ = form_->findChild<MainShellCommands*>();
    QVERIFY(shell_commands_ != nullptr);
    // The help and example folders are looked up below this path, which is why tests write to
    // "Help/..." and "Examples" in the temporary folder. The trailing slash belongs to the value.
    form_->program_folder = dir_.path() + "/";
    form_->ApplyLanguage();
  }
  void cleanup() {
    // form_ can be empty here when toolsComeFromTheSettings stopped between deleting the old
    // window and creating the new one. The window goes before the recorder and the box answer, so
    // that whatever it does while closing is still caught.
    if (form_) form_->close();
    form_.reset();
    shell_.reset();
    answer_.reset();
    // The answer is global and a test's lambda may refer to its local variables, as in
    // demosAndWebPage, so it must not stay set once the test is over.
    SetFileDialogAnswer({});
  }

  // The keyword that is looked up depends on the command and, for the pin assignment, on the
  // project's chip: 4 leads to the ORSKA line, 2 to the Virna line, and 3 has no line in the
  // keyword file. Two kinds of fallback are checked: an unusable chip number counts as model 4,
  // while a keyword without a page opens keywords.html.
  void helpOpensPagesByKeyword() {
    writeHelp();
    const QString eng = file("Help/Tarnis-Pro-Eng/");
    action("HelpContents1")->trigger();
    action("ASCIITabelle1")->trigger();
    action("LCDMatrix1")->trigger();
    action("Pinzuordnung1")->trigger();  // no project: model 4
    form_->prj_state = 1;
    form_->prj_chip = 9;  // outside 1 to 4: model 4 as well
    action("Pinzuordnung1")->trigger();
    QCOMPARE(opened(), (QStringList{eng + "index.html", eng + "ascii.html", eng + "lcd.html",
                                    eng + "orska.html", eng + "orska.html"}));
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    form_->prj_chip = 2;
    action("Pinzuordnung1")->trigger();
    form_->prj_chip = 3;  // no page for it: the index
    action("Pinzuordnung1")->trigger();
    // The first five targets were compared above; mid(5) leaves the two opened after the switch to
    // German.
    QCOMPARE(opened().mid(5), (QStringList{file("Help/Tarnis-Pro-Ger/virna.html"),
                                           file("Help/Tarnis-Pro-Ger/keywords.html")}));
  }

  void contextHelpTakesTheWordAtTheCaret() {
    writeHelp();
    QVERIFY(!action("ContextHelp1")->isEnabled());
    TMDIChild* child = openEditor("loop.tc", "while (x)\n\n");
    QVERIFY(action("ContextHelp1")->isEnabled());
    // Column 2 lies inside "while", so the whole word around the caret is looked up, not just the
    // part before it. Its entry is `loops.html#while`, and the fragment has to survive into the
    // opened target.
    child->SynMem1->setCursorPosition(0, 2);
    action("ContextHelp1")->trigger();
    child->SynMem1->setCursorPosition(0, 7);  // on "x": not in the index
    action("ContextHelp1")->trigger();
    child->SynMem1->setCursorPosition(1, 0);  // no word: the contents
    action("ContextHelp1")->trigger();
    const QString eng = file("Help/Tarnis-Pro-Eng/");
    QCOMPARE(opened(),
             (QStringList{eng + "loops.html#while", eng + "keywords.html", eng + "index.html"}));
  }

  // What the desktop cannot open is told, with the target and the reason, in the interface's
  // language; what it opens says nothing.
  void desktopRefusalsAreToldInTheInterfaceLanguage() {
    writeHelp();
    shell_.reset();  // one recorder at a time: each restores the opener it found
    shell_ = std::make_unique<ScopedShellRecorder>(ShellOpenFailure::kNoProgram);
    // F1 goes to the window as a key press, so the shortcut is covered as well as the command. The
    // target is still recorded although the recorder reports a failure.
    QTest::keyClick(form_.get(), Qt::Key_F1);
    const QString page = file("Help/Tarnis-Pro-Eng/index.html");
    QCOMPARE(opened(), QStringList{page});
    QCOMPARE(answer_->requests().size(), 1);
    QCOMPARE(answer_->requests()[0].kind, int(mtError));
    QCOMPARE(answer_->requests()[0].text,
             "\"" + page + "\" cannot be opened: the desktop has no program that opens it.");
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    shell_.reset();
    // The old recorder is destroyed before this one is created. Assigning directly would construct
    // the new one first, and the old one would then put the previous opener back over it.
    shell_ = std::make_unique<ScopedShellRecorder>(ShellOpenFailure::kMissing);
    action("dxBarLargeButton2")->trigger();  // the demo folder
    QCOMPARE(answer_->requests().size(), 2);
    QCOMPARE(
        answer_->requests()[1].text,
        "\"" + DemoFolder() + "\" kann nicht geöffnet werden: die Datei oder der Ordner fehlt.");
    shell_.reset();
    shell_ = std::make_unique<ScopedShellRecorder>();
    action("HelpContents1")->trigger();
    // Still two: the last recorder reports no failure, so the third target adds no box.
    QCOMPARE(answer_->requests().size(), 2);
  }

  // The checks before the desktop is asked: a missing path, something that is neither a path
  // nor a web address; a page's "#part" is the address's fragment unless the path has a "#".
  void desktopTargetsAreCheckedFirst() {
    writeHelp();
    const QString page = file("Help/Tarnis-Pro-Eng/keywords.txt");
    QCOMPARE(CheckShellTarget(page), ShellOpenFailure::kNone);
    QCOMPARE(CheckShellTarget(page + "#while"), ShellOpenFailure::kNone);
    QCOMPARE(CheckShellTarget(file("missing.html")), ShellOpenFailure::kMissing);
    QCOMPARE(CheckShellTarget(file("missing.html#x")), ShellOpenFailure::kMissing);
    QCOMPARE(CheckShellTarget("https://example.org/x"), ShellOpenFailure::kNone);
    // Empty and blank text, a relative path, and addresses with a scheme other than a web one are
    // all turned down as kNotAllowed. That is a different answer from kMissing, which is given for
    // an absolute path that does not exist.
    for (const char* refused : {"", "  ", "relative/path", "ftp://host/x", "javascript:alert(1)"})
      QCOMPARE(CheckShellTarget(refused), ShellOpenFailure::kNotAllowed);
    const QUrl url = ShellTargetUrl(page + "#while");
    QCOMPARE(url.toLocalFile(), page);
    QCOMPARE(url.fragment(), QStringLiteral("while"));
    QDir().mkpath(file("C# work"));
    // A folder name may itself contain "#". Here the whole text has to stay the local path;
    // cutting at the "#" would leave a folder "C" that does not exist.
    QCOMPARE(ShellTargetUrl(file("C# work")).toLocalFile(), file("C# work"));
    QCOMPARE(CheckShellTarget(file("C# work")), ShellOpenFailure::kNone);
  }

  void outputListsCopyClearAndSelect() {
    int navigation_resets = 0;
    // Replaces the link to the build's error navigation with a counter. Clearing the message list
    // has to call it exactly once, because the navigation refers to lines that are then gone.
    shell_commands_->seams.reset_error_navigation = [&] { ++navigation_resets; };
    QVERIFY(!action("CopyClipboard1")->isEnabled());
    QVERIFY(!action("ClearList1")->isEnabled());
    form_->HTMListBox2->addItems({"a.tc(1,2): Warning - one", "a.tc(3,4): Syntax Error - two"});
    // The test does not call updateActions(): filling or clearing a list must by itself switch its
    // Copy and Clear commands on or off.
    QVERIFY(action("CopyClipboard1")->isEnabled());
    action("CopyClipboard1")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("a.tc(1,2): Warning - one\na.tc(3,4): Syntax Error - two"));
    action("SelectAll1")->trigger();
    QCOMPARE(form_->HTMListBox2->selectedItems().size(), 2);
    action("ClearList1")->trigger();
    QCOMPARE(form_->HTMListBox2->count(), 0);
    QCOMPARE(navigation_resets, 1);
    QVERIFY(!action("ClearList1")->isEnabled());

    QVERIFY(!action("CopyClipboard3")->isEnabled());
    // The second list has its own set of commands, ending in 3 where the message list's end in 1.
    // Copy joins the rows with line feeds and puts none after the last row.
    form_->HTMListBox1->addItems({"b.tc(7): x = 1", "c.tc(9): y"});
    action("CopyClipboard3")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("b.tc(7): x = 1\nc.tc(9): y"));
    action("ClearList3")->trigger();
    QCOMPARE(form_->HTMListBox1->count(), 0);
    QVERIFY(!action("CopyClipboard3")->isEnabled());

    form_->AdTerminal1->feed("module says hello");
    form_->AdTerminal1->selectAll();
    QVERIFY(action("CopyClipboard2")->isEnabled());
    action("CopyClipboard2")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("module says hello"));
    action("ClearList2")->trigger();
    QVERIFY(form_->AdTerminal1->toPlainText().isEmpty());
  }

  void toolsMenuRunsCompleteEntriesInTheirFolder() {
    const QString folder = file("tools");
    QDir().mkpath(folder);
    const QString script = folder + "/args.sh";
    // The script collects its output in out.tmp and renames it at the end. The test waits for
    // out.txt to exist, so it cannot read a half-written file.
    writeFile(script,
              "#!/bin/sh\npwd > out.tmp\nfor a in \"$@\"; do echo \"[$a]\" >> out.tmp; "
              "done\nmv out.tmp out.txt\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The list is read in threes: caption, program, arguments. These eight strings give "Args" and
    // "Bad"; "Half" has no third string, so it gets no menu entry and the menu holds two.
    shell_commands_->RebuildToolsMenu({"Args", script, "\"two words\" 'x;y' $HOME a\\ b", "Bad",
                                       file("missing-tool"), "", "Half", script});
    QCOMPARE(shell_commands_->ToolsListItem->actions().size(), 2);
    QCOMPARE(shell_commands_->ToolsListItem->actions()[0]->text(), QStringLiteral("Args"));
    shell_commands_->ToolsListItem->actions()[0]->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "/out.txt"), kWaitMs);
    QFile out(folder + "/out.txt");
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Quotes and the backslash group words, but no shell interprets the line: `;` stays part of
    // its argument and $HOME is not replaced. The first row is the working folder, compared in its
    // canonical form because the temporary path may contain symbolic links.
    QCOMPARE(
        QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts),
        (QStringList{QDir(folder).canonicalPath(), "[two words]", "[x;y]", "[$HOME]", "[a b]"}));
    QVERIFY(answer_->requests().isEmpty());
    // A program that does not start is reported.
    shell_commands_->ToolsListItem->actions()[1]->trigger();
    QCOMPARE(answer_->requests().size(), 1);
    QCOMPARE(answer_->requests()[0].kind, int(mtError));
    QVERIFY(answer_->requests()[0].text.contains("Bad"));
  }

  void toolsComeFromTheSettings() {
    // The list is read when the window is constructed, so the old window is removed, the settings
    // are saved and only then is a new window created.
    form_.reset();
    {
      IdeSettings settings;
      settings.load();
      // The empty string after the first program is its argument field. It has to be stored as an
      // entry of its own, or "Two" would move into the arguments of "One".
      settings.storage().WriteStrings("\\MainForm.rsMainPropSaver\\Tools",
                                      {"One", "/bin/true", "", "Two", "/bin/true", "-x"});
      QVERIFY(settings.save());
    }
    form_ = std::make_unique<TMainForm>();
    // A fresh lookup, because shell_commands_ still refers to the window deleted above.
    auto* commands = form_->findChild<MainShellCommands*>();
    QCOMPARE(commands->ToolsListItem->actions().size(), 2);
    QCOMPARE(commands->ToolsListItem->actions()[1]->text(), QStringLiteral("Two"));
  }

  void windowListBringsTheChosenWindowToTheFront() {
    TMDIChild* a = openEditor("a.tc", "int a;\n");
    TMDIChild* b = openEditor("b.tc", "int b;\n");
    QCOMPARE(form_->active_child, b);
    shell_commands_->FillWindowList();
    const QList<QAction*> entries = shell_commands_->WindowListItem->actions();
    QCOMPARE(entries.size(), 2);
    QAction* for_a = nullptr;
    for (QAction* e : entries) {
      // Exactly the active window's entry is checked. b.tc was opened last, so its entry is
      // checked and the one for a.tc is not.
      QCOMPARE(e->isChecked(), e->text().contains("b.tc"));
      if (e->text().contains("a.tc")) for_a = e;
    }
    QVERIFY(for_a != nullptr);
    for_a->trigger();
    QTRY_COMPARE(form_->active_child, a);
    // A minimized window comes back from its icon, in front of the others.
    QMdiSubWindow* icon = qobject_cast<QMdiSubWindow*>(b->parentWidget());
    QVERIFY(icon != nullptr);
    icon->showMinimized();
    // The list is filled again after the window was minimized, so the entry triggered below
    // belongs to the current state of the windows.
    shell_commands_->FillWindowList();
    for (QAction* e : shell_commands_->WindowListItem->actions())
      if (e->text().contains("b.tc")) e->trigger();
    QTRY_COMPARE(form_->active_child, b);
    QVERIFY(!icon->isMinimized());
    // In stacking order the last window is the topmost. Being active and no longer minimized is
    // not enough; it must also lie in front of a.tc.
    QCOMPARE(form_->DocumentArea->subWindowList(QMdiArea::StackingOrder).last(), icon);
  }

  // Tile Vertically puts the windows side by side in columns of the area's height, Tile
  // Horizontally stacks them in rows of its width; a minimized window stays an icon.
  void tilingMakesColumnsOrRows() {
    QList<QMdiSubWindow*> windows;
    for (const char* name : {"t1.tc", "t2.tc", "t3.tc", "t4.tc"})
      windows << qobject_cast<QMdiSubWindow*>(openEditor(name, "int x;\n")->parentWidget());
    // The fourth window is minimized and taken out of the list, which leaves three to be tiled.
    // The expected sizes are therefore thirds of the area, and the icon must not take up a share.
    windows.last()->showMinimized();
    windows.removeLast();
    const QRect area = form_->DocumentArea->viewport()->rect();
    struct Case {
      const char* action;
      bool columns;
    } cases[] = {{"WindowTileVertical1", true}, {"WindowTileHorizontal1", false}};
    for (const Case& c : cases) {
      action(c.action)->trigger();
      QList<QRect> tiles;
      for (QMdiSubWindow* w : windows) tiles << w->geometry();
      // The order in which the windows are given their places is not part of the test, so the
      // rectangles are sorted along the tiling direction before neighbours are compared.
      std::sort(tiles.begin(), tiles.end(), [&](const QRect& x, const QRect& y) {
        return c.columns ? x.left() < y.left() : x.top() < y.top();
      });
      for (int i = 0; i < tiles.size(); ++i) {
        const QRect& t = tiles[i];
        if (c.columns) {
          QCOMPARE(t.top(), area.top());
          QVERIFY2(t.height() > area.height() * 3 / 4, c.action);  // the icon row stays free
          // Dividing by three can leave a remainder, hence the tolerance of one pixel. With an
          // area 900 wide the columns are 300 wide and start at 0, 300 and 600.
          QVERIFY(qAbs(t.width() - area.width() / 3) <= 1);
          // QRect::right() is the last column inside the rectangle, so the next tile starts one
          // further on: a tile from 0 with width 300 has right() 299, and its neighbour's left()
          // is 300. No gap and no overlap is allowed. bottom() works the same way for the rows.
          if (i > 0) QCOMPARE(t.left(), tiles[i - 1].right() + 1);
        } else {
          QCOMPARE(t.left(), area.left());
          QCOMPARE(t.width(), area.width());
          QVERIFY(t.height() < area.height() / 3 + 1);
          if (i > 0) QCOMPARE(t.top(), tiles[i - 1].bottom() + 1);
        }
      }
      QVERIFY(windows.isEmpty() || !windows.first()->isMinimized());
      // subWindowList() without an argument gives the order of creation, so the last entry is
      // t4.tc, the window minimized at the start.
      QVERIFY(
          qobject_cast<QMdiSubWindow*>(form_->DocumentArea->subWindowList().last())->isMinimized());
    }
  }

  void statusBarClicks() {
    TMDIChild* child = openEditor("s.tc", "one\ntwo\nthree\nfour\n");
    auto* editor = child->SynMem1;
    QVERIFY(!editor->overwriteMode());
    QTest::mouseClick(form_->StatusPanels[1], Qt::LeftButton);
    QVERIFY(editor->overwriteMode());
    QTest::mouseClick(form_->StatusPanels[1], Qt::LeftButton);
    QVERIFY(!editor->overwriteMode());
    // The click opens a modal dialog, which would block the test; the seam receives it instead of
    // exec(). A dialog of another type is rejected, so the caret would not reach the expected
    // line.
    shell_commands_->seams.exec_dialog = [](QDialog& dialog) {
      auto* input = qobject_cast<QInputDialog*>(&dialog);
      if (input == nullptr) return int(QDialog::Rejected);
      input->setIntValue(3);
      return int(QDialog::Accepted);
    };
    QTest::mouseClick(form_->StatusPanels[0], Qt::LeftButton);
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
  }

  // The example project copied into the temporary folder.
  QString exampleProject() {
    // QFile::copy does not overwrite, and an earlier test may have left its copies in the shared
    // folder, so they are removed first. An empty result means that a copy failed. Although it
    // stands among the slots, Qt Test does not run this as a test because it returns a value.
    for (const char* name : {"hello.tprj", "hello.tc", "hello.tbas"}) {
      QFile::remove(file(name));
      if (!QFile::copy(QStringLiteral(TARN_EXAMPLES_DIR "/") + name, file(name))) return {};
    }
    return file("hello.tprj");
  }

  void demosAndWebPage() {
    const QString project = exampleProject();
    QVERIFY(!project.isEmpty());
    QList<FileDialogRequest> asked;
    SetFileDialogAnswer([&](const FileDialogRequest& request) {
      asked << request;
      return QStringList{project};
    });
    action("OpenDemo1")->trigger();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("open Project"));
    // No "Examples" folder lies in the program folder at this point, so DemoFolder() is expected
    // whether or not it exists on the machine.
    QCOMPARE(asked[0].folder, DemoFolder());
    QCOMPARE(asked[0].default_ext, QStringLiteral("prj"));
    QCOMPARE(asked[0].options, 0u);
    QCOMPARE(form_->prj_name, QStringLiteral("hello"));
    QCOMPARE(form_->dxBarMRUListItem2.items().value(0), project);
    action("dxBarLargeButton2")->trigger();
    action("dxBarButton46")->trigger();
    QCOMPARE(opened(), (QStringList{DemoFolder(), ProductWebPage()}));
  }

  // Without the demo folder, the example projects shipped in the program folder are offered.
  void demosFallBackToTheShippedExamples() {
    if (QFileInfo(DemoFolder()).isDir()) QSKIP("the demo folder exists here");
    const QString examples = file("Examples");
    QVERIFY(QDir().mkpath(examples));
    QList<FileDialogRequest> asked;
    SetFileDialogAnswer([&](const FileDialogRequest& request) {
      asked << request;
      return QStringList{};
    });
    action("OpenDemo1")->trigger();
    action("dxBarLargeButton2")->trigger();
    // The folder is removed before the comparisons, because a failing QCOMPARE leaves the test at
    // once and the folder would then change what later tests are offered.
    QDir(examples).removeRecursively();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].folder, examples);
    QCOMPARE(opened(), QStringList{examples});
  }

  // Tools > Open File Path, chosen with the mouse: the project's own node (selected after
  // opening) opens the project's folder, a file node its file's folder; without a selection
  // nothing happens.
  void openPathOpensTheSelectedNodesFolder() {
    const QString project = exampleProject();
    QVERIFY(!project.isEmpty());
    form_->LoadProject(project);
    QCOMPARE(form_->prj_files.size(), 2);
    QAction* open_path = action("OpenPath1");
    QMenu* menu = menuOf(*form_, open_path);
    QVERIFY(menu != nullptr);
    tarn::project::ProjectTree* tree = form_->project_menu->tree();
    // Loading a project selects its root node, so the command has a target before the user has
    // clicked anything in the tree.
    QCOMPARE(tree->selectedIndex(), tarn::project::kRootNode);
    clickMenuItem(*form_, menu, open_path);
    QCOMPARE(opened(), QStringList{dir_.path()});

    QDir().mkpath(file("lib"));
    // The second file is moved to a folder of its own; otherwise all nodes would lead to the same
    // path and the test could not tell them apart. Only the folder is created, since the file
    // itself is not opened.
    form_->prj_files[1] = file("lib/hello.tbas");
    tree->refresh();
    QTreeWidget* view = form_->ProjTreeView;
    const auto clickNode = [view](QTreeWidgetItem* item) {
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
    };
    QTreeWidgetItem* root = view->topLevelItem(0);
    clickNode(root->child(1));
    clickMenuItem(*form_, menu, open_path);
    clickNode(root->child(0));
    clickMenuItem(*form_, menu, open_path);
    clickNode(root);
    clickMenuItem(*form_, menu, open_path);
    view->setCurrentItem(nullptr);  // no node selected
    clickMenuItem(*form_, menu, open_path);
    // Four targets for five uses of the menu: the one after loading, then lib for the second file,
    // the project folder for the first file and again for the root. The last use, without a
    // selection, adds nothing.
    QCOMPARE(opened(), (QStringList{dir_.path(), file("lib"), dir_.path(), dir_.path()}));
    QVERIFY(answer_->requests().isEmpty());
  }

  void makeExceptionIsShownAndTheProgramGoesOn() {
    // The action is triggered from the event loop while QTRY_COMPARE waits, not by a direct call
    // in this test, so the exception does not pass through the test function.
    QTimer::singleShot(0, action("Test1"), &QAction::trigger);
    QTRY_COMPARE(answer_->requests().size(), 1);
    QCOMPARE(answer_->requests()[0].kind, int(mtError));
    QCOMPARE(answer_->requests()[0].text, QStringLiteral("Make Exception"));
    QVERIFY(form_->isVisible());
  }

  void outputPanelRows() {
    form_->BottomPages->setCurrentWidget(form_->AdTerminal1);
    QCoreApplication::processEvents();
    for (auto [height, rows] : {std::pair{40, 0}, {46, 0}, {59, 2}, {85, 4}}) {
      // The event is built before the resize because its second argument is the size the terminal
      // had until then.
      QResizeEvent event(QSize(300, height), form_->AdTerminal1->size());
      form_->AdTerminal1->resize(300, height);
      QCoreApplication::sendEvent(form_->AdTerminal1, &event);
      QCOMPARE(shell_commands_->terminalRows(), rows);
      // The command object may report 0 rows for a panel that is too low, but the terminal's
      // screen keeps at least one row.
      QCOMPARE(form_->AdTerminal1->screen().rows(), std::max(rows, 1));
    }
  }

  void insertCharPutsTheChosenCharacterAtTheCaret() {
    QVERIFY(!action("SelChar1")->isEnabled());
    TMDIChild* child = openEditor("c.tc", "ab\n");
    QVERIFY(action("SelChar1")->isEnabled());
    child->SynMem1->setCursorPosition(0, 1);
    shell_commands_->seams.exec_dialog = [](QDialog& dialog) {
      auto* popup = qobject_cast<CharSelectPopup*>(&dialog);
      // choose() refuses a character that it cannot offer; the dialog then counts as cancelled and
      // the text stays unchanged.
      if (popup == nullptr || !popup->choose(QChar(0xE4))) return int(QDialog::Rejected);
      return popup->result();
    };
    action("SelChar1")->trigger();
    QCOMPARE(child->SynMem1->text(), QStringLiteral("aäb\n"));
    const long caret = child->SynMem1->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    // Scintilla positions count bytes, and "ä" takes two of them in UTF-8. positionToOffset()
    // turns the position into characters: "a" and "ä" make 2.
    QCOMPARE(child->positionToOffset(int(caret)), 2);  // behind the new character
  }

  void desktopResetRestoresSizesAndForgetsTheLayout() {
    const QString saver = QStringLiteral("\\MainForm.rsMainPropSaver\\");
    // The stored layout, the window, the splitter and the columns are first given values that
    // differ from the reset ones, so the comparisons below pass only if the reset really changes
    // them.
    form_->rsMainStorage.writeBinary(saver + "Bar_Layout", "layout");
    form_->resize(500, 400);
    auto* split = qobject_cast<QSplitter*>(form_->ProjTreeView->parentWidget());
    QVERIFY(split != nullptr);
    split->setSizes({40, 300});
    auto* variables = form_->findChild<tarn::debug::VariableWindow*>();
    QVERIFY(variables != nullptr);
    variables->setColumnWidth(0, 40);
    variables->setColumnWidth(1, 40);
    action("ActDesktopReset")->trigger();
    QCOMPARE(form_->size(), QSize(903, 789));
    QVERIFY(form_->rsMainStorage.readBinary(saver + "Bar_Layout").isEmpty());
    QCOMPARE(variables->columnWidth(0), 250);
    QCOMPARE(variables->columnWidth(1), 150);
    // The panels have their reset sizes, and the saver kept those.
    QCOMPARE(form_->ProjTreeView->height(), 250);
    QCOMPARE(form_->rsMainStorage.readInteger(saver + "ProjTreeView.Height", 0), 250);
    QCOMPARE(form_->rsMainStorage.readInteger(saver + "Panel1.Height", 0), 190);
    QCOMPARE(form_->rsMainStorage.readInteger(saver + "Panel3.Width", 0), 261);
  }

  void documentLayoutFollowsTheTabOptions() {
    // The cascade command stands for the window arrangement commands, which are offered only while
    // documents are separate sub-windows and are hidden with tabs.
    auto layout_visible = [this] { return action("WindowCascade1")->isVisible(); };
    IdeOptions o = form_->options();
    o.editor_tabs = false;
    form_->setOptions(o);
    form_->ApplyDocumentLayout();
    QCOMPARE(form_->DocumentArea->viewMode(), QMdiArea::SubWindowView);
    QVERIFY(layout_visible());
    // With multiline_tabs on, the tab bar shortens names and has no scroll buttons; with it off,
    // names stay whole and the bar scrolls. The true case runs first, so the second pass also
    // proves that its settings are undone.
    for (bool all_in_sight : {true, false}) {
      o.editor_tabs = true;
      o.multiline_tabs = all_in_sight;
      form_->setOptions(o);
      form_->ApplyDocumentLayout();
      QCOMPARE(form_->DocumentArea->viewMode(), QMdiArea::TabbedView);
      QVERIFY(!layout_visible());
      auto* bar = form_->DocumentArea->findChild<QTabBar*>();
      QVERIFY(bar != nullptr);
      // Every tab in sight (shortened names) or tabs that scroll.
      QCOMPARE(bar->usesScrollButtons(), !all_in_sight);
      QCOMPARE(bar->elideMode() != Qt::ElideNone, all_in_sight);
    }
  }

  void printerSetupAndTerminal() {
    QString shown;
    // The dialog is only identified by its class name and then rejected, so no printer is needed.
    shell_commands_->seams.exec_dialog = [&](QDialog& dialog) {
      shown = dialog.metaObject()->className();
      return int(QDialog::Rejected);
    };
    action("PrintSetup1")->trigger();
    QCOMPARE(shown, QStringLiteral("QPageSetupDialog"));
    // Without a terminal window behind it, the command is off.
    shell_commands_->seams.show_terminal = {};
    // Replacing a seam does not notify the commands; updateActions() has to run before the enabled
    // state reflects it.
    shell_commands_->updateActions();
    QVERIFY(!action("ActTerminal")->isEnabled());
    int terminals = 0;
    shell_commands_->seams.show_terminal = [&] { ++terminals; };
    shell_commands_->updateActions();
    QVERIFY(action("ActTerminal")->isEnabled());
    action("ActTerminal")->trigger();
    QCOMPARE(terminals, 1);
  }

  // The same function is completed in a file of each language. The symbols are identical in both
  // rows, so the different hints come from the file's extension alone.
  void completingAFunctionStepsIntoItsParenthesesAndHints_data() {
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("hint");
    QTest::newRow("TarnC") << "f.tc"
                           << "int count[], byte data[10]";
    QTest::newRow("TarnBasic") << "f.tbas"
                               << "ByRef count As Integer, data(10) As Byte";
  }
  void completingAFunctionStepsIntoItsParenthesesAndHints() {
    QFETCH(QString, file_name);
    QFETCH(QString, hint);
    TMDIChild* child = openEditor(file_name, "x = Fil\n");
    auto* editor = child->SynMem1;
    // Column 7 is directly behind "Fil", the beginning that the completion list has to match.
    editor->setCursorPosition(0, 7);
    shell_commands_->seams.completion_functions = [] {
      return QList<tarn::editor::CompletionWord>{{"Fill( )", 3}, {"Free( )", 3}};
    };
    // Stands in for the symbols of a build. Only "Fill" is known; for other names the hint finds
    // no scope.
    shell_commands_->seams.find_scope = [](const QString& name) -> std::optional<TSymScope> {
      if (name != "Fill") return std::nullopt;
      TSymScope scope;
      scope.name = "Fill";
      TSymVar count, data, local;
      count.name = "count", count.type = 33, count.flags = 0x400 | 0x20;
      data.name = "data", data.type = 34, data.flags = 0x400 | 0x8, data.dims = {10};
      // The third variable is added without flags and must not appear in the hint: a scope holds
      // local variables as well as parameters.
      local.name = "i", local.type = 33;
      scope.vars = {count, data, local};
      return scope;
    };
    action("AutoComplete1")->trigger();
    QVERIFY(editor->isListActive());
    // The list opens at the word begun before the caret.
    QByteArray current(64, '\0');
    editor->SendScintilla(QsciScintilla::SCI_AUTOCGETCURRENTTEXT, 0UL, current.data());
    QCOMPARE(QByteArray(current.constData()), QByteArray("Fill( )"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(editor->text(0), QStringLiteral("x = Fill( )\n"));
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    // "x = " takes columns 0 to 3, "Fill" 4 to 7 and "(" column 8. Index 9 is thus right behind
    // the opening parenthesis, where the first argument is typed.
    QCOMPARE(index, 9);  // between the parentheses
    QCOMPARE(shell_commands_->lastParameterHint(), hint);
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_CALLTIPACTIVE));
  }

  void parameterHintWithoutParametersAndForOtherFiles() {
    // Every name gets a scope that holds just a local variable. This is a known function without
    // parameters, which is told in words, unlike a file for which no hint is given.
    shell_commands_->seams.find_scope = [](const QString&) -> std::optional<TSymScope> {
      TSymScope scope;
      TSymVar local;
      local.name = "i", local.type = 33;
      scope.vars = {local};
      return scope;
    };
    TMDIChild* child = openEditor("g.tc", "Go( )\n");
    child->SynMem1->setCursorPosition(0, 3);
    action("ParamCompletion1")->trigger();
    QCOMPARE(shell_commands_->lastParameterHint(), QStringLiteral("*no Parameter*"));
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    // The text follows the language active when the hint is requested, so the same call now gives
    // the German words.
    action("ParamCompletion1")->trigger();
    QCOMPARE(shell_commands_->lastParameterHint(), QStringLiteral("*keine Parameter*"));
    TMDIChild* text = openEditor("g.txt", "Go( )\n");
    text->SynMem1->setCursorPosition(0, 3);
    action("ParamCompletion1")->trigger();
    // The symbol lookup would still return a scope here; the hint stays empty because of the .txt
    // file, and the previous hint must not remain.
    QVERIFY(shell_commands_->lastParameterHint().isEmpty());
  }

  void editorOptionsApplyToTheEditorsAndAreKept() {
    QVERIFY(!action("ecCustomizeEditorOptionsAction1")->isEnabled());
    TMDIChild* first = openEditor("e1.tc", "int a;\n");
    TMDIChild* second = openEditor("e2.tc", "int b;\n");
    QVERIFY(action("ecCustomizeEditorOptionsAction1")->isEnabled());
    // The dialog's widgets are changed as a user would do it, then accepted. Both open editors
    // must take the values, not only the active one.
    shell_commands_->seams.exec_dialog = [](QDialog& dialog) {
      auto* options = qobject_cast<EditorOptionsDialog*>(&dialog);
      if (options == nullptr) return int(QDialog::Rejected);
      options->tab_width->setValue(7);
      options->line_numbers->setChecked(true);
      return int(QDialog::Accepted);
    };
    action("ecCustomizeEditorOptionsAction1")->trigger();
    for (TMDIChild* child : {first, second}) {
      QCOMPARE(child->SynMem1->tabWidth(), 7);
      QVERIFY(child->editorSettings().line_numbers);
    }
    // A window opened later loads the kept values.
    TMDIChild* later = openEditor("e3.tc", "int c;\n");
    QCOMPARE(later->SynMem1->tabWidth(), 7);
    QVERIFY(later->editorSettings().line_numbers);
    // Cancel changes nothing.
    shell_commands_->seams.exec_dialog = [](QDialog& dialog) {
      if (auto* options = qobject_cast<EditorOptionsDialog*>(&dialog))
        options->tab_width->setValue(3);
      return int(QDialog::Rejected);
    };
    action("ecCustomizeEditorOptionsAction1")->trigger();
    QCOMPARE(later->SynMem1->tabWidth(), 7);
  }

  void editorOptionsEditTheHighlightingFormats() {
    using tarn::syntax::Language;
    using tarn::syntax::TarnLexer;
    auto lexer_of = [](TMDIChild* child) {
      return qobject_cast<TarnLexer*>(child->SynMem1->lexer());
    };
    TMDIChild* basic = openEditor("h.tbas", "' note\n");
    TMDIChild* c = openEditor("h.tc", "// note\nint a;\n");
    QVERIFY(lexer_of(basic) && lexer_of(c));
    // Remembered before the dialog, to prove later that changing the TarnC comment format leaves
    // the same format of the other language alone.
    const QColor basic_comment = lexer_of(basic)->format(tarn::syntax::kFmtComment).color;
    int shown_language = -1;
    shell_commands_->seams.exec_dialog = [&](QDialog& dialog) {
      auto* options = qobject_cast<EditorOptionsDialog*>(&dialog);
      if (options == nullptr) return int(QDialog::Rejected);
      LexerFormatPage* page = options->formats;
      shown_language = page->language_list->currentIndex();  // the active editor's language
      // The page edits one format at a time: select() chooses the language and format, and the
      // setters after it apply to that choice. Calling them in another order would change a
      // different format.
      page->select(Language::TarnC, tarn::syntax::kFmtComment);
      page->setColor(Qt::red);
      page->italic->setChecked(false);
      page->select(Language::TarnC, tarn::syntax::kFmtReservedWord);
      page->setBackground(QColor(255, 255, 0));
      return int(QDialog::Accepted);
    };
    action("ecCustomizeEditorOptionsAction1")->trigger();
    // h.tc was opened last and is the active editor, so the page has to start on its language,
    // which is entry 1 of the list.
    QCOMPARE(shown_language, 1);
    TarnLexer* lexer = lexer_of(c);
    QCOMPARE(lexer->color(tarn::syntax::kFmtComment), QColor(Qt::red));
    QVERIFY(!lexer->font(tarn::syntax::kFmtComment).italic());
    // Only colour and italic were edited, so the bold attribute of the format has to come through
    // unchanged.
    QVERIFY(lexer->font(tarn::syntax::kFmtComment).bold());  // unchanged
    QCOMPARE(lexer->paper(tarn::syntax::kFmtReservedWord), QColor(255, 255, 0));
    // The other language keeps its formats.
    QCOMPARE(lexer_of(basic)->color(tarn::syntax::kFmtComment), basic_comment);
    // Kept by the main window's saver, and a window opened later takes them.
    QVERIFY(form_->rsMainStorage
                .readString("\\MainForm.rsMainPropSaver\\SyntAnal7.Formats.Font.Color", {})
                .contains("clRed"));
    TMDIChild* later = openEditor("later.tc", "// x\n");
    QCOMPARE(lexer_of(later)->color(tarn::syntax::kFmtComment), QColor(Qt::red));
    // Cancel changes nothing.
    shell_commands_->seams.exec_dialog = [](QDialog& dialog) {
      if (auto* options = qobject_cast<EditorOptionsDialog*>(&dialog)) {
        options->formats->select(Language::TarnC, tarn::syntax::kFmtComment);
        options->formats->setColor(Qt::green);
      }
      return int(QDialog::Rejected);
    };
    action("ecCustomizeEditorOptionsAction1")->trigger();
    // setColor() was called on the page before the rejection, so red here shows that edits stay in
    // the dialog until it is accepted.
    QCOMPARE(lexer_of(later)->color(tarn::syntax::kFmtComment), QColor(Qt::red));
  }

  void captionsInBothLanguages() {
    QCOMPARE(action("OpenPath1")->text(), QStringLiteral("Open File Path"));
    QCOMPARE(action("ClearList1")->text(), QStringLiteral("Clear"));
    // The open window has to change its captions by itself when the language changes; the test
    // does not call ApplyLanguage() again.
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    QCOMPARE(action("OpenPath1")->text(), QStringLiteral("Öffne Datei Pfad"));
    QCOMPARE(action("SelChar1")->text(), QStringLiteral("Zeichen einfügen"));
    QCOMPARE(shell_commands_->ToolsListItem->title(), QStringLiteral("Externe Werkzeuge"));
  }
};

// Written out instead of QTEST_MAIN, which would create a plain QApplication: the tests are to run
// under the program's own application class. The application object must exist before any test
// creates a window.
int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  MainShellTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_shell_test.moc"
