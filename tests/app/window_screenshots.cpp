// Screenshots on a 1280x800 screen, in German and English: the first start (the whole screen
// with the main window where it opens), the options dialog (its IDE and compiler pages), the
// hardware dialog and the box that tells a module of another model. Written as PNG files into
// the build's screenshots folder.
#include "test_settings_folder.hpp"
#include "offscreen_screen.hpp"
#include "screenshot.hpp"
#include "window_input.hpp"
#include "active_language.hpp"
#include "ide_application.hpp"
#include "ide_settings.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "opt_ide_form.hpp"
#include "small_dialogs.hpp"
#include "tmdi_child.hpp"

#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

using tarn::options::TOptIDEForm;

class WindowScreenshots : public QObject {
  Q_OBJECT

 private:
  static QString suffix(int language) {
    return language == kLangGerman ? QStringLiteral("_de") : QStringLiteral("_en");
  }
  // A main window started with the language stored in its settings (no placement stored).
  static std::unique_ptr<TMainForm> start(int language) {
    ResetTestSettingsFolder();
    {
      IdeSettings s;
      s.writeInteger("\\MainForm.rsMainPropSaver\\siLangDispatcher1.ActiveLanguage", language);
      s.save();
    }
    auto form = std::make_unique<TMainForm>(MainFormStart{});
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("main window not exposed");
    QTest::qWait(100);
    return form;
  }

 private slots:
  void init() {
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrNo); });
  }
  void cleanup() { SetMessageBoxAnswer({}); }

  void screens_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("german") << kLangGerman;
    QTest::newRow("english") << kLangEnglish;
  }

  // The whole screen: the main window in its frame where the first start puts it.
  void screens() {
    QFETCH(int, language);
    auto form = start(language);
    const QRect screen = form->screen()->geometry();
    QImage desktop(screen.size(), QImage::Format_RGB32);
    desktop.fill(QColor(0x3a, 0x4a, 0x5a));
    QPainter painter(&desktop);
    const QRect frame = form->frameGeometry();
    painter.fillRect(frame, QColor(0x20, 0x20, 0x20));
    painter.drawPixmap(form->geometry().topLeft(), form->grab());
    painter.end();
    QDir().mkpath(TARN_SCREENSHOT_DIR);
    QVERIFY(desktop.save(QStringLiteral(TARN_SCREENSHOT_DIR "/first_start_1280x800") +
                         suffix(language) + ".png"));
    saveScreenshot(*form, "first_start_window" + suffix(language));

    // The options dialog as the Options menu opens it: its first page and the compiler page.
    auto watch = whenModal<TOptIDEForm>([language](TOptIDEForm& dialog) {
      QTest::qWait(50);
      saveScreenshot(dialog, "options_dialog" + suffix(language));
      dialog.PageControl1->setCurrentIndex(TOptIDEForm::kCompilerPage);
      QTest::qWait(50);
      saveScreenshot(dialog, "options_dialog_compiler" + suffix(language));
      dialog.PageControl1->setCurrentIndex(TOptIDEForm::kIdePage);
      click(dialog.LMDButtonCancel);
    });
    clickMenuItem(*form, form->findChild<QMenu*>(QStringLiteral("OptionsMenu")),
                  form->findChild<QAction*>(QStringLiteral("IDEOptions1")));

    // The hardware dialog with the texts a module on the serial link gives.
    tarn::link::VersionInfo info;
    info.bootloader = " 1.07 Sep 21 2013";
    info.interpreter = " 2.03 Sep 21 2013";
    info.revision = "Rev. C";
    info.connection =
        language == kLangGerman ? "Serielle Schnittstelle  (115kbd)" : "Serial Port  (115kbd)";
    info.hardware = "Tarnis VIRNANET";
    auto hardware = whenModal<TVersionForm>([language](TVersionForm& dialog) {
      QTest::qWait(50);
      saveScreenshot(dialog, "hardware_dialog" + suffix(language));
      click(dialog.okButton());
    });
    ShowHardwareInfo(info, form.get());

    // The box that tells a program compiled for another model.
    SetMessageBoxAnswer({});
    auto box = whenModal<QMessageBox>([language](QMessageBox& dialog) {
      QTest::qWait(50);
      saveScreenshot(dialog, "model_mismatch_box" + suffix(language));
      dialog.reject();
    });
    ShowTaskDialog(
        QStringLiteral("IDE"), QString(),
        language == kLangGerman
            ? QString::fromUtf8(
                  "Programm ist kompiliert für Tarnis KALDO, aber CPU ist Tarnis VIRNA")
            : QStringLiteral("Program is compiled for Tarnis KALDO, but CPU is Tarnis VIRNA"),
        language == kLangGerman ? QString::fromUtf8("Projekt anpassen")
                                : QStringLiteral("Adapt project"),
        mbOK, tdiError);
    form->close();
  }
};

int main(int argc, char** argv) {
  const auto screen = UseOffscreenScreen(QSize(1280, 800));
  IdeApplication app(argc, argv);
  WindowScreenshots test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_screenshots.moc"
