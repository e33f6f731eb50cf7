// Builds that tell the truth about their inputs, their tools and their folder. Each fixture is
// a real project folder built by tarn_build_project and by F9 in the main window, with the real
// gpp, tarncomp and avra, under the real condition: files that are missing or empty, a full
// disk, the file size limit, an include of a folder, a chain of 10,000 headers, links planted
// at the build's names, two builds at once, a build that was killed, a project file in UTF-8.
#include "../build/endless_macros.hpp"
#include "../build/real_tools.hpp"
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "build_controller.hpp"
#include "build_texts.hpp"
#include "editor_control.hpp"
#include "gpp_sources.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "tmdi_child.hpp"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

constexpr int kDeadlineMs = 60000;
// How deep includes may nest in a build.
constexpr int kMaxDepth = tarn::build::kMaxIncludeDepth;

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
  QVERIFY(f.write(bytes) == bytes.size());
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray projectText(const QByteArray& name, const QStringList& files) {
  QByteArray text = "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n<PrjName value=\"" +
                    name + "\"/>\n<Files>\n";
  for (qsizetype n = 0; n < files.size(); ++n)
    text += "<" + QByteArray::number(n) + " value=\"" + files[n].toUtf8() + "\"/>\n";
  return text + "</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n";
}

const QByteArray kCallsF = "void f $asm(\"USE_F\") (void);\nvoid main(void) {\n  f();\n}\n";

struct CliRun {
  bool ended = false;  // within the deadline
  bool crashed = false;
  int exit_code = -1;
  QString out;  // standard output, then the error output
};

// The file size limit of the calling process (and of what it starts), lifted again at the end;
// the signal it raises is ignored meanwhile, as tarnide does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

