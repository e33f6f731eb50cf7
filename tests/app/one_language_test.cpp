// One language at a time: every fixed text of the main window and of the windows it holds (the
// options dialog, the serial test window), the hardware information, the language choice and the
// program-version lines shows in the active language, with no text of the other one beside it.
#include "active_language.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "small_dialogs.hpp"
#include "test_settings_folder.hpp"
#include "version_lines.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// Every text a user can read in a window and the windows it holds: captions, labels, buttons,
// group titles, list items, tab texts and the texts of its actions (menus, context menus).
QStringList shownTexts(const QWidget& root) {
  QStringList texts{root.windowTitle()};
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    texts << w->windowTitle();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
  }
  for (QAction* a : root.findChildren<QAction*>()) texts << a->text();
  texts.removeAll(QString());
  return texts;
}

struct TextPair {
  const char* german;
  const char* english;
};

// Texts the windows once showed in one language only, whatever the active one was.
const TextPair kMainWindowTexts[] = {
    {"in Ablage kopieren", "Copy to Clipboard"},  // module output and search result menus
    {"IDE Stil", "IDE Style"},
    {"System Stil", "Native Style"},
    {"Mehrzeilige Editor Reiter", "Multiline Editor Tabs"},
    {"Editor Reiter", "Editor Tabs"},
    {"Keine", "None"},  // the terminal page's flow control
    {"GP senden", "Send GP"},
};

}  // namespace

class OneLanguageTest : public QObject {
  Q_OBJECT

 private:
  void setLanguage(int language) { LangDispatcher::instance().setActiveLanguage(language); }

  // Each pair shows its text of the active language, and its other text nowhere.
  static void checkPairs(const QStringList& shown, const TextPair* begin, const TextPair* end,
                         int language) {
    for (const TextPair* p = begin; p != end; ++p) {
      const QString wanted = QString::fromUtf8(language == kLangGerman ? p->german : p->english);
      const QString other = QString::fromUtf8(language == kLangGerman ? p->english : p->german);
      if (!shown.contains(wanted)) QFAIL(qPrintable("not shown: " + wanted));
      if (shown.contains(other)) QFAIL(qPrintable("shown in the other language: " + other));
    }
  }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    setLanguage(kLangEnglish);
  }
  void cleanup() { setLanguage(kLangEnglish); }

  void mainWindowAndTheWindowsItHolds_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("german") << kLangGerman;
    QTest::newRow("english") << kLangEnglish;
  }
  void mainWindowAndTheWindowsItHolds() {
    QFETCH(int, language);
    ScopedMessageBoxAnswer answer(mrOk);
    auto form = std::make_unique<TMainForm>();
    form->show();
    QCoreApplication::processEvents();
    // Switch through the other language first, so that switching back is what is tested too.
    setLanguage(language == kLangGerman ? kLangEnglish : kLangGerman);
    form->ApplyLanguage();
    setLanguage(language);
    form->ApplyLanguage();
    checkPairs(shownTexts(*form), std::begin(kMainWindowTexts), std::end(kMainWindowTexts),
               language);
    // The module output's "Löschen" and the message list's are one text in German; in English
    // none of the lists' menus says it.
    if (language == kLangEnglish)
      QVERIFY(!shownTexts(*form).contains(QString::fromUtf8("Löschen")));
    form->close();
  }

  void smallWindowsFollowTheLanguage() {
    for (int language : {kLangGerman, kLangEnglish}) {
      setLanguage(language);
      TVersionForm hardware;
      QCOMPARE(hardware.windowTitle(), language == kLangGerman
                                           ? QStringLiteral("Hardware Informationen")
                                           : QStringLiteral("Hardware Information"));
      TLangSelForm choice;
      QStringList names;
      for (QRadioButton* b : choice.findChildren<QRadioButton*>()) names << b->text();
      // The choices are the languages' own names; the window's German caption of Dutch stays.
      QCOMPARE(names.contains(QString::fromUtf8("Niderländisch")), language == kLangGerman);
      QCOMPARE(names.contains(QStringLiteral("Nederlands")), language == kLangEnglish);
    }
  }

  void versionLinesFollowTheLanguage() {
    VersionFacts f;
    f.memory = {2048, 1024};
    f.screen_width = 1280;
    f.screen_height = 800;
    f.screen_depth = 24;
    f.module = ModuleVersionTexts{"1.2", "3.4", "ORSKA", "", "Serial"};
    setLanguage(kLangGerman);
    const QStringList german = VersionLines(f);
    QVERIFY(german.contains("Verbindungsart:Serial"));
    QVERIFY(german.contains("Gesamtspeicher: 2048  Freier Speicher: 1024"));
    QVERIFY(
        german.contains(QString::fromUtf8("Bildschirmauflösung: 1280x800  Bits pro Pixel: 24")));
    setLanguage(kLangEnglish);
    const QStringList english = VersionLines(f);
    QVERIFY(english.contains("Connection Type:Serial"));
    QVERIFY(english.contains("Total Mem: 2048  Free mem: 1024"));
    QVERIFY(english.contains("Screen Resolution: 1280x800  BitsperPixel: 24"));
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  OneLanguageTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "one_language_test.moc"
