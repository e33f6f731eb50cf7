// Other programs change, replace, delete and rename files that are open in the main window:
// the window is told by the system (no polling), asks only when the content changed, says when
// the question would throw away unsaved typing and then keeps it on Enter, asks before a later
// Ctrl+S replaces the other program's version, turns a lost file's tab modified, and tells a
// folder standing in a file's place once. The outside programs are real (touch, sh, rm, mv,
// mkdir); the keys are real key events, and the first test answers real message boxes.
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "build_controller.hpp"
#include "editor_control.hpp"
#include "file_stamp.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "tmdi_child.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kDeadlineMs = 30000;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs an outside program to its end.
void outside(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  QVERIFY2(p.waitForFinished(kDeadlineMs), qPrintable(program));
  QCOMPARE(p.exitCode(), 0);
}

// A shell command line; "$0" is `path`.
void shell(const QString& command, const QString& path) {
  outside(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, path});
}

// Answers every real message box that shows with a key or a click chosen per box, and keeps
// the texts.
class BoxAnswers {
 public:
  using Answer = std::function<void(QMessageBox&)>;
  explicit BoxAnswers(Answer answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      texts << box->text();
      answer_(*box);
    });
    timer_.start(20);
  }
  static void enter(QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }
  static void yes(QMessageBox& box) {
    for (QAbstractButton* b : box.buttons())
      if (b->text().remove(u'&') == QLatin1String("Yes")) QTest::mouseClick(b, Qt::LeftButton);
  }
  QStringList texts;

 private:
  Answer answer_;
  QTimer timer_;
};

}  // namespace

class OutsideChangeTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString file(const QString& name) const { return dir_.filePath(name); }

  std::unique_ptr<TMainForm> start(const QStringList& files) {
    TMainForm::StartInfo info;
    info.arguments = files;
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    return form;
  }
  // After a message box the window is the active one again (the offscreen platform does not do
  // it by itself), so that its shortcuts reach it.
  static bool activate(TMainForm& form) {
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
  }
  static int count(const QList<MessageBoxRequest>& asked, const QString& part) {
    int n = 0;
    for (const MessageBoxRequest& r : asked) n += r.text.contains(part);
    return n;
  }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
  }

  // `touch` asks nothing; a new content asks, saying that the typing would be lost, and Enter
  // keeps it. The next Ctrl+S asks before it replaces the other program's version: Enter
  // keeps that version, Yes replaces it. Idle, the watch runs no timer.
  void touchAsksNothingAndEnterKeepsUnsavedTyping() {
    writeFile(file("a.tc"), "mine\n");
    auto form = start({file("a.tc")});
    QVERIFY(form);
    TMDIChild* child = form->FindEditor(file("a.tc"));
    QVERIFY(child);
    child->SynMem1->setFocus();
    QTest::keyClicks(child->SynMem1, "typed ");
    QVERIFY(child->modified);
    bool click_yes = false;
    BoxAnswers boxes(
        [&](QMessageBox& box) { click_yes ? BoxAnswers::yes(box) : BoxAnswers::enter(box); });

    outside("touch", {file("a.tc")});
    // The watch has looked at the touched file once its stamp is the window's.
    QTRY_VERIFY_WITH_TIMEOUT(
        child->fileStamp() == tarn::editor::fileStampOf(file("a.tc")) || !boxes.texts.isEmpty(),
        kDeadlineMs);
    QCOMPARE(boxes.texts, QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!form->Timer1->isActive(), kDeadlineMs);

    shell("printf 'theirs\\n' > \"$0\"", file("a.tc"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kDeadlineMs);
    QVERIFY2(boxes.texts[0].contains("a.tc") && boxes.texts[0].contains("unsaved changes"),
             qPrintable(boxes.texts[0]));
    QCOMPARE(child->SynMem1->text(), QString("typed mine\n"));
    QCOMPARE(fileBytes(file("a.tc")), QByteArray("theirs\n"));
    QVERIFY(child->modified);

    QVERIFY(activate(*form));
    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY2(boxes.texts[1].contains("another program's changes"), qPrintable(boxes.texts[1]));
    QCOMPARE(fileBytes(file("a.tc")), QByteArray("theirs\n"));
    QVERIFY(child->modified);

    click_yes = true;
    QVERIFY(activate(*form));
    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(boxes.texts.size(), 3);
    QCOMPARE(fileBytes(file("a.tc")), QByteArray("typed mine\n"));
    QVERIFY(!child->modified);
    // Saved: the next Ctrl+S has nothing to ask.
    QVERIFY(activate(*form));
    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(boxes.texts.size(), 3);
    form->close();
  }

  // F9 saves the project's files as Ctrl+S saves them: a text kept over another program's
  // change replaces it only after Yes. Enter (No) keeps the other program's file, and the build
  // does not run on it; Yes saves and builds.
  void f9AsksBeforeReplacingAnotherProgramsChange() {
    const QString folder = dir_.filePath(QStringLiteral("f9"));
    QVERIFY(QDir().mkpath(folder + "/prog/Interpreter"));
    const QString source = folder + "/main.tc";
    writeFile(source, "void main(void) {\n}\n");
    writeFile(folder + "/prog/Interpreter/interp_kaldo.bin", QByteArray(4096, '\x5a'));
    const QString ran = folder + "/preprocessor-ran";
    const QString gpp = folder + "/gpp";
    writeFile(gpp, "#!/bin/sh\n: > '" + ran.toUtf8() + "'\nexit 1\n");
    QVERIFY(QFile::setPermissions(gpp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    auto form = start({source});
    QVERIFY(form);
    form->prj_state = 1;
    form->prj_chip = 1;
    form->prj_folder = folder;
    form->prj_name = QStringLiteral("demo");
    form->prj_files = {source};
    form->program_folder = folder + "/prog";
    tarn::build::BuildTools tools;
    tools.gpp = gpp;
    tools.tarncomp = tools.avra = QStringLiteral("/bin/false");
    form->build_controller->setTools(tools);
    form->build_controller->updateActions();
    TMDIChild* child = form->FindEditor(source);
    QVERIFY(child);
    child->SynMem1->setFocus();
    QTest::keyClicks(child->SynMem1, "// mine ");
    bool replace = false;
    BoxAnswers boxes([&](QMessageBox& box) {
      const bool yes = box.text().contains(QStringLiteral("Save all files before compile")) ||
                       (replace && box.text().contains(QStringLiteral("another program's")));
      yes ? BoxAnswers::yes(box) : BoxAnswers::enter(box);
    });
    shell("printf 'theirs\\n' > \"$0\"", source);
    // Enter keeps the typing over the other program's version.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, kDeadlineMs);
    QVERIFY(child->modified);

    QVERIFY(activate(*form));
    QTest::keyClick(form.get(), Qt::Key_F9);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 3, kDeadlineMs);
    QVERIFY2(boxes.texts[1].contains("Save all files before compile"), qPrintable(boxes.texts[1]));
    QVERIFY2(boxes.texts[2].contains("another program's changes"), qPrintable(boxes.texts[2]));
    QCOMPARE(fileBytes(source), QByteArray("theirs\n"));
    QVERIFY(child->modified);
    QVERIFY(!form->build_controller->building());
    QVERIFY2(!QFile::exists(ran), "the build ran on the other program's file");

    replace = true;
    QVERIFY(activate(*form));
    QTest::keyClick(form.get(), Qt::Key_F9);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), kDeadlineMs);
    QCOMPARE(boxes.texts.size(), 5);
    QCOMPARE(fileBytes(source), QByteArray("// mine void main(void) {\n}\n"));
    QVERIFY(!child->modified);
    QTRY_VERIFY_WITH_TIMEOUT(!form->build_controller->building(), kDeadlineMs);
    form->close();
  }

  // A program that saves by writing a new file and renaming it over the open one, twice: the
  // watch follows the new file each time, and each new content is asked about.
  void replacedFilesAreFollowed() {
    writeFile(file("r.tc"), "r0\n");
    auto form = start({file("r.tc")});
    QVERIFY(form);
    TMDIChild* child = form->FindEditor(file("r.tc"));
    ScopedMessageBoxAnswer answers(mrYes);
    for (int i = 1; i <= 2; ++i) {
      shell(QString("printf 'r%1\\n' > \"$0.new\" && mv \"$0.new\" \"$0\"").arg(i), file("r.tc"));
      QTRY_COMPARE_WITH_TIMEOUT(answers.requests().size(), i, kDeadlineMs);
      QTRY_COMPARE_WITH_TIMEOUT(child->SynMem1->text(), QString("r%1\n").arg(i), kDeadlineMs);
    }
    form->close();
  }

  // Deleted or renamed away by another program: the tab turns modified, and closing it asks.
  void lostFileMakesTheTabModifiedAndClosingAsks_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("rm") << "rm \"$0\"";
    QTest::newRow("mv") << "mv \"$0\" \"$0.moved\"";
  }
  void lostFileMakesTheTabModifiedAndClosingAsks() {
    QFETCH(QString, command);
    writeFile(file("g.tc"), "only copy\n");
    QFile::remove(file("g.tc.moved"));
    auto form = start({file("g.tc")});
    QVERIFY(form);
    TMDIChild* child = form->FindEditor(file("g.tc"));
    QVERIFY(child && !child->modified);
    ScopedMessageBoxAnswer answers(mrCancel);
    shell(command, file("g.tc"));
    QTRY_VERIFY_WITH_TIMEOUT(child->modified, kDeadlineMs);
    QCOMPARE(child->windowTitle(), QString("g.tc *"));
    QCOMPARE(answers.requests().size(), 0);  // the tab says it; no box

    QVERIFY(!child->parentWidget()->close());  // Cancel at the question
    QCOMPARE(answers.requests().size(), 1);
    QVERIFY2(answers.requests()[0].text.startsWith("Save File"),
             qPrintable(answers.requests()[0].text));
    QCOMPARE(form->editors().size(), 1);
    // Ctrl+S puts the text back where it was.
    QVERIFY(activate(*form));
    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fileBytes(file("g.tc")), QByteArray("only copy\n"));
    QVERIFY(!child->modified);
    form->close();
  }

  // The file is removed and a folder made in its place: told once, however often the folder
  // reports changes afterwards (each change of a second open file is asked about, so the watch
  // has looked again each time).
  void folderInPlaceOfTheFileIsToldOnce() {
    writeFile(file("d.tc"), "d\n");
    writeFile(file("s.tc"), "s0\n");
    auto form = start({file("d.tc"), file("s.tc")});
    QVERIFY(form);
    TMDIChild* lost = form->FindEditor(file("d.tc"));
    ScopedMessageBoxAnswer answers(mrYes);
    shell("rm \"$0\" && mkdir \"$0\"", file("d.tc"));
    QTRY_VERIFY_WITH_TIMEOUT(count(answers.requests(), "d.tc") >= 1, kDeadlineMs);
    for (int i = 1; i <= 3; ++i) {
      shell(QString("printf 's%1\\n' > \"$0\"").arg(i), file("s.tc"));
      QTRY_COMPARE_WITH_TIMEOUT(count(answers.requests(), "s.tc"), i, kDeadlineMs);
    }
    QCOMPARE(count(answers.requests(), "d.tc"), 1);
    QVERIFY(lost->modified);
    QVERIFY(QDir(dir_.path()).rmdir("d.tc"));
    form->close();
  }
};

QTEST_MAIN(OutsideChangeTest)
#include "outside_change_test.moc"