// Names in folder that start with prefix.
QStringList entriesStartingWith(const QString& folder, const QString& prefix) {
  return QDir(folder).entryList({prefix + "*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

}  // namespace

class BuildTruthWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;
  QString mount_;  // a small file system of the full-disk test, unmounted at the end

  QString prog() const { return dir_.filePath("prog"); }
  QString text(const char* key, const QStringList& args = {}) const {
    return tarn::build::BuildText(key, LangDispatcher::instance().activeLanguage(), args);
  }

  // A project folder named folder with the files (name, then text, in turn) and the project
  // file "<folder>/demo.tprj" listing sources; returns the project file's path.
  QString makeProject(const QString& folder, const QStringList& files, const QStringList& sources,
                      const QByteArray& name = "demo") {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (qsizetype i = 0; i + 1 < files.size(); i += 2)
      writeFile(QDir(folder).filePath(files[i]), files[i + 1].toUtf8());
    const QString tprj = QDir(folder).filePath("demo.tprj");
    writeFile(tprj, projectText(name, sources));
    return tprj;
  }

  // tarn_build_project on the project file. A run that outlives the deadline is killed.
  CliRun runCli(const QString& tprj, const std::function<void()>& in_child = {},
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess build;
    build.setProcessEnvironment(env);
    if (in_child) build.setChildProcessModifier(in_child);
    build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH), {"--program-folder", prog(), tprj});
    CliRun run;
    if (!build.waitForStarted(kDeadlineMs)) return run;
    run.ended = build.waitForFinished(kDeadlineMs);
    if (!run.ended) {
      build.kill();
      build.waitForFinished(-1);
    }
    run.crashed = build.exitStatus() == QProcess::CrashExit;
    run.exit_code = build.exitCode();
    run.out = QString::fromUtf8(build.readAllStandardOutput() + build.readAllStandardError());
    return run;
  }

  // A main window with the project's fields set (as an opened project sets them) and the real
  // tools.
  std::unique_ptr<TMainForm> window(const QString& folder, const QStringList& sources,
                                    const QString& name = "demo") {
    auto form = std::make_unique<TMainForm>(MainFormStart{});
    form->show();
    QCoreApplication::processEvents();
    form->prj_state = 1;
    form->prj_chip = 1;
    form->prj_folder = folder;
    form->prj_name = name;
    form->prj_files.clear();
    for (const QString& source : sources) form->prj_files << QDir(folder).filePath(source);
    form->program_folder = prog() + "/";
    form->build_controller->setTools(tarn::build::RealTools());
    form->build_controller->updateActions();
    return form;
  }

  // F9, returning once the build has ended. A build still running at the deadline is stopped
  // and the result is false: a build that hangs fails the test instead of hanging it.
  // while_building runs every 20 ms during the build.
  bool pressF9(TMainForm& form, const std::function<void()>& while_building = {}) {
    bool watchdog = false;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &form, [&] {
      if (!form.build_controller->building()) return;
      if (elapsed.elapsed() > kDeadlineMs) {
        watchdog = true;
        form.build_controller->StopBuild();
        return;
      }
      if (while_building) while_building();
    });
    poll.start();
    // The key goes to the window once it is the active one (a project just opened may still
    // be settling).
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form, 10000);
    QTest::keyClick(&form, Qt::Key_F9);
    poll.stop();
    return !watchdog && !form.build_controller->building();
  }

  QStringList lines(TMainForm& form) const {
    QStringList out;
    for (int i = 0; i < form.HTMListBox2->count(); ++i) out << form.HTMListBox2->item(i)->text();
    return out;
  }
  QStringList boxes() const {
    QStringList out;
    for (const MessageBoxRequest& r : answer_->requests()) out << r.text;
    return out;
  }

 private slots:
  void initTestCase() {
    if (!tarn::build::HaveRealTools(tarn::build::RealTools())) QSKIP("gpp or avra missing");
    QVERIFY(dir_.isValid());
    writeFile(dir_.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(4096, '\x5a'));
  }
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(mrOk);
  }
  void cleanup() {
    answer_.reset();
    if (!mount_.isEmpty()) ::umount2(QFile::encodeName(mount_).constData(), MNT_DETACH);
    mount_.clear();
  }

  // A source or assembler file that the project lists but that is not there is named, and the
  // build fails; an assembler file that is empty is named as empty (not as a corrupt HEX file).
  void missingInputsAreNamed_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("cli_exit");
    QTest::newRow("a missing source") << QStringList{"main.tc", "void main(void) {\n}\n"}
                                      << QStringList{"main.tc", "gone.tc"} << "BUILD_SOURCE_MISSING"
                                      << "gone.tc" << 2;
    QTest::newRow("a missing assembler file")
        << QStringList{"main.tc", kCallsF} << QStringList{"main.tc", "code.asm"}
        << "BUILD_SOURCE_MISSING"
        << "code.asm" << 2;
    QTest::newRow("an empty assembler file")
        << QStringList{"main.tc", kCallsF, "code.asm", ""} << QStringList{"main.tc", "code.asm"}
        << "BUILD_ASM_EMPTY"
        << "code.asm" << 1;
  }
  void missingInputsAreNamed() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, sources);
    QFETCH(QString, key);
    QFETCH(QString, named);
    QFETCH(int, cli_exit);
    const QString folder = dir_.filePath("missing");
    const QString tprj = makeProject(folder, files, sources);
    const QString expected = text(qPrintable(key), {QDir(folder).filePath(named)});

    const CliRun cli = runCli(tprj);
    QVERIFY2(cli.ended && !cli.crashed, qPrintable(cli.out));
    QCOMPARE(cli.exit_code, cli_exit);
    QVERIFY2(cli.out.contains(expected), qPrintable(cli.out));
    QVERIFY2(!cli.out.contains(text("IDS_80")), qPrintable(cli.out));
    QVERIFY(!QFile::exists(QDir(folder).filePath("demo.bc")));

    auto form = window(folder, sources);
    QVERIFY(pressF9(*form));
    QVERIFY2(boxes().contains(expected) || lines(*form).contains(expected),
             qPrintable((boxes() + lines(*form)).join('\n')));
    QVERIFY(!lines(*form).contains(text("IDS_80")));
    QVERIFY(!QFile::exists(QDir(folder).filePath("demo.bc")));
    form->close();
  }

  // The disk fills while the build runs: the preprocessed source does not fit. The build says
  // so and the compiler does not run on a cut file.
  void fullDiskIsTold() {
    if (::geteuid() != 0) QSKIP("mounting a small file system needs root");
    mount_ = dir_.filePath("disk");
    QDir().mkpath(mount_);
    if (::mount("tmpfs", QFile::encodeName(mount_).constData(), "tmpfs", 0, "size=256k") != 0) {
      const QString why = qt_error_string(errno);
      mount_.clear();
      QSKIP(qPrintable("cannot mount a tmpfs: " + why));
    }
    const QString folder = mount_ + "/prj";
    const QString tprj =
        makeProject(folder, {"main.tc", "int a;\nvoid main(void) {\n  a = 1;\n}\n"}, {"main.tc"});
    // The disk is filled up to one free page: the compile input fits, nothing more does.
    const QByteArray filler = QFile::encodeName(mount_ + "/filler");
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    const QByteArray page(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, page.constData(), page.size())) > 0;) size += n;
    QVERIFY(::ftruncate(fd, (size / 4096 - 1) * 4096) == 0);
    ::close(fd);
    const auto freePages = [&] {
      struct statvfs fs {};
      ::statvfs(QFile::encodeName(mount_).constData(), &fs);
      return qulonglong(fs.f_bavail) * fs.f_frsize / 4096;
    };
    QCOMPARE(freePages(), 1ull);
    // The line names the preprocessed source and says that the disk is full.
    const QString cannot_write = text("BUILD_WRITE_FAILED", {folder + "/demo.tmp", QString()});
    const auto toldFull = [&](const QStringList& lines) {
      for (const QString& l : lines)
        if (l.startsWith(cannot_write) && l.contains("full")) return true;
      return false;
    };

    const CliRun cli = runCli(tprj);
    QVERIFY2(cli.ended && !cli.crashed, qPrintable(cli.out));
    QCOMPARE(cli.exit_code, 1);
    QVERIFY2(toldFull(cli.out.split('\n')), qPrintable(cli.out));
    QVERIFY2(!cli.out.contains("main()"), qPrintable(cli.out));

    QCOMPARE(freePages(), 1ull);
    auto form = window(folder, {"main.tc"});
    QVERIFY(pressF9(*form));
    QVERIFY2(toldFull(lines(*form)), qPrintable(lines(*form).join('\n')));
    QCOMPARE(freePages(), 1ull);
    form->close();
  }

  // A tool stopped by the file size limit is told as such: here the assembler, whose listing
  // is larger than any other file of the build.
  void fileSizeLimitIsTold() {
    const QString folder = dir_.filePath("limit");
    QByteArray code = "f:\n";
    for (int i = 0; i < 3000; ++i) code += "  nop\n";
    code += "  ret\n";
    const QString tprj =
        makeProject(folder, {"main.tc", kCallsF, "code.asm", code}, {"main.tc", "code.asm"});
    constexpr rlim_t kLimit = 48 * 1024;
    const QString expected = text("BUILD_FILE_SIZE_LIMIT", {"avra"});

    const CliRun cli = runCli(tprj, [] {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = kLimit;
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    QVERIFY2(cli.ended && !cli.crashed, qPrintable(cli.out));
    QCOMPARE(cli.exit_code, 1);
    QVERIFY2(cli.out.contains(expected), qPrintable(cli.out));

    auto form = window(folder, {"main.tc", "code.asm"});
    {
      const FileSizeLimit limit(kLimit);
      QVERIFY(pressF9(*form));
    }
    QVERIFY2(lines(*form).contains(expected), qPrintable(lines(*form).join('\n')));
    QVERIFY(!QFile::exists(QDir(folder).filePath("demo.bc")));
    form->close();
  }

  // An include that names a folder is an error where it stands, before the preprocessor could
  // wait on it for ever.
  void includeOfAFolderIsAnError() {
    const QString folder = dir_.filePath("drivers-prj");
    const QString tprj = makeProject(
        folder, {"main.tc", "#include \"drivers\"\nvoid main(void) {\n}\n", "drivers/x.h", ""},
        {"main.tc"});
    const QString expected =
        text("BUILD_INCLUDE_NOT_FILE", {folder + "/main.tc", "1", folder + "/drivers"});

    const CliRun cli = runCli(tprj);
    QVERIFY2(cli.ended && !cli.crashed, qPrintable(cli.out));
    QCOMPARE(cli.exit_code, 1);
    QVERIFY2(cli.out.contains(expected), qPrintable(cli.out));

    auto form = window(folder, {"main.tc"});
    QVERIFY(pressF9(*form));
    QVERIFY2(lines(*form).contains(expected), qPrintable(lines(*form).join('\n')));
    // The message is located: F9 opened the include's line.
    QVERIFY(form->active_child);
    QCOMPARE(form->active_child->path, folder + "/main.tc");
    QCOMPARE(form->mark_line, 0);
    form->close();
  }

  // A chain of 10,000 headers, each including the next, ends with one message at the include
  // that goes too deep: no crash, no stack overflow, and the window stays.
  void deepHeaderChainEndsWithAMessage() {
    const QString folder = dir_.filePath("chain");
    QStringList files{"main.tc", "#include \"h0.h\"\nvoid main(void) {\n}\n"};
    for (int i = 0; i < 10000; ++i)
      files << QString("h%1.h").arg(i)
            << (i + 1 < 10000 ? QString("#include \"h%1.h\"\n").arg(i + 1) : "int end;\n");
    const QString tprj = makeProject(folder, files, {"main.tc"});
    const QString expected = text("BUILD_INCLUDE_TOO_DEEP",
                                  {folder + QString("/h%1.h").arg(kMaxDepth - 1), "1",
                                   QString("h%1.h").arg(kMaxDepth), QString::number(kMaxDepth)});

    const CliRun cli = runCli(tprj);
    QVERIFY2(cli.ended && !cli.crashed, qPrintable(cli.out));
    QCOMPARE(cli.exit_code, 1);
    QVERIFY2(cli.out.contains(expected), qPrintable(cli.out.right(2000)));

    auto form = window(folder, {"main.tc"});
    QVERIFY(pressF9(*form));
    QVERIFY2(lines(*form).contains(expected), qPrintable(lines(*form).join('\n').right(2000)));
    QVERIFY(form->isVisible());
    form->close();
  }

  // A running build is stopped from the window, which stays open: Escape, F9 once more, or the
  // menu's "Stop Build". The preprocessor works on macros that never end.
  void runningBuildIsStoppedFromTheWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Escape in an editor") << "escape in editor";
    QTest::newRow("F9 again") << "f9";
    QTest::newRow("the menu's action") << "menu";
  }
  void runningBuildIsStoppedFromTheWindow() {
    QFETCH(QString, how);
    const QString folder = dir_.filePath("endless");
    makeProject(folder, {"main.tc", tarn::build::EndlessMacros()}, {"main.tc"});
    auto form = window(folder, {"main.tc"});
    auto* stop = form->findChild<QAction*>("StopBuild1");
    QVERIFY(stop);
    QVERIFY(!stop->isEnabled());
    QVERIFY(form->build_controller->menu()->actions().contains(stop));
    QCOMPARE(stop->text(), QString("&Stop Build"));
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    QCOMPARE(stop->text(), QString::fromUtf8("Übersetzung &abbrechen"));
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    // The source is open in an editor, which has the focus.
    tarn::editor::TMDIChild* child = nullptr;
    if (how == "escape in editor") {
      child = form->OpenEditor(folder + "/main.tc");
      QVERIFY(child);
    }

    bool sent = false;
    const bool ended = pressF9(*form, [&] {
      // The title line is there once the preprocessor is about to run or runs.
      if (sent || form->build_controller->messages().size() < 1) return;
      sent = true;
      QVERIFY(stop->isEnabled());
      if (how == "escape") {
        QTest::keyClick(form.get(), Qt::Key_Escape);
      } else if (how == "escape in editor") {
        child->SynMem1->setFocus();
        QVERIFY(QApplication::focusWidget() == child->SynMem1);
        QTest::keyClick(child->SynMem1, Qt::Key_Escape);
      } else if (how == "f9") {
        QTest::keyClick(form.get(), Qt::Key_F9);
      } else {
        form->build_controller->menu()->aboutToShow();
        stop->trigger();
      }
    });
    QVERIFY2(ended, qPrintable(lines(*form).join('\n')));
    QVERIFY(sent);
    QCOMPARE(lines(*form).last(), text("BUILD_STOPPED", {"gpp"}));
    QVERIFY(form->isVisible());
    QVERIFY(form->build_controller->Compile1->isEnabled());
    QVERIFY(!stop->isEnabled());
    QVERIFY(!QFile::exists(folder + "/demo.inc"));
    QVERIFY(!QFile::exists(folder + "/demo.tmp"));
    form->close();
  }

  // A link planted at one of the names the build writes in the project folder is refused with
  // a message; the file it points at stays untouched and the link stays a link. The build's
  // scratch files live in its private folder: a link at one of their former names is none of
  // the build's business, and the file it points at stays untouched all the same.
  void linksAtTheBuildsNamesAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    for (const char* name :
         {"demo.bca", "asm.lst", "demo.bc", "demo.tcsym", "demo.map", "demo.def"})
      QTest::newRow(name) << name << true;
    for (const char* name : {"demo.inc", "demo.tmp", "$demo.asm", "$demo.hex"})
      QTest::newRow(name) << name << false;
  }
  void linksAtTheBuildsNamesAreRefused() {
    QFETCH(QString, name);
    QFETCH(bool, refused);
    const QString folder = dir_.filePath("linked");
    const QString tprj = makeProject(folder, {"main.tc", kCallsF, "code.asm", "f:\n  ret\n"},
                                     {"main.tc", "code.asm"});
    const QString victim = dir_.filePath("victim.txt");
    writeFile(victim, "keep me\n");
    const QString link = QDir(folder).filePath(name);
    QVERIFY(QFile::link(victim, link));
    const QString expected = text("BUILD_LINK_REFUSED", {link});

    const CliRun cli = runCli(tprj);
    QVERIFY2(cli.ended && !cli.crashed, qPrintable(cli.out));
    QCOMPARE(cli.exit_code, refused ? 2 : 0);
    QCOMPARE(cli.out.contains(expected), refused);
    QCOMPARE(readFile(victim), QByteArray("keep me\n"));
    QVERIFY(QFileInfo(link).isSymLink());

    auto form = window(folder, {"main.tc", "code.asm"});
    QVERIFY(pressF9(*form));
    QCOMPARE(boxes().contains(expected), refused);
    QCOMPARE(readFile(victim), QByteArray("keep me\n"));
    QVERIFY(QFileInfo(link).isSymLink());
    form->close();
  }

  // Two projects with the same output name in one folder, built at the same time by two
  // processes: each build compiles its own sources and reports its own result. x holds an
  // error, y none; whichever ends last, the byte code left is never x's.
  void concurrentBuildsOfOneOutputNameDoNotMix() {
    const QString folder = dir_.filePath("shared");
    QDir(folder).removeRecursively();
    // Long enough for the two builds to overlap, small enough for the module's memory.
    QByteArray x = "void main(void) {\n", y = x;
    for (int i = 0; i < 2000; ++i) {
      x += "  xv" + QByteArray::number(i % 300) + " = " + QByteArray::number(i) + ";\n";
      y += "  yv" + QByteArray::number(i % 300) + " = " + QByteArray::number(i) + ";\n";
    }
    QByteArray xg, yg;
    for (int i = 0; i < 300; ++i) {
      xg += "int xv" + QByteArray::number(i) + ";\n";
      yg += "int yv" + QByteArray::number(i) + ";\n";
    }
    writeFile(folder + "/x.tc", xg + x + "  x_fault = = 1;\n}\n");
    writeFile(folder + "/y.tc", yg + y + "}\n");
    writeFile(folder + "/x.tprj", projectText("out", {"x.tc"}));
    writeFile(folder + "/y.tprj", projectText("out", {"y.tc"}));
    // y alone, for the byte code it gives.
    const CliRun alone = runCli(folder + "/y.tprj");
    QCOMPARE(alone.exit_code, 0);
    const QByteArray y_code = readFile(folder + "/out.bc");
    QVERIFY(!y_code.isEmpty());

    for (int round = 0; round < 4; ++round) {
      QProcess first, second;
      QProcess& px = round % 2 ? second : first;
      QProcess& py = round % 2 ? first : second;
      const auto start = [&](QProcess& p, const QString& tprj) {
        p.start(QStringLiteral(TARN_BUILD_PROJECT_PATH), {"--program-folder", prog(), tprj});
      };
      start(first, folder + (round % 2 ? "/y.tprj" : "/x.tprj"));
      start(second, folder + (round % 2 ? "/x.tprj" : "/y.tprj"));
      QVERIFY(px.waitForFinished(kDeadlineMs) && py.waitForFinished(kDeadlineMs));
      const QString out_x =
          QString::fromUtf8(px.readAllStandardOutput() + px.readAllStandardError());
      const QString out_y =
          QString::fromUtf8(py.readAllStandardOutput() + py.readAllStandardError());
      const QString both = "round " + QString::number(round) + "\nx:\n" + out_x + "\ny:\n" + out_y;
      QVERIFY2(px.exitCode() == 1 && out_x.contains(folder + "/x.tc(") && !out_x.contains("y.tc"),
               qPrintable(both));
      QVERIFY2(py.exitCode() == 0 && !out_y.contains("x.tc"), qPrintable(both));
      if (QFile::exists(folder + "/out.bc"))
        QVERIFY2(readFile(folder + "/out.bc") == y_code, qPrintable(both));
    }

    // The window's build waits for one that runs, and then builds its own.
    QProcess other;
    auto form = window(folder, {"x.tc"}, "out");
    bool started = false;
    QVERIFY(pressF9(*form, [&] {
      if (started) return;
      started = true;
      other.start(QStringLiteral(TARN_BUILD_PROJECT_PATH),
                  {"--program-folder", prog(), folder + "/y.tprj"});
    }));
    QVERIFY(other.waitForFinished(kDeadlineMs));
    QCOMPARE(other.exitCode(), 0);
    const QStringList listed = lines(*form);
    QVERIFY2(!listed.filter(folder + "/x.tc(").isEmpty() && listed.filter("y.tc").isEmpty(),
             qPrintable(listed.join('\n')));
    form->close();
  }

  // A processor number outside the models' is said by F9, not ignored.
  void processorOutsideTheModelsIsSaid() {
    const QString folder = dir_.filePath("chip");
    makeProject(folder, {"main.tc", "void main(void) {\n}\n"}, {"main.tc"});
    auto form = window(folder, {"main.tc"});
    form->prj_chip = 5;
    form->build_controller->updateActions();
    QVERIFY(pressF9(*form));
    QCOMPARE(boxes(), QStringList{text("BUILD_BAD_CHIP", {"5"})});
    QVERIFY(!QFile::exists(folder + "/demo.bc"));
    form->close();
  }

  // The headers' prepared copies of a build that was killed are removed by the next build,
  // from tarn_build_project and from the window.
  void killedBuildsHeaderCopiesGoAtTheNextBuild() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp.path());
    const QString endless = dir_.filePath("killed");
    const QString endless_tprj = makeProject(
        endless,
        {"main.tc", "#include \"h.h\"\n" + tarn::build::EndlessMacros(), "h.h", "int h;\n"},
        {"main.tc"});
    const QString clean = dir_.filePath("clean");
    const QString clean_tprj = makeProject(
        clean, {"main.tc", "#include \"h.h\"\nvoid main(void) {\n  h = 1;\n}\n", "h.h", "int h;\n"},
        {"main.tc"});

    // Starts a build that hangs in the preprocessor and kills it there.
    const auto killBuild = [&] {
      QProcess build;
      build.setProcessEnvironment(env);
      build.start(QStringLiteral(TARN_BUILD_PROJECT_PATH),
                  {"--program-folder", prog(), endless_tprj});
      QVERIFY(build.waitForStarted(kDeadlineMs));
      // The build's private folder holds the compile input once the preprocessor is about to
      // run.
      const auto inputWritten = [&] {
        for (const QString& work : entriesStartingWith(endless, ".tarn-build-"))
          if (QFile::exists(endless + "/" + work + "/demo.inc")) return true;
        return false;
      };
      QElapsedTimer elapsed;
      elapsed.start();
      while (!inputWritten() && elapsed.elapsed() < kDeadlineMs) QTest::qWait(20);
      QVERIFY(inputWritten());
      ::kill(pid_t(build.processId()), SIGKILL);
      QVERIFY(build.waitForFinished(kDeadlineMs));
      QCOMPARE(entriesStartingWith(temp.path(), "tarn-gpp-").size(), 1);
      // The killed build's own folder goes too, so that the next kill waits for its build.
      for (const QString& work : entriesStartingWith(endless, ".tarn-build-"))
        QDir(endless + "/" + work).removeRecursively();
    };

    killBuild();
    const CliRun cli = runCli(clean_tprj, {}, env);
    QCOMPARE(cli.exit_code, 0);
    QCOMPARE(entriesStartingWith(temp.path(), "tarn-gpp-"), QStringList());

    killBuild();
    const QByteArray old_temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    auto form = window(clean, {"main.tc"});
    const bool ended = pressF9(*form);
    if (old_temp.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", old_temp);
    QVERIFY(ended);
    QCOMPARE(entriesStartingWith(temp.path(), "tarn-gpp-"), QStringList());
    QVERIFY(QFile::exists(clean + "/demo.bc"));
    form->close();
  }

  // A project file written by hand in UTF-8, without an encoding declaration, is read as UTF-8:
  // the outputs carry the name as written.
  void projectFileInUtf8IsReadAsUtf8() {
    const QString folder = dir_.filePath("utf8");
    const QString tprj = makeProject(folder, {"main.tc", "void main(void) {\n}\n"}, {"main.tc"},
                                     QString::fromUtf8("Müll").toUtf8());
    const QString bc = folder + QString::fromUtf8("/Müll.bc");

    const CliRun cli = runCli(tprj);
    QCOMPARE(cli.exit_code, 0);
    QVERIFY2(QFile::exists(bc), qPrintable(QDir(folder).entryList().join(", ")));
    QFile::remove(bc);

    auto form = std::make_unique<TMainForm>(MainFormStart{});
    form->show();
    form->LoadProject(tprj);
    QCOMPARE(form->prj_name, QString::fromUtf8("Müll"));
    form->program_folder = prog() + "/";
    form->build_controller->setTools(tarn::build::RealTools());
    form->build_controller->updateActions();
    QVERIFY(pressF9(*form));
    QVERIFY2(QFile::exists(bc), qPrintable((QDir(folder).entryList() + lines(*form)).join(", ")));
    form->close();
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  BuildTruthWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "build_truth_window_test.moc"
