// Screenshots of the main window with a TarnC and a TarnBasic file in tabs (German and English)
// and of the about and version dialogs, written as PNG files into the build's screenshots folder.
#include "screenshot.hpp"
#include "screenshot_window.hpp"
#include "active_language.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "small_dialogs.hpp"
#include "editor_control.hpp"
#include "tmdi_child.hpp"

#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QtTest>

class AppScreenshots : public QObject {
  Q_OBJECT

 private:
 private slots:
  void init() {
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrNo); });
  }
  void cleanup() { SetMessageBoxAnswer({}); }

  void mainWindowWithBothLanguagesOfSource_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("german") << kLangGerman << "main_window_de";
    QTest::newRow("english") << kLangEnglish << "main_window_en";
  }

  void mainWindowWithBothLanguagesOfSource() {
    QFETCH(int, language);
    QFETCH(QString, name);
    TMainForm::StartInfo start;
    start.arguments = {TARN_EXAMPLES_DIR "/hello.tc", TARN_EXAMPLES_DIR "/hello.tbas"};
    TMainForm form(start);
    QVERIFY(ShowMainWindow(form, language, 2));
    form.HTMListBox2->addItem("hello.tc(12,5): Warning - example message");
    // The TarnC tab in front.
    form.activateEditor(form.FindEditorByCaption("hello.tc"));
    QTRY_COMPARE(form.active_child, form.FindEditorByCaption("hello.tc"));
    QTest::qWait(200);
    saveScreenshot(form, name);
    // The TarnBasic tab in front.
    form.activateEditor(form.FindEditorByCaption("hello.tbas"));
    QTRY_COMPARE(form.active_child, form.FindEditorByCaption("hello.tbas"));
    QTest::qWait(100);
    saveScreenshot(form, name + "_tbas");
    // The first Sub of the TarnBasic file folded.
    TMDIChild* basic = form.FindEditorByCaption("hello.tbas");
    const int sub_line =
        basic->SynMem1->text().left(basic->SynMem1->text().indexOf("Sub Blink")).count('\n');
    basic->toggleFold(sub_line);
    QTest::qWait(100);
    saveScreenshot(form, name + "_folded_sub");
    form.close();
  }

  void aboutAndVersionDialogs() {
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    TAboutBox about("1.54");
    about.show();
    QTest::qWait(50);
    saveScreenshot(about, "about_box");
    TDebugVersionForm version("1.54", QCoreApplication::applicationDirPath() + "/../../ide/app/");
    version.show();
    QTest::qWait(50);
    saveScreenshot(version, "version_dialog");
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Tarnis Pro IDE");
  QApplication::setApplicationVersion("1.54");
  AppScreenshots test;
  return QTest::qExec(&test, argc, argv);
}

#include "app_screenshots.moc"
