// Qt's own dialogs follow the environment's language: the file dialog that File > Open shows,
// and a button box that is open while the language changes. Runs offscreen with its own XDG
// folders; the language is switched with the Language menu.
#include "test_settings_folder.hpp"
#include "window_input.hpp"
#include "active_language.hpp"
#include "file_dialogs.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "tmdi_child.hpp"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QtTest>

namespace {

QStringList buttonTexts(const QDialogButtonBox& box) {
  QStringList out;
  for (QAbstractButton* b : box.buttons()) out << b->text().remove(QLatin1Char('&'));
  out.sort();
  return out;
}

}  // namespace

class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrNo); });
    SetFileDialogAnswer({});  // the real dialog
  }
  void cleanup() { SetMessageBoxAnswer({}); }

  void fileDialogFollowsTheLanguageMenu() {
    TMainForm form(MainFormStart{});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, kWaitMs));
    struct Step {
      QAction* language;
      QStringList buttons;
    };
    const Step steps[] = {
        {form.Deutsch1, {"Abbrechen", QString::fromUtf8("Öffnen")}},
        {form.English1, {"Cancel", "Open"}},
        {form.Deutsch1, {"Abbrechen", QString::fromUtf8("Öffnen")}},
    };
    for (const Step& step : steps) {
      clickMenuItem(form, menuOf(form, step.language), step.language);
      QStringList seen;
      auto watch = whenModal<QFileDialog>([&seen](QFileDialog& dialog) {
        auto* box = dialog.findChild<QDialogButtonBox*>();
        if (box != nullptr) seen = buttonTexts(*box);
        dialog.reject();
      });
      clickMenuItem(form, menuOf(form, form.FileOpen1), form.FileOpen1);
      QCOMPARE(seen, step.buttons);
    }
    form.close();
  }

  // Standard buttons that are showing when the language changes take the new texts at once.
  void openButtonsRetranslate() {
    TMainForm form(MainFormStart{});
    form.show();
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    box.show();
    QCOMPARE(buttonTexts(box), QStringList({"Cancel", "Help", "OK"}));
    clickMenuItem(form, menuOf(form, form.Deutsch1), form.Deutsch1);
    QTRY_COMPARE(buttonTexts(box), QStringList({"Abbrechen", "Hilfe", "OK"}));
    clickMenuItem(form, menuOf(form, form.English1), form.English1);
    QTRY_COMPARE(buttonTexts(box), QStringList({"Cancel", "Help", "OK"}));
    form.close();
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  QtTranslationsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "qt_translations_test.moc"
