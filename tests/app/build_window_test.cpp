// The build from the main window with the real tools: F9, the message list, F11 and
// Shift+F11, a double click on a message line and the marked line. Runs offscreen; message
// boxes are answered.
#include "../build/golden_project.hpp"
#include "../build/process_watch.hpp"
#include "../build/real_tools.hpp"
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "build_controller.hpp"
#include "build_texts.hpp"
#include "editor_control.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "tmdi_child.hpp"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QListWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>
#include <new>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A stand-in tool: a shell script.
QString writeScript(const QString& path, const QByteArray& body) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
  f.write("#!/bin/sh\n" + body);
  f.close();
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

// Lifts this process's file size limit again (a stand-in tool lowers it to make a write fail)
// and ignores the signal that exceeding it raises meanwhile.
class FileSizeLimitGuard {
 public:
  FileSizeLimitGuard() { previous_ = std::signal(SIGXFSZ, SIG_IGN); }
  ~FileSizeLimitGuard() {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, previous_);
  }

 private:
  void (*previous_)(int) = SIG_DFL;
};

}  // namespace

class BuildWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;
  int next_answer_ = mrYes;

  QString file(const QString& name) const { return dir_.filePath("prj/" + name); }
  QString text(const char* key, const QStringList& args = {}) const {
    return tarn::build::BuildText(key, LangDispatcher::instance().activeLanguage(), args);
  }

  // A main window with a KALDO project of a TarnC file that includes a header, a TarnBasic
  // file and an assembler file; each of the three sources holds one error. With own_tools
  // false, the window looks the tools up itself.
  std::unique_ptr<TMainForm> start(bool own_tools = true) {
    auto form = std::make_unique<TMainForm>(MainFormStart{});
    form->show();
    QCoreApplication::processEvents();
    form->prj_state = 1;
    form->prj_chip = 1;
    form->prj_folder = dir_.filePath("prj");
    form->prj_name = "demo";
    form->prj_files = {file("main.tc"), file("util.tbas"), file("code.asm")};
    form->program_folder = dir_.filePath("prog");
    if (own_tools) form->build_controller->setTools(tarn::build::RealTools());
    form->build_controller->updateActions();
    return form;
  }
  // Sources without errors whose TarnC part calls the assembler file's routine.
  void writeLinkedProject() {
    writeFile(file("sub/inc.h"), "int h;\n");
    writeFile(file("main.tc"),
              "#include \"sub/inc.h\"\nvoid f $asm(\"USE_F\") (void);\n"
              "void main(void) {\n  f();\n  h = 2;\n}\n");
    writeFile(file("util.tbas"), "' nothing\n");
    writeFile(file("code.asm"), ".ifdef USE_F\nf:\n  ret\n.endif\n");
  }
  QListWidget& list(TMainForm& form) { return *form.HTMListBox2; }
  QStringList listLines(TMainForm& form) {
    QStringList lines;
    for (int i = 0; i < list(form).count(); ++i) lines << list(form).item(i)->text();
    return lines;
  }
  // Where the caret is, as "<file name>:<line>:<index>" (from 1 and from 0).
  QString caretAt(TMainForm& form) {
    int line = 0, index = 0;
    form.active_child->SynMem1->getCursorPosition(&line, &index);
    return QString("%1:%2:%3")
        .arg(QFileInfo(form.active_child->path).fileName())
        .arg(line + 1)
        .arg(index);
  }
  // The line of the editor that holds the caret, as "<file name>:<line from 1>".
  QString caret(TMainForm& form) {
    TMDIChild* child = form.active_child;
    if (!child) return QString();
    int line = 0, index = 0;
    child->SynMem1->getCursorPosition(&line, &index);
    return QString("%1:%2").arg(QFileInfo(child->path).fileName()).arg(line + 1);
  }

 private slots:
  void initTestCase() {
    if (!tarn::build::HaveRealTools(tarn::build::RealTools())) QSKIP("gpp or avra missing");
    QVERIFY(dir_.isValid());
    QDir root(dir_.path());
    QVERIFY(root.mkpath("prog/Interpreter") && root.mkpath("prj/sub"));
  }
  void init() {
    // Every test starts from fresh settings: a closed window writes its own.
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    next_answer_ = mrYes;
    writeFile(dir_.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(4096, '\x5a'));
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(
        [this](const MessageBoxRequest&) { return next_answer_; });
    writeFile(file("sub/inc.h"), "// header\nint h;\nint bad = ;\n");
    writeFile(file("main.tc"),
              "#include \"sub/inc.h\"\n"
              "void main(void) {\n"
              "  h = 1;\n"
              "  h = = 2;\n"
              "}\n");
    writeFile(file("util.tbas"),
              "' it's fine\n"
              "Sub helper(v As Integer) As Integer\n"
              "    v = = v\n"
              "    Return v\n"
              "End Sub\n");
    writeFile(file("code.asm"), "nop\n");
  }
  void cleanup() { answer_.reset(); }

  void compileListsMessagesAndOpensTheFirst() {
    auto form = start();
    QVERIFY(form->build_controller->Compile1->isEnabled());
    form->BottomPages->setCurrentIndex(2);
    QTest::keyClick(form.get(), Qt::Key_F9);
    QCOMPARE(list(*form).item(0)->text(), text("IDS_90", {"demo"}));
    QCOMPARE(form->BottomPages->currentWidget(), form->HTMListBox2);
    // The first located line is open with its line marked as error location.
    QCOMPARE(caret(*form), QString("inc.h:3"));
    QCOMPARE(form->mark_line, 2);
    QCOMPARE(form->mark_kind, 1);
    QCOMPARE(form->mark_child, form->active_child);
    QVERIFY(form->not_transferred);
    QVERIFY(!QFile::exists(file("demo.inc")));
    QVERIFY(!QFile::exists(file("demo.tmp")));

    // F11 walks forward through the located lines, Shift+F11 back.
    QVERIFY(form->build_controller->NextError1->isEnabled());
    QVERIFY(!form->build_controller->PrevError1->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_F11);
    QCOMPARE(caret(*form), QString("main.tc:4"));
    QVERIFY(form->build_controller->PrevError1->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_F11);
    QCOMPARE(caret(*form), QString("util.tbas:3"));
    QVERIFY(!form->build_controller->NextError1->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_F11, Qt::ShiftModifier);
    QCOMPARE(caret(*form), QString("main.tc:4"));
    QCOMPARE(form->mark_line, 3);
    form->close();
  }

  void doubleClickOpensTheLinesFile() {
    auto form = start();
    form->build_controller->Compile1Execute();
    QListWidget& l = list(*form);
    int tbas = -1;
    for (int i = 0; i < l.count(); ++i)
      if (l.item(i)->text().contains("util.tbas(")) tbas = i;
    QVERIFY(tbas > 0);
    l.setCurrentRow(tbas);
    l.scrollToItem(l.item(tbas), QAbstractItemView::PositionAtTop);
    const QRect rect = l.visualItemRect(l.item(tbas));
    // An item view takes a double click as the second press of a click pair.
    QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(l.viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(caret(*form), QString("util.tbas:3"));
    QCOMPARE(form->mark_line, 2);
    // The title line names no location: a double click does nothing.
    l.setCurrentRow(0);
    form->build_controller->HTMListBox2DblClick();
    QCOMPARE(caret(*form), QString("util.tbas:3"));
    form->close();
  }

  void assemblerErrorOpensTheAssemblerFile() {
    writeFile(file("sub/inc.h"), "int h;\n");
    writeFile(file("main.tc"),
              "#include \"sub/inc.h\"\nvoid f $asm(\"USE_F\") (void);\n"
              "void main(void) {\n  f();\n}\n");
    writeFile(file("util.tbas"), "' nothing\n");
    writeFile(file("code.asm"), "f:\n  bogus r1\n  ret\n");
    auto form = start();
    form->build_controller->Compile1Execute();
    QCOMPARE(caret(*form), QString("code.asm:2"));
    QVERIFY(!QFile::exists(file("demo.bc")));
    form->close();
  }

  void noSourcesAndMissingFilesAreBoxes() {
    writeFile(file("demo.bc"), "an earlier build's byte code");
    auto form = start();
    form->prj_files = {file("readme.txt")};
    form->build_controller->Compile1Execute();
    QCOMPARE(answer_->requests().size(), 1);
    QCOMPARE(answer_->requests()[0].text, text("IDS_56"));
    QVERIFY(!QFile::exists(file("demo.bc")));
    form->build_controller->ShowSourceLine(file("gone.tc"), 1, 1);
    QCOMPARE(answer_->requests().size(), 2);
    QCOMPARE(answer_->requests()[1].text, text("IDS_148", {file("gone.tc")}));
    form->close();
  }

  // A build that ends before the compiler runs: the list no longer shows the previous build's
  // lines but this build's title and the reason, which the box says as well. The previous
  // build ended in "compilation aborted" and wrote no symbol file.
  void failureBeforeTheCompilerIsListed_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("library missing") << "library";
    QTest::newRow("interpreter image missing") << "interpreter";
    QTest::newRow("source missing") << "source";
    QTest::newRow("no sources") << "none";
  }
  void failureBeforeTheCompilerIsListed() {
    QFETCH(QString, fault);
    QFile::remove(file("demo.tcsym"));
    auto form = start();
    QTest::keyClick(form.get(), Qt::Key_F9);
    QVERIFY(listLines(*form).size() > 2);
    QVERIFY(listLines(*form).contains("3 Errors - compilation aborted."));
    QVERIFY(!listLines(*form).join('\n').contains("Writing Symbols"));
    QVERIFY(!QFile::exists(file("demo.tcsym")));

    const QString interpreter = dir_.filePath("prog/Interpreter/interp_kaldo.bin");
    QString reason;
    if (fault == "library") {
      form->build_controller->setLibrarySource([] { return QStringList{"IntFunc_Lib.tc"}; });
      reason = text("BUILD_LIBRARY_MISSING", {dir_.filePath("prog/Libraries/IntFunc_Lib.tc")});
      QVERIFY(reason.endsWith("Project > Options > Configure Libraries"));
    } else if (fault == "interpreter") {
      QVERIFY(QFile::remove(interpreter));
      reason = text("IDS_66", {interpreter});
    } else if (fault == "source") {
      form->prj_files = {file("main.tc"), file("gone.tc")};
      reason = text("BUILD_SOURCE_MISSING", {file("gone.tc")});
    } else {
      form->prj_files = {file("readme.txt")};
      reason = text("IDS_56");
    }
    const int boxes = int(answer_->requests().size());
    QTest::keyClick(form.get(), Qt::Key_F9);
    QCOMPARE(listLines(*form), QStringList({text("IDS_90", {"demo"}), reason}));
    QCOMPARE(form->BottomPages->currentWidget(), form->HTMListBox2);
    QCOMPARE(answer_->requests().size(), boxes + 1);
    QCOMPARE(answer_->requests().last().text, reason);
    QVERIFY(!form->build_controller->NextError1->isEnabled());
    form->close();
  }

  void unsavedFilesAreAskedFor() {
    auto form = start();
    TMDIChild* child = form->OpenEditor(file("main.tc"));
    QVERIFY(child);
    child->SynMem1->setText("void main(void) {\n}\n");
    QVERIFY(child->modified);
    next_answer_ = mrNo;
    form->build_controller->Compile1Execute();
    QCOMPARE(answer_->requests().size(), 1);
    QCOMPARE(answer_->requests()[0].text, text("IDS_57"));
    QVERIFY(child->modified);  // No: the files on disk are compiled
    next_answer_ = mrYes;
    form->build_controller->Compile1Execute();
    QVERIFY(!child->modified);
    next_answer_ = mrNo;  // the editor's own close question
    form->close();
  }

  // F9 saves every modified file of the project; the status bar goes on showing the caret of
  // the active editor, not that of a file saved in the background.
  void statusBarKeepsTheActiveEditorsCaretThroughF9() {
    auto form = start();
    writeLinkedProject();
    form->rsMainStorage.writeInteger("\\OptIDEForm.rsPropSaver1\\RadioChgFiles.ItemIndex", 1);
    TMDIChild* util = form->OpenEditor(file("util.tbas"));
    QVERIFY(util);
    QTest::keyClicks(util->SynMem1, "' x");
    TMDIChild* code = form->OpenEditor(file("code.asm"));
    QVERIFY(code);
    QTest::keyClicks(code->SynMem1, "; y");
    QTest::keyClick(code->SynMem1, Qt::Key_Return);  // a comment line of its own
    TMDIChild* active = form->OpenEditor(file("main.tc"));
    QVERIFY(active);
    // The user clicks into main.tc (the focus makes it the active window) and goes to line 4.
    QTest::mouseClick(active->SynMem1->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    QTRY_COMPARE_WITH_TIMEOUT(form->active_child, active, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(active->SynMem1->hasFocus(), 10000);
    QTest::keyClick(active->SynMem1, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) QTest::keyClick(active->SynMem1, Qt::Key_Down);
    QTest::keyClick(active->SynMem1, Qt::Key_End);
    QVERIFY(util->modified && code->modified && !active->modified);
    // The editor tells its caret once it has updated its view.
    const QString shown = QStringLiteral("4:6");
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusPanels[0]->text(), shown, 10000);
    QTest::keyClick(active->SynMem1, Qt::Key_F9);
    QVERIFY(!util->modified && !code->modified);
    QCOMPARE(list(*form).item(list(*form).count() - 1)->text(), text("IDS_86"));  // built
    QCOMPARE(form->StatusPanels[0]->text(), shown);
    QCOMPARE(form->active_child->path, active->path);
    form->close();
  }

  void correctionBeforeCompileFixesKeywordsOutsideCommentsAndStrings() {
    auto form = start();
    form->rsMainStorage.storage().WriteBoolean("\\OptIDEForm.rsPropSaver1\\LMDCheckBox11.Checked",
                                               true);
    form->rsMainStorage.writeInteger("\\OptIDEForm.rsPropSaver1\\RadioChgFiles.ItemIndex", 2);
    writeFile(file("main.tc"), "VOID main(VOID) {\n  // VOID stays\n  print(\"VOID\");\n}\n");
    TMDIChild* child = form->OpenEditor(file("main.tc"));
    QVERIFY(child);
    form->build_controller->Compile1Execute();
    QCOMPARE(child->SynMem1->text(),
             QString("void main(void) {\n  // VOID stays\n  print(\"VOID\");\n}\n"));
    QVERIFY(child->modified);  // never saved (rule 2): the build read the file on disk
    QVERIFY(answer_->requests().isEmpty() || answer_->requests()[0].text != text("IDS_57"));
    next_answer_ = mrNo;
    form->close();
  }

  // The golden project (tests/build/golden) built from the main window: the same byte code as
  // the driver builds, the scratch files gone and the outputs the user keeps still there.
  void mixedProjectBuildsTheGoldenByteCode() {
    QTemporaryDir root;
    const QStringList files = tarn::build::golden::SetUpProject(TARN_GOLDEN_DIR, root.path());
    QVERIFY(!files.isEmpty());
    auto form = start();
    form->prj_chip = tarn::build::golden::kChip;
    form->prj_options = tarn::build::golden::kOptions;
    form->prj_folder = root.filePath("prj");
    form->prj_name = tarn::build::golden::kName;
    form->prj_files = files;
    form->program_folder = root.filePath("prog");
    form->build_controller->setClock(tarn::build::golden::Clock);
    QTest::keyClick(form.get(), Qt::Key_F9);
    QVERIFY(answer_->requests().isEmpty());
    QCOMPARE(list(*form).item(list(*form).count() - 1)->text(), text("IDS_86"));
    QVERIFY(!form->build_controller->NextError1->isEnabled());
    const QByteArray built = tarn::build::golden::ReadAll(root.filePath("prj/mixed.bc"));
    const QByteArray expected =
        tarn::build::golden::ReadAll(tarn::build::golden::GoldenFile(TARN_GOLDEN_DIR));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(tarn::build::golden::FirstDifference(built, expected), qsizetype(-1));
    for (const char* gone : {"mixed.inc", "mixed.tmp", "mixed.bca", "$mixed.asm", "$mixed.hex"})
      QVERIFY2(!QFile::exists(root.filePath(QString("prj/") + gone)), gone);
    for (const char* kept : {"mixed.tcsym", "mixed.def", "mixed.map", "asm.lst"})
      QVERIFY2(QFile::exists(root.filePath(QString("prj/") + kept)), kept);
    form->close();
  }

  // The example project opened in the window builds with F9: no box, no located line, and no
  // message but the compiler's counts.
  void exampleProjectBuildsWithF9() {
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    for (const QString& name : QDir(TARN_EXAMPLES_DIR).entryList(QDir::Files))
      QVERIFY(QFile::copy(QStringLiteral(TARN_EXAMPLES_DIR "/") + name, copy.filePath(name)));
    auto form = start();
    form->LoadProject(copy.filePath("hello.tprj"));
    QCOMPARE(form->prj_name, QString("hello"));
    QTest::keyClick(form.get(), Qt::Key_F9);
    QVERIFY(answer_->requests().isEmpty());
    QStringList lines;
    for (int i = 0; i < list(*form).count(); ++i) lines << list(*form).item(i)->text();
    QVERIFY2(lines.size() > 2, qPrintable(lines.join('\n')));
    for (const QString& line : lines)
      QVERIFY2(!line.contains("Error") && !line.contains("Warning"), qPrintable(line));
    QVERIFY(!form->build_controller->NextError1->isEnabled());
    QVERIFY(QFile::exists(copy.filePath("hello.bc")));
    form->close();
  }

  // A preprocessor error names the file that holds the faulty directive, also a header that
  // another header includes; the window opens that file at that line.
  void preprocessorErrorOpensItsOwnFile_data() {
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("deep");
    QTest::addColumn<QString>("at");
    QTest::newRow("in the source")
        << QByteArray("int a;\n#include \"nowhere.h\"\nvoid main(void) {\n}\n")
        << QByteArray("int d;\n") << "main.tc:2";
    QTest::newRow("in a nested header")
        << QByteArray("#include \"sub/inc.h\"\nvoid main(void) {\n}\n")
        << QByteArray("// deep\nint d;\n#include \"gone.h\"\nint e;\n") << "deep.h:3";
  }
  void preprocessorErrorOpensItsOwnFile() {
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, deep);
    QFETCH(QString, at);
    writeFile(file("main.tc"), main);
    writeFile(file("sub/inc.h"), "// header\n#include \"deep.h\"\nint h;\n");
    writeFile(file("sub/deep.h"), deep);
    auto form = start();
    QTest::keyClick(form.get(), Qt::Key_F9);
    QCOMPARE(caret(*form), at);
    QCOMPARE(form->mark_kind, 1);
    QVERIFY(!QFile::exists(file("demo.bc")));
    form->close();
  }

  // Each way the assembler step fails says why, in a box or in the list, and leaves no byte
  // code of this build or an earlier one behind.
  void assemblerStepFailuresSayWhy_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("line");
    QTest::newRow("interpreter and byte code too large")
        << "too large" << text("IDS_5") << QString();
    QTest::newRow("assembler cannot start")
        << "no assembler"
        << text("IDS_77", {"1"}) + "\n" +
               text("BUILD_TOOL_NOT_STARTED", {dir_.filePath("prog/no_such_assembler"), ""})
        << QString();
    QTest::newRow("compiler wrote no byte code")
        << "no byte code" << text("IDS_171", {file("demo.bc")}) << QString();
    QTest::newRow("byte code cannot be written") << "write fails" << QString() << text("IDS_85");
  }
  void assemblerStepFailuresSayWhy() {
    QFETCH(QString, failure);
    QFETCH(QString, box);
    QFETCH(QString, line);
    writeLinkedProject();
    writeFile(file("demo.bc"), "an earlier build's byte code");
    auto form = start();
    tarn::build::BuildTools tools = tarn::build::RealTools();
    if (failure == "too large") {
      // The compiler refuses byte code past the module's flash itself: a stand-in compiler's
      // byte code behind a large interpreter reaches the assembler step.
      writeFile(dir_.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(131071, 'x'));
      tools.tarncomp = writeScript(dir_.filePath("prog/large_code"),
                                   "echo 'f  3' > demo.bca\nhead -c 100 /dev/zero > demo.bc\n");
    }
    if (failure == "no assembler") tools.avra = dir_.filePath("prog/no_such_assembler");
    if (failure == "no byte code")
      tools.tarncomp = writeScript(dir_.filePath("prog/calls_only"), "echo 'f  3' > demo.bca\n");
    std::optional<FileSizeLimitGuard> limit;
    if (failure == "write fails") {
      if (QStandardPaths::findExecutable("prlimit").isEmpty()) QSKIP("prlimit missing");
      // The assembler runs for real; before it starts, this process may write no file longer
      // than the compiler's byte code, so that linking the code onto it fails part way.
      limit.emplace();
      tools.avra = writeScript(dir_.filePath("prog/limiting_assembler"),
                               "prlimit --pid $PPID --fsize=$(stat -c %s demo.bc): || exit 3\n"
                               "exec '" +
                                   tools.avra.toUtf8() + "' \"$@\"\n");
    }
    form->build_controller->setTools(tools);
    QTest::keyClick(form.get(), Qt::Key_F9);
    limit.reset();

    const QStringList lines = [&] {
      QStringList out;
      for (int i = 0; i < list(*form).count(); ++i) out << list(*form).item(i)->text();
      return out;
    }();
    if (box.isEmpty()) {
      QVERIFY(answer_->requests().isEmpty());
    } else {
      QCOMPARE(answer_->requests().size(), 1);
      QVERIFY2(answer_->requests()[0].text.startsWith(box),
               qPrintable(answer_->requests()[0].text));
      QCOMPARE(answer_->requests()[0].kind, int(mtError));
    }
    if (!line.isEmpty()) QVERIFY2(lines.contains(line), qPrintable(lines.join('\n')));
    QVERIFY2(!QFile::exists(file("demo.bc")), qPrintable(lines.join('\n')));
    // Once the compiler has written byte code with unfilled calls, the list says it is gone.
    if (failure != "no byte code")
      QVERIFY2(lines.contains(text("BUILD_BC_DELETED", {file("demo.bc")})),
               qPrintable(lines.join('\n')));
    QVERIFY(!QFile::exists(file("demo.bca")));
    form->close();
  }

  // Without tools given, the window looks them up at every build: a tool installed while it
  // runs is found by the next F9, and one not found is named with the folders searched.
  void toolsAreLookedUpAtEveryBuild() {
    const tarn::build::BuildTools real = tarn::build::RealTools();
    QTemporaryDir path_dir;
    QVERIFY(path_dir.isValid());
    // PATH holds only a folder of this test's own until the test ends, however it ends.
    const QByteArray saved_path = qgetenv("PATH");
    const std::unique_ptr<void, std::function<void(void*)>> restore_path(
        this, [saved_path](void*) { qputenv("PATH", saved_path); });
    qputenv("PATH", path_dir.path().toUtf8());
    writeFile(file("main.tc"), "int h;\nvoid main(void) {\n  h = 1;\n}\n");
    QFile::remove(file("demo.bc"));
    auto form = start(false);
    form->prj_files = {file("main.tc")};
    const QString bin = QDir::cleanPath(dir_.filePath("prog/bin"));

    QTest::keyClick(form.get(), Qt::Key_F9);
    QCOMPARE(answer_->requests().size(), 1);
    QCOMPARE(answer_->requests()[0].text,
             text("IDS_94", {"1"}) + "\n" +
                 text("BUILD_TOOL_NOT_FOUND", {"gpp", bin + ", " + path_dir.path()}));

    // gpp appears on PATH; tarncomp is still missing from the program folder.
    writeScript(path_dir.filePath("gpp"), "exec '" + real.gpp.toUtf8() + "' \"$@\"\n");
    QTest::keyClick(form.get(), Qt::Key_F9);
    QCOMPARE(answer_->requests().size(), 2);
    QCOMPARE(answer_->requests()[1].text,
             text("IDS_100", {"1"}) + "\n" +
                 text("BUILD_TOOL_NOT_FOUND",
                      {"tarncomp", bin + ", " + QCoreApplication::applicationDirPath()}));

    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QFile::link(real.tarncomp, bin + "/tarncomp"));
    QTest::keyClick(form.get(), Qt::Key_F9);
    QFile::remove(bin + "/tarncomp");
    QCOMPARE(answer_->requests().size(), 2);
    QVERIFY(QFile::exists(file("demo.bc")));
    form->close();
  }

  // Projects in folders whose names hold "(digits)" or "%1", and a project named with "%1":
  // each tool's message names the file literally and F9 opens it at its line.
  void oddFolderAndProjectNamesAreLocated_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("at");
    const struct {
      const char* folder;
      const char* name;
    } places[] = {{"Projekt (2)", "demo"},
                  {"v(2)/w (3,4)", "demo"},
                  {"x%1y (5)", "x%1y"},
                  {"p%2q", "a%1b%2c"}};
    for (const auto& place : places) {
      for (const char* failing : {"compiler", "preprocessor", "assembler"}) {
        const char* at = QByteArray(failing) == "compiler"       ? "main.tc:4"
                         : QByteArray(failing) == "preprocessor" ? "inc.h:2"
                                                                 : "code.asm:2";
        QTest::addRow("%s %s %s", place.folder, place.name, failing)
            << place.folder << place.name << failing << at;
      }
    }
  }
  void oddFolderAndProjectNamesAreLocated() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, failing);
    QFETCH(QString, at);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(folder));
    const QString prj = QDir(root.path()).filePath(folder);
    const auto at_prj = [&](const char* file) { return prj + "/" + file; };
    writeFile(at_prj("inc.h"),
              failing == "preprocessor" ? "int h;\n#include \"gone.h\"\n" : "int h;\n");
    writeFile(at_prj("main.tc"),
              failing == "compiler"
                  ? "#include \"inc.h\"\nvoid main(void) {\n  h = 1;\n  h = = 2;\n}\n"
                  : "#include \"inc.h\"\nvoid f $asm(\"USE_F\") (void);\n"
                    "void main(void) {\n  f();\n}\n");
    writeFile(at_prj("code.asm"), failing == "assembler" ? "f:\n  bogus r1\n  ret\n"
                                                         : ".ifdef USE_F\nf:\n  ret\n.endif\n");
    auto form = start();
    form->prj_folder = prj;
    form->prj_name = name;
    form->prj_files = {at_prj("main.tc"), at_prj("code.asm")};
    QTest::keyClick(form.get(), Qt::Key_F9);
    QStringList lines;
    for (int i = 0; i < list(*form).count(); ++i) lines << list(*form).item(i)->text();
    QCOMPARE(lines.value(0), text("IDS_90", {name}));
    QVERIFY2(answer_->requests().isEmpty(), qPrintable(answer_->requests().value(0).text));
    QVERIFY2(form->active_child, qPrintable(lines.join('\n')));
    QCOMPARE(caret(*form), at);
    const QString file = at_prj(qPrintable(at.section(':', 0, 0)));
    QCOMPARE(form->active_child->path, file);
    QCOMPARE(form->mark_kind, 1);
    // The located line names the file as it is, and so does every other line that names it.
    const int located = list(*form).currentRow();
    QVERIFY2(lines.value(located).startsWith(file + "("), qPrintable(lines.value(located)));
    for (const QString& line : lines)
      QVERIFY2(!line.contains(prj) || line.contains(prj + "/"), qPrintable(line));
    // A double click on it goes there again.
    form->build_controller->MarkLine(-1, 0, nullptr);
    form->build_controller->HTMListBox2DblClick();
    QCOMPARE(form->mark_kind, 1);
    QCOMPARE(caret(*form), at);
    form->close();
  }

  // Closing the window while a tool hangs asks first; No lets the build go on, Yes ends the
  // tool, and the window then closes with the usual question for an unsaved file. The tools
  // hang for real: a preprocessor that sleeps, the real gpp on macros that double forty times,
  // and a compiler whose messages never end (the list fills while it runs).
  void closingDuringABuildEndsTheToolAndCloses_data() {
    QTest::addColumn<QString>("hang");
    QTest::newRow("sleeping preprocessor") << "sleep";
    QTest::newRow("real gpp on endless macros") << "macros";
    QTest::newRow("endless compiler messages") << "messages";
  }
  void closingDuringABuildEndsTheToolAndCloses() {
    QFETCH(QString, hang);
    const QString pid_file = dir_.filePath("tool.pid");
    QFile::remove(pid_file);
    const auto hanging = [&](const QByteArray& exec) {
      return writeScript(dir_.filePath("prog/hanging_tool"),
                         "echo $$ > '" + pid_file.toUtf8() + "'\nexec " + exec + "\n");
    };
    tarn::build::BuildTools tools = tarn::build::RealTools();
    if (hang == "sleep") tools.gpp = hanging("sleep 600");
    if (hang == "macros") {
      tools.gpp = hanging("'" + tools.gpp.toUtf8() + "' \"$@\"");
      QByteArray macros = "#define A0 x\n";
      for (int i = 1; i <= 40; ++i)
        macros += QString("#define A%1 A%2 A%2\n").arg(i).arg(i - 1).toUtf8();
      writeFile(file("main.tc"), macros + "A40\nvoid main(void) {\n}\n");
    }
    if (hang == "messages")
      tools.tarncomp = hanging("sh -c 'while :; do echo \"" + file("main.tc").toUtf8() +
                               "(4,5): Semantic Error - again\"; done'");
    auto form = start();
    form->prj_files = {file("main.tc")};
    form->build_controller->setTools(tools);
    form->rsMainStorage.writeInteger("\\OptIDEForm.rsPropSaver1\\RadioChgFiles.ItemIndex", 2);
    TMDIChild* child = form->OpenEditor(file("util.tbas"));
    QVERIFY(child);
    child->SynMem1->setText("' changed\n");

    QList<int> stop_answers = {mrNo, mrYes};
    answer_.reset();  // one answer at a time
    answer_ = std::make_unique<ScopedMessageBoxAnswer>([&](const MessageBoxRequest& r) {
      if (r.text == text("BUILD_STOP_TO_CLOSE")) return stop_answers.takeFirst();
      return int(mrNo);  // the unsaved file is not saved
    });
    qint64 tool = 0;
    int lines_while_running = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      if (tool == 0 && QFile::exists(pid_file)) tool = tarn::build::PidInFile(pid_file);
      if (tool == 0 || (hang == "messages" && list(*form).count() < 100)) return;
      poll.stop();
      lines_while_running = list(*form).count();
      form->close();  // No: the build goes on
      QVERIFY(form->build_controller->building());
      QVERIFY(!tarn::build::ProcessEnded(tool));
      form->close();  // Yes
    });
    poll.start(10);
    QTest::keyClick(form.get(), Qt::Key_F9);
    QTRY_VERIFY(!form->isVisible());

    QVERIFY(tool > 0);
    QVERIFY(tarn::build::WaitForProcessEnd(tool));
    QVERIFY(stop_answers.isEmpty());
    QStringList asked;
    for (const MessageBoxRequest& r : answer_->requests()) asked << r.text;
    QCOMPARE(asked.size(), 3);
    QVERIFY2(asked[2].startsWith("Save File"), qPrintable(asked.join('\n')));
    QCOMPARE(list(*form).item(list(*form).count() - 1)->text(),
             text("BUILD_STOPPED", {hang == "messages" ? "tarncomp" : "gpp"}));
    if (hang == "messages") QVERIFY(lines_while_running >= 100);
    for (const char* left : {"demo.inc", "demo.tmp", "demo.bc"})
      QVERIFY2(!QFile::exists(file(left)), left);
  }

  // An exception inside the build (memory running out while the compile input is made) is
  // reported; the window builds again and closes as usual.
  void exceptionInsideABuildIsReportedAndTheNextBuildWorks() {
    writeLinkedProject();
    auto form = start();
    bool fail = true;
    form->build_controller->setClock([&fail] {
      if (std::exchange(fail, false)) throw std::bad_alloc();
      return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    });
    QTest::keyClick(form.get(), Qt::Key_F9);
    QCOMPARE(answer_->requests().size(), 1);
    QCOMPARE(answer_->requests()[0].text,
             text("BUILD_EXCEPTION", {QString::fromLatin1(std::bad_alloc().what())}));
    QCOMPARE(answer_->requests()[0].kind, int(mtError));
    QVERIFY(!form->build_controller->building());
    QVERIFY(form->build_controller->Compile1->isEnabled());
    QVERIFY(!QFile::exists(file("demo.inc")));

    QTest::keyClick(form.get(), Qt::Key_F9);
    QCOMPARE(answer_->requests().size(), 1);
    QCOMPARE(list(*form).item(list(*form).count() - 1)->text(), text("IDS_86"));
    QVERIFY(QFile::exists(file("demo.bc")));
    form->close();
    QVERIFY(!form->isVisible());
  }

  // The compiler counts a tab to the next multiple of 8 in its columns: the caret goes to the
  // character it named.
  void messageColumnAfterTabsPutsTheCaretOnItsCharacter() {
    writeFile(file("main.tc"), "int h;\nvoid main(void) {\n\th = 1;\n\t\th = = 2;\n}\n");
    auto form = start();
    form->prj_files = {file("main.tc")};
    QTest::keyClick(form.get(), Qt::Key_F9);
    QVERIFY(list(*form).count() > 1);
    int line = 0, index = 0;
    form->active_child->SynMem1->getCursorPosition(&line, &index);
    QCOMPARE(line, 3);
    QCOMPARE(index, 6);  // the second "=", column 21
    form->close();
  }

  // Projects written the way C users write them: F9 opens the file the first message is
  // about with the caret on the character it names ("<file name>:<line>:<index>", from 1 and
  // from 0). files holds names and texts in turn; the first file is the project's source.
  void f9PutsTheCaretOnTheTrueCharacter_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("at");
    QTest::newRow("an include beside its includer at the third level")
        << "p1" << QStringList{"main.tc",
                               "#include \"inc/outer.h\"\nvoid main(void) {\n  deep = 1;\n}\n",
                               "inc/outer.h",
                               "#include \"sub/inner.h\"\n",
                               "inc/sub/inner.h",
                               "#include \"deep.h\"\n",
                               "inc/sub/deep.h",
                               "int deep;\nvoid f(void) {\n  deep = = 2;\n}\n"}
        << "deep.h:3:9";
    QTest::newRow("a source in a subfolder finds its neighbour")
        << "p2"
        << QStringList{"src/app.tc", "#include \"app.h\"\nvoid main(void) {\n  a = = 1;\n}\n",
                       "src/app.h",  "int a;\n",
                       "app.h",      "int a = = 0;\n"}
        << "app.tc:3:6";
    QTest::newRow("comments that span lines on directive lines")
        << "p3"
        << QStringList{"main.tc",
                       "#define LIMIT 1\n#ifdef LIMIT /* a comment\n   on two lines */\nint a;\n"
                       "#endif\n#include \"a.h\" /* and\n   more */\nvoid main(void) {\n"
                       "  a = b;\n  a = = 1;\n}\n",
                       "a.h", "int b;\n"}
        << "main.tc:10:6";
    QTest::newRow("guarded headers that include each other")
        << "p4"
        << QStringList{"main.tc",
                       "#include \"a.h\"\nvoid main(void) {}\n",
                       "a.h",
                       "#ifndef A_H\n#define A_H\n#include \"b.h\"\nint a;\n#endif\n",
                       "b.h",
                       "#ifndef B_H\n#define B_H\n#include \"a.h\"\nint b;\n"
                       "void fb(void) { b = = 1; }\n#endif\n"}
        << "b.h:5:20";
    QTest::newRow("a column after a comment")
        << "p5" << QStringList{"main.tc", "int a;\nvoid main(void) {\n  a = /* x */ = 1;\n}\n"}
        << "main.tc:3:14";
    QTest::newRow("an umlaut in the project's folder and name")
        << QString::fromUtf8("Prüfung")
        << QStringList{"main.tc", "void f $asm(\"USE_F\") (void);\nvoid main(void) {\n  f();\n}\n",
                       "code.asm", "f:\n  bogus r1\n  ret\n"}
        << "code.asm:2:0";
  }
  void f9PutsTheCaretOnTheTrueCharacter() {
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(QString, at);
    QTemporaryDir root;
    const QString prj = QDir(root.path()).filePath(folder);
    QStringList sources;
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
      const QString path = prj + "/" + files[i];
      QVERIFY(QDir().mkpath(QFileInfo(path).path()));
      writeFile(path, files[i + 1].toUtf8());
      if (i == 0 || files[i].endsWith(".asm")) sources << path;
    }
    auto form = start();
    form->prj_folder = prj;
    form->prj_name = folder;
    form->prj_files = sources;
    QTest::keyClick(form.get(), Qt::Key_F9);
    QVERIFY2(form->active_child, qPrintable(listLines(*form).join('\n')));
    QCOMPARE(caretAt(*form), at);
    QCOMPARE(form->mark_kind, 1);
    form->close();
  }

  // The edges of a project's files: what a file leaves open is one message where it opens, and
  // F9 puts the caret there; skipped text, a comment that spans lines and a #line build clean.
  // files holds names and texts in turn, all of them sources; at is empty for a clean build.
  void f9AtTheEdgesOfFiles_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("at");
    const QString later = "int b;\nvoid main(void) {\n  a = 1;\n  b = 7;\n}\n";
    QTest::newRow("an #ifdef without #endif")
        << QStringList{"a.tc", "int a;\n  #ifdef DEBUG\nint dbg;\n", "later.tc", later}
        << "a.tc:2:2";
    QTest::newRow("a comment without its end")
        << QStringList{"a.tc", "int a;\nvoid f(void) {\n}\n\t/* open\n", "later.tc", later}
        << "a.tc:4:1";
    QTest::newRow("a string without its end")
        << QStringList{"a.tc",
                       "int a;\nint length(char t[]) { return 0; }\nvoid f(void) {\n"
                       "  a = length(\"abc);\n}\n",
                       "later.tc", later}
        << "a.tc:4:13";
    QTest::newRow("an apostrophe in skipped text")
        << QStringList{"a.tc", "int a;\n#ifdef NOT_THERE\n#error It doesn't fit\n#endif\n",
                       "later.tc", later}
        << "";
    QTest::newRow("a #define over a comment")
        << QStringList{"a.tc",
                       "#define SEVEN 3 /* a\n */ + 4\nint a;\nvoid main(void) {\n"
                       "  a = SEVEN;\n}\n"}
        << "";
    QTest::newRow("#line") << QStringList{"a.tc",
                                          "int a;\n#line 100 \"hello.tc\"\nvoid main(void) {\n"
                                          "  a = 5;\n}\n"}
                           << "";
  }
  void f9AtTheEdgesOfFiles() {
    QFETCH(QStringList, files);
    QFETCH(QString, at);
    QTemporaryDir root;
    QStringList sources;
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
      sources << root.filePath(files[i]);
      writeFile(sources.last(), files[i + 1].toUtf8());
    }
    auto form = start();
    form->prj_folder = root.path();
    form->prj_files = sources;
    QTest::keyClick(form.get(), Qt::Key_F9);
    QVERIFY(answer_->requests().isEmpty());
    const QStringList lines = listLines(*form);
    if (at.isEmpty()) {
      QVERIFY2(!form->active_child, qPrintable(lines.join('\n')));
      for (const QString& line : lines)
        QVERIFY2(!line.contains("Error") && !line.contains("Warning"), qPrintable(line));
      QVERIFY(QFile::exists(root.filePath("demo.bc")));
    } else {
      QVERIFY2(form->active_child, qPrintable(lines.join('\n')));
      QCOMPARE(caretAt(*form), at);
      QCOMPARE(form->mark_kind, 1);
      // One message, the file's own.
      QCOMPARE(lines.size(), 2);
    }
    form->close();
  }

  void showSourceLineKeepsTheCaretInTheText() {
    auto form = start();
    form->build_controller->ShowSourceLine(file("main.tc"), 99, 99);
    QCOMPARE(caret(*form), QString("main.tc:6"));
    form->build_controller->ShowSourceLine(file("main.tc"), 2, 400);
    int line = 0, index = 0;
    form->active_child->SynMem1->getCursorPosition(&line, &index);
    QCOMPARE(line, 1);
    QCOMPARE(index, 17);
    QCOMPARE(form->mark_kind, 1);
    form->close();
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  BuildWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "build_window_test.moc"
