// SIGTERM and SIGHUP during a build, sent to a started environment process: the process ends
// by itself (not killed by the signal), its tool is gone, and so are the build's scratch files:
// the header-copy folder and the build's own folder with the compile input. The process is this test program started
// again as the environment (--build-child): the real main window with the signal handling that
// tarnide installs, a project, a preprocessor that hangs, and F9. And the same signals while a
// message box waits, at start-up before the main loop runs or from a command in it
// (--box-child): the process ends and nothing after the box runs.
#include "../build/process_watch.hpp"
#include "build_controller.hpp"
#include "end_signals.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "message_box.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kDeadlineMs = 30000;

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The environment with a project in `folder` whose preprocessor is `gpp`; F9 once it runs.
int runBuildChild(int argc, char** argv) {
  IdeApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  TMainForm form{MainFormStart{}};
  form.show();
  form.prj_state = 1;
  form.prj_chip = 1;
  form.prj_folder = folder;
  form.prj_name = QStringLiteral("demo");
  form.prj_files = {folder + QStringLiteral("/main.tc")};
  form.program_folder = folder + QStringLiteral("/prog");
  tarn::build::BuildTools tools;
  tools.gpp = QString::fromLocal8Bit(argv[3]);
  tools.tarncomp = tools.avra = QStringLiteral("/bin/false");
  form.build_controller->setTools(tools);
  form.build_controller->updateActions();
  EndSessionOnSignals(form);
  QTimer::singleShot(0, &form, [&form] {
    form.activateWindow();
    if (QTest::qWaitForWindowActive(&form, kDeadlineMs)) QTest::keyClick(&form, Qt::Key_F9);
  });
  return RunMainLoop();
}

// The environment started as tarnide starts it, with a message box that waits: at start-up
// ("startup": a project on the command line that is not there) or from a command once the main
// loop runs ("command"). `folder` gets "box-open" while the box shows and "went-on" once the
// code that waited on the box goes on.
int runBoxChild(int argc, char** argv) {
  IdeApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  const bool at_startup = QByteArray(argv[3]) == "startup";
  const auto mark = [folder](const char* name) {
    QFile f(folder + u'/' + QLatin1String(name));
    (void)f.open(QIODevice::WriteOnly);
  };
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [mark] {
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) mark("box-open");
  });
  watch.start(20);
  TMainForm::StartInfo start;
  if (at_startup) start.arguments = {folder + QStringLiteral("/gone.tprj")};
  TMainForm form(std::move(start));
  EndSessionOnSignals(form);
  form.show();
  if (at_startup) {
    mark("went-on");
  } else {
    QTimer::singleShot(0, &form, [mark] {
      ShowMessageBox(QStringLiteral("A command asks."), mtConfirmation, mbYes | mbNo);
      mark("went-on");
    });
  }
  return RunMainLoop();
}

QStringList scratchFolders(const QString& temp) {
  return QDir(temp).entryList({QStringLiteral("tarn-gpp-*")}, QDir::Dirs | QDir::Hidden);
}

// The build's own folders in the project folder.
QStringList workFolders(const QString& project) {
  return QDir(project).entryList({QStringLiteral(".tarn-build-*")}, QDir::Dirs | QDir::Hidden);
}

}  // namespace

class EndSignalTest : public QObject {
  Q_OBJECT

 private slots:
  void signalDuringABuildLeavesNoToolAndNoScratchFiles_data() {
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void signalDuringABuildLeavesNoToolAndNoScratchFiles() {
    QFETCH(int, signal_number);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath("prj");
    const QString temp = dir.filePath("tmp");
    const QString pid_file = dir.filePath("tool.pid");
    QVERIFY(QDir().mkpath(temp));
    writeFile(project + "/main.tc", "#include \"inc.h\"\nvoid main(void) {\n}\n");
    writeFile(project + "/inc.h", "int h;\n");
    writeFile(project + "/prog/Interpreter/interp_kaldo.bin", QByteArray(4096, '\x5a'));
    const QString gpp = dir.filePath("hanging_gpp");
    writeFile(gpp, "#!/bin/sh\necho $$ > '" + pid_file.toUtf8() + "'\nexec sleep 600\n");
    QVERIFY(QFile::setPermissions(gpp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--build-child", project, gpp});
    QVERIFY(child.waitForStarted(kDeadlineMs));
    const auto kill_child = qScopeGuard([&] {
      if (child.state() != QProcess::NotRunning) child.kill();
      child.waitForFinished(kDeadlineMs);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile(pid_file).size() > 0, kDeadlineMs);
    const qint64 tool = tarn::build::PidInFile(pid_file);
    QVERIFY(tool > 0);
    // The build is under way: its scratch files are there.
    const QStringList work = workFolders(project);
    QCOMPARE(work.size(), 1);
    QVERIFY(QFile::exists(project + "/" + work.first() + "/demo.inc"));
    QCOMPARE(scratchFolders(temp).size(), 1);

    QCOMPARE(::kill(pid_t(child.processId()), signal_number), 0);
    QVERIFY(child.waitForFinished(kDeadlineMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(tarn::build::ProcessEnded(tool), kDeadlineMs);
    QCOMPARE(workFolders(project), QStringList());
    QVERIFY(!QFile::exists(project + "/demo.inc"));
    QCOMPARE(scratchFolders(temp), QStringList());
  }

  void signalWhileAMessageBoxWaitsEndsTheProgram_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("signal_number");
    for (const char* when : {"startup", "command"}) {
      QTest::addRow("%s, SIGTERM", when) << QString::fromLatin1(when) << int(SIGTERM);
      QTest::addRow("%s, SIGHUP", when) << QString::fromLatin1(when) << int(SIGHUP);
    }
  }
  void signalWhileAMessageBoxWaitsEndsTheProgram() {
    QFETCH(QString, when);
    QFETCH(int, signal_number);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--box-child", dir.path(), when});
    QVERIFY(child.waitForStarted(kDeadlineMs));
    const auto kill_child = qScopeGuard([&] {
      if (child.state() != QProcess::NotRunning) child.kill();
      child.waitForFinished(kDeadlineMs);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("box-open")), kDeadlineMs);

    QCOMPARE(::kill(pid_t(child.processId()), signal_number), 0);
    QVERIFY2(child.waitForFinished(kDeadlineMs), "the program runs on");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!QFile::exists(dir.filePath("went-on")), "the code after the box ran");
  }
};

int main(int argc, char** argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--build-child") return runBuildChild(argc, argv);
  if (argc == 4 && QByteArray(argv[1]) == "--box-child") return runBoxChild(argc, argv);
  QApplication app(argc, argv);
  EndSignalTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "end_signal_test.moc"
