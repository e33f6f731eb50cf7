// The main window's search and options commands: a result line opens its file at its line, the
// search actions follow the active editor, and the options dialog's OK reaches the main window.
#include "editor_control.hpp"
#include "main_form.hpp"
#include "main_form_options.hpp"
#include "main_form_search.hpp"
#include "main_form_shell.hpp"
#include "main_form_update.hpp"
#include "web_update.hpp"
#include "message_box.hpp"
#include "radio_group.hpp"
#include "search_form.hpp"
#include "tmdi_child.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QNetworkProxy>
#include <QPoint>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using tarn::editor::EditorControl;
using tarn::search::TSearchForm;

// Drives the main window through the controllers it owns: each test builds its own TMainForm,
// finds the controller by type with findChild, calls its handlers or widgets, and checks what
// arrives in the editors, the result list or the window's fields. Message boxes are answered by a
// process-wide callback, which is set before each test and emptied after it, so no test depends on
// the answer another one installed.
class MainFormSearchOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrNo); });
  }
  // QtTest runs this even when a check ends a test early. It matters for the F3 test, whose answer
  // captures a local counter by reference and must not outlive it.
  void cleanup() { SetMessageBoxAnswer({}); }

  void aResultLineOpensItsLine() {
    // The folder name itself holds "(2)", so the line number has to be taken from the "(3):" after
    // the file name and not from the first parenthesis in the path.
    QTemporaryDir dir(QDir::tempPath() + "/copy(2)-XXXXXX");
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("main.tc");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("int a;\nint b;\nint c;\n");
    f.close();

    TMainForm form;
    auto* search = form.findChild<SearchController*>();
    QVERIFY(search);
    QVERIFY(!search->Search1->isEnabled());
    form.HTMListBox1->addItem(path + "(3): int c;");
    search->HTMListBox1DblClick(form.HTMListBox1->item(0));
    TMDIChild* child = form.FindEditor(path);
    QVERIFY(child);
    int line = -1, index = -1;
    child->SynMem1->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    QVERIFY(search->Search1->isEnabled());
    QVERIFY(search->Replace1->isEnabled());
    QVERIFY(!search->SearchAgain1->isEnabled());

    // A line naming no existing file opens nothing.
    int opened = 0;
    // Replacing the callback counts the jumps, so 0 shows that the handler gave up before asking
    // for one.
    search->show_source_line = [&](const QString&, int) { ++opened; };
    form.HTMListBox1->addItem(dir.filePath("gone.tc") + "(1): x");
    search->HTMListBox1DblClick(form.HTMListBox1->item(1));
    QCOMPARE(opened, 0);
  }

  void projectSearchSeesUnsavedText() {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tc");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old\n");
    f.close();
    TMainForm form;
    form.prj_folder = dir.path();
    form.prj_files = {"a.tc"};
    TMDIChild* child = form.OpenEditor(path);
    QVERIFY(child);
    // Changes only the editor's text; the file on disk still holds "old", so a search of the disk
    // would find nothing.
    child->SynMem1->setText("new\nnewer\n");
    auto* search = form.findChild<SearchController*>();
    search->form()->LMDComboBox1->setEditText("new");
    search->form()->LMDButton1Click();
    // "new" also matches inside "newer", which gives one hit on each of the two lines.
    QCOMPARE(form.HTMListBox1->count(), 2);
    QCOMPARE(form.HTMListBox1->item(1)->text(), path + "(2): newer");
    QVERIFY(search->SearchAgain1->isEnabled() || search->form()->found);
  }

  // F3 pressed in the editor after a search in the selected text stays in that selection.
  void f3AfterASearchInTheSelectionStaysInIt() {
    QTemporaryDir dir;
    const QString path = dir.filePath("f3.tc");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("cnt = 0;\ncnt = cnt + 1;\ncnt = 2;\n");
    f.close();
    TMainForm form;
    TMDIChild* child = form.OpenEditor(path);
    QVERIFY(child);
    form.show();
    form.activateWindow();
    // Key clicks trigger shortcuts only in an active window, so F3 below depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form, kWaitMs));
    EditorControl* e = child->SynMem1;
    e->setFocus();
    e->setSelection(1, 0, 2, 0);  // the second line
    auto* search = form.findChild<SearchController*>();
    TSearchForm* dialog = search->form();
    dialog->FormShow(TSearchForm::kSearchPage);
    dialog->ComboBox1->setEditText("cnt");
    dialog->RadioGroup2->SetItemIndex(1);  // "Selektierter Text"
    dialog->Button1Click();
    // Refreshes the action states now, so the check below doesn't depend on when the window would
    // do it.
    search->UpdateActions();
    QVERIFY(search->SearchAgain1->isEnabled());
    auto selectionStart = [e] {
      int line_from, index_from, line_to, index_to;
      e->getSelection(&line_from, &index_from, &line_to, &index_to);
      // x is the column and y the line, both from 0: QPoint(6, 1) is the second "cnt" in "cnt =
      // cnt + 1;".
      return QPoint(index_from, line_from);
    };
    QCOMPARE(selectionStart(), QPoint(0, 1));
    QTest::keyClick(e, Qt::Key_F3);
    QCOMPARE(selectionStart(), QPoint(6, 1));
    int told = 0;
    SetMessageBoxAnswer([&](const MessageBoxRequest&) {
      ++told;
      return int(mrOk);
    });
    QTest::keyClick(e, Qt::Key_F3);
    QCOMPARE(told, 1);  // nothing more in the selection
    // The hit at QPoint(0, 2) lies outside the selection, so the last match stays selected.
    QCOMPARE(selectionStart(), QPoint(6, 1));
  }

  void optionsOkReachesTheMainWindow() {
    TMainForm form;
    auto* options = form.findChild<OptionsController*>();
    QVERIFY(options);
    tarn::options::TOptIDEForm* dialog = options->form();
    dialog->show();
    dialog->LMDSpinEdit1->setValue(9);
    dialog->DoSpellChk->setChecked(true);
    dialog->LMDCheckBox10->setChecked(true);
    dialog->ToolName->setText("Hexdump");
    dialog->ToolPath->setText("/usr/bin/hexdump");
    // The tool's name and path must be in their fields before this call adds them.
    dialog->ToolAddClick();
    dialog->LMDButtonOk->click();
    QCOMPARE(form.update_days, 9);
    // The tools menu now offers the added tool.
    auto* shell = form.findChild<MainShellCommands*>();
    QVERIFY(shell && shell->ToolsListItem);
    bool listed = false;
    for (QAction* a : shell->ToolsListItem->actions())
      listed = listed || a->text().contains("Hexdump");
    QVERIFY(listed);
    QVERIFY(form.spell_comments);
    QVERIFY(form.options().auto_replace);
  }

  void theProxyReachesTheUpdateAtOnce() {
    TMainForm form;
    auto* options = form.findChild<OptionsController*>();
    auto* update = form.findChild<MainUpdate*>();
    QVERIFY(options && update);
    // DefaultProxy is the type of an unconfigured QNetworkProxy, so the update has no proxy of its
    // own yet.
    QCOMPARE(update->web().proxy().type(), QNetworkProxy::DefaultProxy);
    tarn::options::TOptIDEForm* dialog = options->form();
    dialog->LMDEdit1->setText("proxy.local:3128");
    dialog->LMDEdit2->setText("anna");
    // Ticking the box hands the proxy over without OK. The fields are filled first, and
    // "proxy.local:3128" is split into host and port.
    dialog->LMDCheckBox1->setChecked(true);
    QCOMPARE(update->web().proxy().hostName(), QString("proxy.local"));
    QCOMPARE(update->web().proxy().port(), quint16(3128));
    QCOMPARE(update->web().proxy().user(), QString("anna"));
    // The fields keep their text; clearing the box alone returns the update to the default proxy.
    dialog->LMDCheckBox1->setChecked(false);
    QCOMPARE(update->web().proxy().type(), QNetworkProxy::DefaultProxy);
  }
};

QTEST_MAIN(MainFormSearchOptionsTest)
#include "main_form_search_options_test.moc"
