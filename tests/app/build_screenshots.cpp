// Screenshots of the message list after a build with errors, in German and in English, into
// <build>/screenshots/.
#include "screenshot.hpp"
#include "active_language.hpp"
#include "build_controller.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "message_box.hpp"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Builds one small project with faulty sources twice, each time in a fresh main window under
// another language, and saves a picture of the window. The project's fields are set straight on
// the form, so no project file is needed, and both passes share the same temporary folder.
class BuildScreenshots : public QObject {
  Q_OBJECT

 private slots:
  void messageListInBothLanguages() {
    if (QStandardPaths::findExecutable("gpp").isEmpty()) QSKIP("gpp missing");
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("prog/Interpreter");
    QDir(dir.path()).mkpath("prj");
    // QFile creates no folders, so the mkpath calls must come first. A failed QVERIFY leaves only
    // this lambda: the test is marked failed but goes on.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    };
    write("prog/Interpreter/interp_virna.bin", QByteArray(20000, 'x'));
    // Both sources carry a doubled "=" on their third line, "level = = 1;" here and "v = = v" in
    // util.tbas.
    write("prj/main.tc", "int level;\nvoid main(void) {\n  level = = 1;\n  level = 2;\n}\n");
    write("prj/util.tbas",
          "' helpers\nSub helper(v As Integer) As Integer\n    v = = v\nEnd Sub\n");
    ScopedMessageBoxAnswer answer(mrOk);
    for (const int language : {kLangGerman, kLangEnglish}) {
      TMainForm form(MainFormStart{});
      form.resize(1000, 640);
      form.show();
      LangDispatcher::instance().setActiveLanguage(language);
      form.prj_state = 1;
      form.prj_chip = 2;
      form.prj_folder = dir.filePath("prj");
      form.prj_name = "demo";
      form.prj_files = {dir.filePath("prj/main.tc"), dir.filePath("prj/util.tbas")};
      form.program_folder = dir.filePath("prog");
      tarn::build::BuildTools tools;
      tools.gpp = QStandardPaths::findExecutable("gpp");
      // Empty if avra is not found, as only gpp's absence skips the test.
      tools.avra = QStandardPaths::findExecutable("avra");
      tools.tarncomp = TARNCOMP_PATH;
      form.build_controller->setTools(tools);
      form.build_controller->Compile1Execute();
      // Handles pending events, such as repaints, before the picture is taken.
      QCoreApplication::processEvents();
      saveScreenshot(form, language == kLangGerman ? "build_messages_de" : "build_messages_en");
      form.close();
    }
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  BuildScreenshots test;
  return QTest::qExec(&test, argc, argv);
}

#include "build_screenshots.moc"
