// How long F9 takes to list a build's messages: a project whose source makes the compiler
// report 4,000 and 40,000 errors, built from the main window with the real gpp and tarncomp,
// against the same two tools run directly. The window's share (F9 less the tools) is the cost
// of the message list. Target: 4,000 messages appear in well under a second.
#include "../build/real_tools.hpp"
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "build_controller.hpp"
#include "compile_input.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "message_box.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// One tool as the build starts it, waited for without an event loop; milliseconds.
double runDirect(const QString& program, const QStringList& args, const QString& folder) {
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.setWorkingDirectory(folder);
  p.start(program, args);
  p.closeWriteChannel();
  p.waitForFinished(-1);
  p.readAllStandardOutput();
  p.readAllStandardError();
  return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

class BuildMessagesBench : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    if (!tarn::build::HaveRealTools(tarn::build::RealTools())) QSKIP("gpp or avra missing");
    QVERIFY(dir_.isValid());
    QVERIFY(QDir(dir_.path()).mkpath("prog/Interpreter") && QDir(dir_.path()).mkpath("prj"));
    writeFile(dir_.filePath("prog/Interpreter/interp_kaldo.bin"), QByteArray(4096, '\x5a'));
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrYes); });
  }
  void cleanupTestCase() { SetMessageBoxAnswer({}); }

  void messagesOfABuild_data() {
    QTest::addColumn<int>("errors");
    QTest::newRow("4000") << 4000;
    QTest::newRow("40000") << 40000;
  }
  void messagesOfABuild() {
    QFETCH(int, errors);
    const QString prj = dir_.filePath("prj");
    QByteArray source = "int h;\nvoid main(void) {\n";
    for (int i = 0; i < errors; ++i) source += "  h = = 2;\n";
    writeFile(prj + "/main.tc", source + "}\n");

    const tarn::build::BuildTools tools = tarn::build::RealTools();
    TMainForm form{MainFormStart{}};
    form.show();
    QCoreApplication::processEvents();
    form.prj_state = 1;
    form.prj_chip = 1;
    form.prj_folder = prj;
    form.prj_name = "demo";
    form.prj_files = {prj + "/main.tc"};
    form.program_folder = dir_.filePath("prog");
    form.build_controller->setTools(tools);
    form.build_controller->Compile1Execute();  // warm
    QVERIFY(form.HTMListBox2->count() > errors);

    std::vector<double> window, direct;
    for (int run = 0; run < 3; ++run) {
      QElapsedTimer t;
      t.start();
      form.build_controller->Compile1Execute();
      window.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const int listed = form.HTMListBox2->count();
    form.close();

    // The same compile input, and the same two tools on it.
    tarn::build::CompileInputSpec spec;
    spec.chip = 1;
    spec.language = 2;
    spec.program_folder = dir_.filePath("prog");
    spec.sources = {prj + "/main.tc"};
    const QString inc = prj + "/demo.inc", tmp = prj + "/demo.tmp";
    writeFile(inc,
              tarn::build::BuildCompileInput(spec, {4096, {}}, QDateTime::currentDateTime()).bytes);
    for (int run = 0; run < 3; ++run) {
      const double gpp =
          runDirect(tools.gpp, {"-o", tmp, "--includemarker", "#line@?@\"?\"", inc}, prj);
      const double compiler = runDirect(tools.tarncomp, {"-lang_eng", tmp}, prj);
      direct.push_back(gpp + compiler);
    }
    std::sort(window.begin(), window.end());
    std::sort(direct.begin(), direct.end());
    const double f9 = window[1], tools_alone = direct[1];
    qInfo(
        "BENCH %d compiler errors: %d lines listed; F9 %.0f ms, tools alone %.0f ms, "
        "the window's share %.0f ms (medians of 3)",
        errors, listed, f9, tools_alone, f9 - tools_alone);
    if (errors == 4000) QVERIFY2(f9 - tools_alone < 1000, "4,000 messages took a second or more");
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  BuildMessagesBench bench;
  return QTest::qExec(&bench, argc, argv);
}

#include "build_messages_bench.moc"
