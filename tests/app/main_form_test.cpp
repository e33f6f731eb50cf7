// The main window: start-up arguments, the second-instance question, the close questions, both
// languages, untitled names, the file watch, the damaged settings file and what a restart brings
// back. Runs offscreen with its own XDG folders; message boxes and file dialogs are answered.
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "file_dialogs.hpp"
#include "file_watch.hpp"
#include "ide_application.hpp"
#include "ide_settings.hpp"
#include "main_form.hpp"
#include "main_form_link.hpp"
#include "small_dialogs.hpp"
#include "message_box.hpp"
#include "editor_control.hpp"
#include "syntax_tree_view.hpp"
#include "tmdi_child.hpp"

#include <Qsci/qscilexer.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QCloseEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <csignal>
#include <memory>
#include <stdexcept>

namespace {

QString configFile() {
  return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tarnis-Pro/IDE.cfg");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QStringList captions(const TMainForm& form) {
  QStringList out;
  for (TMDIChild* c : form.editors()) out << c->windowTitle();
  out.sort();
  return out;
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the process runs a thread by the name `name` (Qt names a thread after its object).
bool runsThread(qint64 pid, const QByteArray& name) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (fileBytes(tasks.filePath(task + QStringLiteral("/comm"))).trimmed() == name) return true;
  }
  return false;
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;
  int next_answer_ = mrYes;

  // A main window shown as start-up shows it.
  std::unique_ptr<TMainForm> start(const QStringList& args = {}) {
    TMainForm::StartInfo info;
    info.arguments = args;
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
  QString file(const QString& name) const { return dir_.filePath(name); }
  const QList<MessageBoxRequest>& asked() const { return answer_->requests(); }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    next_answer_ = mrYes;
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(
        [this](const MessageBoxRequest&) { return next_answer_; });
    SetFileDialogAnswer({});
  }
  void cleanup() { answer_.reset(); }

  void startupOpensSourcesAndNamedProjectsOnly() {
    for (const char* name : {"a.tc", "b.tbas", "C.TPRJ", "d.asm", "e.txt"})
      writeFile(file(name), "x\n");
    writeFile(file("p.tprj"), "");  // a project file that is not there is not listed
    auto form = start({file("a.tc"), file("b.tbas"), file("C.TPRJ"), file("d.asm"), file("e.txt"),
                       file("p.tprj")});
    // C.TPRJ passes the start-up test but opens as text; p.tprj goes to the project loader.
    QCOMPARE(captions(*form), QStringList({"C.TPRJ", "a.tc", "b.tbas"}));
    QCOMPARE(form->dxBarMRUListItem2.items(), QStringList{file("p.tprj")});
    QCOMPARE(form->dxBarMRUListItem1.items().size(), 3);
    QVERIFY(form->FindEditor(file("a.tc")) != nullptr);
    QVERIFY(form->FindEditor(file("A.tc")) == nullptr);  // exact comparison
    QVERIFY(form->FindEditorByCaption("b.tbas") != nullptr);
    QCOMPARE(form->RepaintEditors(), 3);
    form->close();
  }

  void secondInstanceAbortEndsBeforeWritingAnything() {
    auto first = start();
    QVERIFY(!first->startAborted());
    QVERIFY(asked().isEmpty());
    next_answer_ = mrAbort;
    {
      TMainForm second(MainFormStart{});
      QVERIFY(second.startAborted());
      QCOMPARE(asked().size(), 1);
      QCOMPARE(asked()[0].buttons, MsgDlgButtons(mbYes | mbAbort));
      QCOMPARE(asked()[0].kind, int(mtWarning));
      QVERIFY(asked()[0].text.startsWith("One instance of Tarnis Pro is already running."));
      QVERIFY(asked()[0].text.contains('\n'));
      second.show();
      QCoreApplication::processEvents();
      second.close();
    }
    QVERIFY(!QFile::exists(configFile()));  // the aborted one wrote no settings
    next_answer_ = mrYes;
    TMainForm third(MainFormStart{});
    QVERIFY(!third.startAborted());
    QCOMPARE(asked().size(), 2);
    third.close();
    first->close();
    QVERIFY(QFile::exists(configFile()));
  }

