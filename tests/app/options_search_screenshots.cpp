// Screenshots of the options dialog's pages, the search dialog's pages and the search results in
// the main window, in German and English, into the build's screenshots folder.
#include "screenshot.hpp"
#include "screenshot_window.hpp"
#include "active_language.hpp"
#include "editor_control.hpp"
#include "main_form.hpp"
#include "main_form_options.hpp"
#include "main_form_search.hpp"
#include "message_box.hpp"
#include "radio_group.hpp"
#include "tmdi_child.hpp"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

// Drives the real dialogs and saves pictures of them; the checks only make sure that the windows
// and controllers exist and that the search finds something, so no picture is compared. Each
// language row builds its own main window, finds the two dialog controllers among its children,
// and goes from the options pages to the search pages to a search. The suffix in the picture names
// keeps one row from overwriting the other's files.
class OptionsSearchScreenshots : public QObject {
  Q_OBJECT

 private:
 private slots:
  void init() {
    // Stays installed until cleanup(), which runs after the row's main window is destroyed, so
    // questions asked while it closes get No too.
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrNo); });
  }
  void cleanup() { SetMessageBoxAnswer({}); }

  void pagesInBothLanguages_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("german") << kLangGerman << "de";
    QTest::newRow("english") << kLangEnglish << "en";
  }

  void pagesInBothLanguages() {
    QFETCH(int, language);
    QFETCH(QString, suffix);
    TMainForm::StartInfo start;
    start.arguments = {TARN_EXAMPLES_DIR "/hello.tc", TARN_EXAMPLES_DIR "/hello.tbas"};
    TMainForm form(start);
    QVERIFY(ShowMainWindow(form, language, 2));

    // The options dialog, page by page.
    auto* options = form.findChild<OptionsController*>();
    QVERIFY(options);
    tarn::options::TOptIDEForm* dialog = options->form();
    dialog->compile_option_lines = [] {
      return QStringList({"Debug Info=0", "Map Datei=2", "Index Check=3", "Peephole=4",
                          "Unused Code=5",
                          "Warnung Floating Point Wandlung bei Initialisierung=10"});
    };
    dialog->FormShow();
    dialog->ToolName->setText("Hexdump");
    dialog->ToolPath->setText("/usr/bin/hexdump");
    dialog->ToolParam->setText("-C");
    dialog->ToolAddClick();
    dialog->resize(560, 460);
    dialog->show();
    // Names go by tab index and are not checked against the tabs: index 3 in the German row saves
    // options_compiler_de. A page added or moved needs this list and the loop's 6 changed
    // together.
    const char* const pages[] = {"ide", "editor", "update", "compiler", "terminal", "tools"};
    for (int i = 0; i < 6; ++i) {
      dialog->PageControl1->setCurrentIndex(i);
      // Runs the event loop, so that the newly chosen page is laid out and painted before it is
      // captured.
      QTest::qWait(50);
      saveScreenshot(*dialog, QStringLiteral("options_%1_%2").arg(pages[i], suffix));
    }
    dialog->LMDButtonCancelClick();

    // The search dialog's pages.
    auto* search = form.findChild<SearchController*>();
    QVERIFY(search);
    tarn::search::TSearchForm* sdialog = search->form();
    const char* const spages[] = {"search", "project", "replace"};
    sdialog->show();
    for (int i = 0; i < 3; ++i) {
      // The page index goes in through FormShow here, with the dialog already visible.
      sdialog->FormShow(i);
      QTest::qWait(50);
      saveScreenshot(*sdialog, QStringLiteral("search_dialog_%1_%2").arg(spages[i], suffix));
    }
    sdialog->hide();

    // A search through the open files, its results on the result page.
    sdialog->LMDComboBox1->setEditText("count");
    sdialog->LMDRadioGroup1->SetItemIndex(1);
    // The handler is called directly, so the hidden dialog is no obstacle. The results are counted
    // right after it returns, without waiting for events.
    sdialog->LMDButton1Click();
    QVERIFY(form.HTMListBox1->count() > 0);
    QTest::qWait(100);
    saveScreenshot(form, QStringLiteral("search_results_%1").arg(suffix));
  }
};

QTEST_MAIN(OptionsSearchScreenshots)
#include "options_search_screenshots.moc"