  // The first instance is the real program in its own process; the settings file is damaged
  // by hand while it runs. The second start, aborted at the question, keeps nothing aside and
  // leaves the file as it was; allowed by the options, it starts without the question.
  void secondInstanceBesideARunningProgram() {
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.start(TARNIDE_PATH, {});
    QVERIFY(first.waitForStarted(kWaitMs));
    const QString lock = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/TARNIS_PROF";
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), kWaitMs);
    // Past its start-up: the settings file is read before the link's thread starts.
    QTRY_VERIFY(runsThread(first.processId(), "link"));
    // The running program ignores the file-size signal: a save past the limit fails and is
    // reported instead of ending the program.
    {
      QFile status(QStringLiteral("/proc/%1/status").arg(first.processId()));
      QVERIFY(status.open(QIODevice::ReadOnly));
      const QByteArray text = status.readAll();
      const qsizetype at = text.indexOf("SigIgn:");
      QVERIFY(at >= 0);
      const QByteArray mask = text.mid(at + 7, text.indexOf('\n', at) - at - 7).trimmed();
      QVERIFY((mask.toULongLong(nullptr, 16) & (1ULL << (SIGXFSZ - 1))) != 0);
    }

    const QByteArray damaged = "<?xml version=\"1.0\"?><Storage><Section Name=\"MainFor";
    QDir().mkpath(QFileInfo(configFile()).absolutePath());
    writeFile(configFile(), damaged);
    next_answer_ = mrAbort;
    {
      TMainForm second(MainFormStart{});
      QVERIFY(second.startAborted());
      QCOMPARE(asked().size(), 1);
      QVERIFY(asked()[0].text.startsWith("One instance of Tarnis Pro is already running."));
      second.show();
      QCoreApplication::processEvents();
      second.close();
    }
    QVERIFY(!QFile::exists(configFile() + ".bad"));
    QFile cfg(configFile());
    QVERIFY(cfg.open(QIODevice::ReadOnly));
    QCOMPARE(cfg.readAll(), damaged);
    cfg.close();

    // Several instances allowed, in German: no question.
    {
      IdeSettings s;
      s.storage().WriteString("\\OptIDEForm.rsPropSaver1\\LMDCheckBox6.Checked", "True");
      s.writeInteger("\\MainForm.rsMainPropSaver\\siLangDispatcher1.ActiveLanguage", 1);
      QVERIFY(s.save());
    }
    {
      TMainForm allowed(MainFormStart{});
      QVERIFY(!allowed.startAborted());
      QCOMPARE(asked().size(), 1);
      allowed.close();
    }
    first.kill();
    first.waitForFinished(kWaitMs);
  }

  // The splash window stays on top of every window. The second-instance question, asked while
  // it shows, beside the real program running in its own process, is a real box: the splash
  // has given way when the box appears, and does not come back.
  void startupQuestionIsNotHiddenBySplash() {
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    // A lock left by a program killed before is no running instance.
    const QString lock = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/TARNIS_PROF";
    QFile::remove(lock);
    first.start(TARNIDE_PATH, {});
    QVERIFY(first.waitForStarted(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), kWaitMs);

    answer_.reset();  // real boxes
    QPointer<TSplashForm> splash = new TSplashForm("1.54");
    splash->show();
    QCoreApplication::processEvents();
    QVERIFY(splash->isVisible());
    bool asked = false;
    bool splash_shown_with_box = true;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      poll.stop();
      asked = box->text().startsWith("One instance of Tarnis Pro is already running.");
      splash_shown_with_box = splash && splash->isVisible();
      for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::RejectRole) button->click();  // Abort
    });
    poll.start(10);
    {
      TMainForm::StartInfo info;
      info.splash = splash;
      TMainForm second(info);
      QVERIFY(asked);
      QVERIFY(!splash_shown_with_box);
      QVERIFY(second.startAborted());
      QVERIFY(!splash || !splash->isVisible());
    }
    if (splash) splash->close();
    first.kill();
    first.waitForFinished(kWaitMs);
  }

  void closingAsksEditorsFirstAndCancelKeepsEverything() {
    auto form = start();
    form->FileNew1Execute();
    TMDIChild* child = form->active_child;
    QVERIFY(child != nullptr);
    child->SynMem1->setFocus();
    QTest::keyClicks(child->SynMem1, "text");
    QVERIFY(child->modified);
    next_answer_ = mrCancel;
    QVERIFY(!form->close());
    QCOMPARE(form->editors().size(), 1);
    QVERIFY(!child->close_confirmed);
    QVERIFY(!QFile::exists(configFile()));
    next_answer_ = mrNo;
    QVERIFY(form->close());
    QVERIFY(QFile::exists(configFile()));
  }

  void bothLanguagesRetranslateTheWindow() {
    auto form = start();
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    QCOMPARE(form->FileNew1->text(), QString("&Neu"));
    QCOMPARE(form->FileSaveAs1->text(), QString("Speichern &unter..."));
    QVERIFY(form->Deutsch1->isChecked());
    QVERIFY(!form->English1->isChecked());
    QVERIFY(form->help_file.endsWith("Help/Tarnis-Pro-Ger.chm"));
    form->FileNew1Execute();
    QCOMPARE(form->active_child->windowTitle(), QString("Unbenannt1"));
    form->English1->trigger();
    QCOMPARE(LangDispatcher::instance().activeLanguage(), kLangEnglish);
    QCOMPARE(form->FileNew1->text(), QString("New"));
    QCOMPARE(form->FileSaveAs1->text(), QString("Save &As.."));
    QVERIFY(form->English1->isChecked());
    QVERIFY(form->help_file.endsWith("Help/Tarnis-Pro-Eng.chm"));
    QCOMPARE(form->GetLangText("IDS_184"),
             QString("File %s has been changed in the background. Reload?"));
    QCOMPARE(form->GetLangText("IDS_999"), QString());
    next_answer_ = mrNo;
    form->close();
  }

  void untitledNamesAreNeverShared() {
    auto form = start();
    form->FileNew1Execute();
    form->FileNew1Execute();
    QCOMPARE(captions(*form), QStringList({"Unnamed1", "Unnamed2"}));
    // Closing the first frees its name.
    TMDIChild* first = form->FindEditor("Unnamed1");
    QVERIFY(first != nullptr);
    form->activateEditor(first);
    first->parentWidget()->close();
    QCoreApplication::processEvents();
    form->FileNew1Execute();
    QCOMPARE(captions(*form), QStringList({"Unnamed1", "Unnamed2"}));
    // A modified Unnamed1 (caption "Unnamed1 *") keeps its name for itself.
    TMDIChild* again = form->FindEditor("Unnamed1");
    QTest::keyClicks(again->SynMem1, "x");
    QCOMPARE(again->windowTitle(), QString("Unnamed1 *"));
    form->FileNew1Execute();
    QCOMPARE(form->active_child->file_name, QString("Unnamed3"));
    next_answer_ = mrNo;
    form->close();
  }

  // A new text never takes an existing file's content or place: Ctrl+N gives an empty text even
  // where the working folder holds a file "Unnamed1", and Ctrl+S or Yes at closing save it only
  // through the save dialog.
  void untitledTextsAreEmptyAndSavedThroughTheDialog() {
    writeFile(file("Unnamed1"), "someone's file\n");
    const QString was = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(was); });
    auto form = start();
    const auto activate = [&] {
      form->activateWindow();
      return QTest::qWaitForWindowActive(form.get());
    };
    QVERIFY(activate());
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    TMDIChild* child = form->active_child;
    QVERIFY(child != nullptr);
    QCOMPARE(child->windowTitle(), QString("Unnamed1"));
    QCOMPARE(child->SynMem1->text(), QString());
    QTest::keyClicks(child->SynMem1, "new text");

    int dialogs = 0;
    SetFileDialogAnswer([&](const FileDialogRequest& r) {
      dialogs += r.save;
      return QStringList();  // cancelled
    });
    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
    next_answer_ = mrYes;  // "Save File?" at closing
    QVERIFY(!child->parentWidget()->close());
    QCOMPARE(dialogs, 2);
    QCOMPARE(fileBytes(file("Unnamed1")), QByteArray("someone's file\n"));
    QVERIFY(child->modified);

    SetFileDialogAnswer([&](const FileDialogRequest&) { return QStringList{file("chosen.tc")}; });
    QVERIFY(activate());
    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fileBytes(file("chosen.tc")), QByteArray("new text"));
    QCOMPARE(child->windowTitle(), QString("chosen.tc"));
    QCOMPARE(fileBytes(file("Unnamed1")), QByteArray("someone's file\n"));
    form->close();
  }

  // The window system asks to close again (Alt+F4 pressed twice) while the first close waits
  // for the link's job: the second request is dropped, the window stays with its unsaved text,
  // and a later close still asks about that text.
  void secondCloseDuringTheCloseWaitIsDropped() {
    auto form = start();
    form->FileNew1Execute();
    TMDIChild* child = form->active_child;
    QVERIFY(child != nullptr);
    QTest::keyClicks(child->SynMem1, "unsaved");
    std::atomic<bool> release{false};
    form->link_controller->worker().Post([&release](tarn::link::Link&) {
      QElapsedTimer waited;
      waited.start();
      while (!release && waited.elapsed() < 60000) QThread::msleep(5);
    });
    next_answer_ = mrNo;  // the job is not stopped
    // Handled while the first close waits for the job.
    QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
    QVERIFY(!form->close());
    QVERIFY(form->windowHandle() != nullptr && form->windowHandle()->handle() != nullptr);
    QVERIFY(form->isVisible());
    QCOMPARE(form->editors().size(), 1);
    release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!form->link_controller->worker().busy(), 30000);
    const qsizetype before = asked().size();
    QVERIFY(form->close());
    QVERIFY(asked().size() > before);
    QVERIFY2(asked().last().text.startsWith("Save File"), qPrintable(asked().last().text));
  }

  void saveAsRenamesAndSwitchesTheLexer() {
    auto form = start();
    form->FileNew1Execute();
    TMDIChild* child = form->active_child;
    QTest::keyClicks(child->SynMem1, "Sub main()");
    FileDialogRequest seen;
    SetFileDialogAnswer([&](const FileDialogRequest& r) {
      seen = r;
      return QStringList{file("renamed.tbas")};
    });
    form->FileSaveAs1Execute();
    QVERIFY(seen.save);
    QCOMPARE(seen.title, QString("save File"));
    QCOMPARE(seen.default_ext, QString("tc"));
    QCOMPARE(child->path, file("renamed.tbas"));
    QCOMPARE(child->windowTitle(), QString("renamed.tbas"));
    QVERIFY(child->language() == tarn::syntax::Language::TarnBasic);
    QVERIFY(QFile::exists(file("renamed.tbas")));
    form->close();
  }

  void openDialogOpensEveryChosenFileInOrder() {
    writeFile(file("one.tc"), "int a;\n");
    writeFile(file("two.tc"), "int b;\n");
    auto form = start();
    FileDialogRequest seen;
    SetFileDialogAnswer([&](const FileDialogRequest& r) {
      seen = r;
      return QStringList{file("one.tc"), file("two.tc"), file("one.tc")};
    });
    form->FileOpen1Execute();
    QVERIFY(!seen.save);
    QCOMPARE(seen.title, QString("open File"));
    QVERIFY(seen.options & odMultiSelect);
    QCOMPARE(form->editors().size(), 3);  // the same file twice gives two windows
    QCOMPARE(form->dxBarMRUListItem1.items(), QStringList({file("one.tc"), file("two.tc")}));
    form->close();
  }

  // Another program changes a file opened with File > Open, twice: each change is asked about
  // as the system reports it; after "keep" the text is the window's and counts as modified,
  // and the next change asks again.
  void fileWatchAsksAtEveryOutsideChange() {
    writeFile(file("w.tc"), "mine0\n");
    auto form = start();
    SetFileDialogAnswer([&](const FileDialogRequest&) { return QStringList{file("w.tc")}; });
    form->FileOpen1Execute();
    TMDIChild* child = form->FindEditor(file("w.tc"));
    QVERIFY(child != nullptr);
    QCOMPARE(form->fileWatch().files(), QStringList{file("w.tc")});
    const auto questions = [&] {
      int n = 0;
      for (const MessageBoxRequest& r : asked()) n += r.text.contains("changed in the background");
      return n;
    };
    QTest::qWait(1500);
    QCOMPARE(questions(), 0);  // nothing changed

    // The other program writes the same number of bytes each time, within the same second.
    const auto outside = [&](const char* text) {
      QProcess writer;
      writer.start("/bin/sh", {"-c", QString("printf '%1' > \"$0\"").arg(text), file("w.tc")});
      QVERIFY(writer.waitForFinished(kWaitMs));
      QCOMPARE(writer.exitCode(), 0);
    };
    next_answer_ = mrNo;
    outside("other1\\n");
    QTRY_COMPARE_WITH_TIMEOUT(questions(), 1, kWaitMs);
    QCOMPARE(asked().last().text, QString("File w.tc has been changed in the background. Reload?"));
    QCOMPARE(asked().last().buttons, MsgDlgButtons(mbYes | mbNo));
    QCOMPARE(child->SynMem1->text(), QString("mine0\n"));
    QVERIFY(child->modified);  // it differs from the file now
    QCOMPARE(child->windowTitle(), QString("w.tc *"));
    QTest::qWait(1500);
    QCOMPARE(questions(), 1);  // kept: the same change is not asked about again

    next_answer_ = mrYes;
    outside("other2\\n");
    QTRY_COMPARE_WITH_TIMEOUT(questions(), 2, kWaitMs);
    QCOMPARE(child->SynMem1->text(), QString("other2\n"));
    QVERIFY(!child->modified);
    QCOMPARE(form->fileWatch().files(), QStringList{file("w.tc")});
    form->close();
  }

  // Ctrl+S right after another program wrote the file (before the watch's next tick) asks first;
  // reloading leaves the other program's text on disk, keeping writes the window's.
  void savingAfterAnOutsideChangeAsksFirst() {
    writeFile(file("s.tc"), "mine\n");
    auto form = start({file("s.tc")});
    TMDIChild* child = form->FindEditor(file("s.tc"));
    QVERIFY(child != nullptr);
    form->Timer1->stop();
    QTest::keyClicks(child->SynMem1, "x");
    writeFile(file("s.tc"), "theirs\n");
    next_answer_ = mrYes;
    form->FileSave1Execute();
    QCOMPARE(asked().size(), 1);
    QCOMPARE(fileBytes(file("s.tc")), QByteArray("theirs\n"));
    QCOMPARE(child->SynMem1->text(), QString("theirs\n"));

    QTest::keyClicks(child->SynMem1, "y");
    writeFile(file("s.tc"), "theirs2\n");
    next_answer_ = mrNo;
    form->FileSave1Execute();
    QCOMPARE(asked().size(), 2);
    QCOMPARE(fileBytes(file("s.tc")), QByteArray("ytheirs\n"));
    QVERIFY(!child->modified);
    form->FileSave1Execute();  // nothing changed outside since: no question
    QCOMPARE(asked().size(), 2);
    form->close();
  }

  // Save As over another existing file (in another folder) asks, naming it, with No as the
  // default; No opens the dialog again on that file in its folder, Yes writes over it. The
  // window's own file and a new name are not asked about.
  void saveAsOverAnotherFileAsksFirst() {
    QVERIFY(QDir(dir_.path()).mkpath("elsewhere"));
    const QString other = file("elsewhere/other.tc");
    writeFile(file("src.tc"), "int a;\n");
    writeFile(other, "keep me\n");
    auto form = start({file("src.tc")});
    TMDIChild* child = form->FindEditor(file("src.tc"));
    QVERIFY(child != nullptr);
    QStringList offered;
    QStringList answers = {other, other, other};
    SetFileDialogAnswer([&](const FileDialogRequest& r) {
      offered << r.file_name;
      return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
    });
    // No, then cancel: nothing is written.
    next_answer_ = mrNo;
    form->FileSaveAs1Execute();
    QCOMPARE(asked().size(), 3);
    QCOMPARE(asked()[0].text, QString("The file %1 already exists. Overwrite it?").arg(other));
    QCOMPARE(asked()[0].kind, mtWarning);
    QCOMPARE(asked()[0].default_button, MsgDlgButtons(mbNo));
    QCOMPARE(offered, QStringList({"", other, other, other}));
    QCOMPARE(fileBytes(other), QByteArray("keep me\n"));
    QCOMPARE(child->path, file("src.tc"));
    // Yes writes over it.
    answers = {other};
    next_answer_ = mrYes;
    form->FileSaveAs1Execute();
    QCOMPARE(asked().size(), 4);
    QCOMPARE(fileBytes(other), QByteArray("int a;\n"));
    QCOMPARE(child->path, other);
    // Its own file again, and a new name: no question.
    for (const char* name : {"elsewhere/other.tc", "new.tc"}) {
      answers = {file(name)};
      form->FileSaveAs1Execute();
      QCOMPARE(asked().size(), 4);
      QCOMPARE(child->path, file(name));
    }
    form->close();
  }

  // The real save dialog: a path typed into another folder, No at the overwrite question, and
  // the dialog opens again in that folder with that file's name; nothing is written.
  void saveAsDialogReopensWhereTheUserWas() {
    QVERIFY(QDir(dir_.path()).mkpath("far"));
    const QString other = file("far/taken.tc");
    writeFile(other, "keep\n");
    writeFile(file("src2.tc"), "x\n");
    auto form = start({file("src2.tc")});
    next_answer_ = mrNo;
    int shown = 0;
    QString second_folder;
    QString second_name;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* field = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
      if (field == nullptr || !dialog->isVisible()) return;
      if (++shown == 1) {
        field->setText(other);
        QTest::keyClick(field, Qt::Key_Return);
      } else {
        second_folder = dialog->directory().absolutePath();
        second_name = field->text();
        dialog->reject();
      }
    });
    answer.start(20);
    form->FileSaveAs1Execute();
    QCOMPARE(shown, 2);
    QCOMPARE(asked().size(), 1);
    QVERIFY2(asked()[0].text.contains(other), qPrintable(asked()[0].text));
    QCOMPARE(second_folder, QFileInfo(other).absolutePath());
    QCOMPARE(second_name, QString("taken.tc"));
    QCOMPARE(fileBytes(other), QByteArray("keep\n"));
    form->close();
  }

  void damagedSettingsAreKeptAsideAndStartUpGoesOn() {
    QDir().mkpath(QFileInfo(configFile()).path());
    writeFile(configFile(), "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Main><IDEVersion>310</Ma");
    auto form = start();
    QVERIFY(!form->settingsProblem().isEmpty());
    QVERIFY(QFile::exists(configFile() + ".bad"));
    QTRY_COMPARE(asked().size(), 1);
    QCOMPARE(asked()[0].kind, int(mtWarning));
    form->close();
    // The next start reads the sound file written at closing and says nothing.
    auto again = start();
    QVERIFY(again->settingsProblem().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(asked().size(), 1);
    again->close();
  }

  void valuesOfTheWrongKindCountAsMissing() {
    {
      IdeSettings s;
      s.storage().WriteString("\\MainForm.rsMainPropSaver\\siLangDispatcher1.ActiveLanguage",
                              "klingon");
      s.storage().WriteString("\\MainForm.rsMainPropSaver\\IDE_Style", "shiny");
      s.storage().WriteString("\\MainForm.rsMainPropSaver\\FormPlacement", "1,2,x");
      s.storage().WriteString("\\OptIDEForm.rsPropSaver1\\LMDSpinEdit1.Value", "often");
      QDir().mkpath(QFileInfo(configFile()).path());
      QVERIFY(s.save());
    }
    auto form = start();
    QVERIFY(form->settingsProblem().isEmpty());
    QCOMPARE(LangDispatcher::instance().activeLanguage(), kLangEnglish);
    QCOMPARE(form->update_days, 1);
    QCOMPARE(form->ide_style, 0);
    form->close();
  }

  void storedLexerFormatsAndEditorSettingsReachTheEditors() {
    const QString formats = "\\MainForm.rsMainPropSaver\\SyntAnal7.Formats.";
    {
      IdeSettings s;
      s.storage().WriteString(formats + "Font.Color", "\"clBlack,clRed\"");
      s.storage().WriteString(formats + "Font.Height", "\"-16\"");  // pixels, as stored
      s.storage().WriteInteger("\\MDIChild.rsPropSaver1\\SynMem1.TabList.AsString", 6);
      QDir().mkpath(QFileInfo(configFile()).path());
      QVERIFY(s.save());
    }
    writeFile(file("f.tc"), "int f;\n");
    auto form = start({file("f.tc")});
    QTRY_COMPARE(form->editors().size(), 1);
    TMDIChild* child = form->editors().first();
    QsciLexer* lexer = child->SynMem1->lexer();
    QVERIFY(lexer != nullptr);
    QCOMPARE(lexer->color(1), QColor(255, 0, 0));
    QCOMPARE(lexer->font(0).pointSize(), 12);
    QCOMPARE(lexer->font(2).pointSize(), 10);
    QCOMPARE(child->SynMem1->tabWidth(), 6);
    // Formats loaded again reach the windows already open.
    form->applyLexerFormats();
    QCOMPARE(child->SynMem1->lexer()->color(1), QColor(255, 0, 0));
    QCOMPARE(child->SynMem1->tabWidth(), 6);
    form->close();
    // Closing writes the formats back.
    IdeSettings s;
    s.load();
    QVERIFY2(s.readString(formats + "Font.Color", "").startsWith("\"clBlack,clRed,"),
             qPrintable(s.readString(formats + "Font.Color", "")));
  }

  void syntaxTreeFollowsTheActiveEditor() {
    writeFile(file("s.tbas"), "Sub Blink(n As Integer)\nEnd Sub\nSub main()\nEnd Sub\n");
    writeFile(file("f.tc"), "int add(int a, int b)\n{\n  return a + b;\n}\n");
    auto form = start({file("s.tbas"), file("f.tc")});
    QTRY_COMPARE(form->editors().size(), 2);
    auto entries = [&] {
      QStringList out;
      for (int i = 0; i < form->SyntaxTreeView1->topLevelItemCount(); ++i)
        out << form->SyntaxTreeView1->topLevelItem(i)->text(0);
      return out;
    };
    QCOMPARE(form->SyntaxTreeView1->editor(), form->active_child);
    QTRY_COMPARE(entries(), QStringList{"add(int a, int b)"});
    form->activateEditor(form->FindEditorByCaption("s.tbas"));
    QTRY_COMPARE(entries(), (QStringList{"Blink()", "main()"}));
    // Closing the shown editor detaches the tree; the next window takes it.
    form->FindEditorByCaption("s.tbas")->parentWidget()->close();
    QTRY_COMPARE(form->editors().size(), 1);
    QCOMPARE(form->SyntaxTreeView1->editor(), form->FindEditorByCaption("f.tc"));
    form->close();
    QCOMPARE(form->SyntaxTreeView1->editor(), nullptr);
  }

  void exceptionLeavingAnEventIsShownAndTheProgramGoesOn() {
    auto form = start();
    QTimer::singleShot(0, form.get(), [] { throw std::runtime_error("internal error"); });
    QTRY_COMPARE(asked().size(), 1);
    QCOMPARE(asked()[0].text, QString("internal error"));
    QCOMPARE(asked()[0].kind, int(mtError));
    QVERIFY(form->isVisible());
    form->close();
  }

  void restartBringsBackLanguageRecentListsAndPlacement() {
    writeFile(file("r.tc"), "int r;\n");
    writeFile(file("proj.tprj"), "");
    {
      auto form = start({file("r.tc"), file("proj.tprj")});
      LangDispatcher::instance().setActiveLanguage(kLangGerman);
      form->setGeometry(120, 90, 700, 520);
      QCoreApplication::processEvents();
      form->close();
    }
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    auto form = start();
    QCOMPARE(LangDispatcher::instance().activeLanguage(), kLangGerman);
    QCOMPARE(form->dxBarMRUListItem1.items(), QStringList{file("r.tc")});
    QCOMPARE(form->dxBarMRUListItem2.items(), QStringList{file("proj.tprj")});
    QCOMPARE(form->size(), QSize(700, 520));
    IdeSettings s;
    s.load();
    QCOMPARE(s.readInteger("\\IDEVersion", 0), 1 * 256 + 54);
    form->close();
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  MainFormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_form_test.moc"
