// The search dialog on an editor control: the text preset from the caret, the buttons, the three
// pages' searches and replacements, the project search's result lines, the histories kept by
// its saver, and what it tells about an invalid regular expression.
#include "message_box.hpp"
#include "project_search.hpp"
#include "radio_group.hpp"
#include "search_form.hpp"
#include "search_options.hpp"
#include "trs_storage.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <map>

using namespace tarn::search;

// Plays the main window for the dialog and records what it is given. A path found in texts counts
// as an open document whose text takes the place of the file on disk; for other paths openText()
// gives nothing.
class FakeHost : public SearchFormHost, public OpenDocuments {
 public:
  QsciScintilla* activeEditor() override { return editor; }
  QStringList projectFiles() override { return project; }
  QStringList openFiles() override { return open; }
  const OpenDocuments& openDocuments() override { return *this; }
  // Clears the old lines as a new result list would; begun tells a search without results from one
  // that never started.
  void beginSearchResults() override {
    results.clear();
    ++begun;
  }
  void addSearchResult(const QString& line) override { results.append(line); }
  std::optional<QString> openText(const QString& path) const override {
    const auto it = texts.find(path);
    if (it == texts.end()) return std::nullopt;
    return it->second;
  }

  QsciScintilla* editor = nullptr;
  QStringList project, open, results;
  std::map<QString, QString> texts;
  int begun = 0;
};

// Each test gets a new folder, editor and host from init(), then builds its own form on them.
// Forms are local to the tests, so they are gone before cleanup() deletes the editor.
class SearchFormTest : public QObject {
  Q_OBJECT

 private:
  // Gives back the full path. The file is flushed and closed when f goes out of scope, so a search
  // can read it straight away.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_->filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QsciScintilla> editor_;
  FakeHost host_;

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    editor_ = std::make_unique<QsciScintilla>();
    editor_->setUtf8(true);
    editor_->setText("int zähler;\nzähler = zähler + 1;\nint other;\n");
    // A fresh host drops the results, texts and file lists of the test before; its editor pointer
    // has to be set again, as the editor is new too.
    host_ = FakeHost();
    host_.editor = editor_.get();
  }
  void cleanup() { editor_.reset(); }

  void presetsTheWordAtTheCaretAndEnablesTheButtons() {
    TSearchForm form(host_, nullptr);
    QVERIFY(!form.Button1->isEnabled());
    // Column 2 lies inside the first "zähler" of the second line, so the preset takes the whole
    // word around the caret and not just the part after it.
    editor_->setCursorPosition(1, 2);
    form.FormShow(TSearchForm::kSearchPage);
    QCOMPARE(form.ComboBox1->currentText(), QString("zähler"));
    QVERIFY(form.Button1->isEnabled());
    QVERIFY(form.Button2->isEnabled());
    // The replace page's own field is still empty, so its button stays disabled until ComboBox2
    // gets a text below.
    QVERIFY(!form.Button4->isEnabled());
    // The project page takes the search page's text.
    form.PageControl1->setCurrentIndex(TSearchForm::kProjectPage);
    QCOMPARE(form.LMDComboBox1->currentText(), QString("zähler"));
    QVERIFY(form.LMDButton1->isEnabled());
    form.ComboBox2->setEditText("x");
    QVERIFY(form.Button4->isEnabled());
  }

  void searchesForwardAndAgain() {
    TSearchForm form(host_, nullptr);
    editor_->setCursorPosition(0, 0);
    form.ComboBox1->setEditText("zähler");
    form.CheckBox2->setChecked(true);
    form.Button1Click();
    QVERIFY(form.found);
    int line_from, index_from, line_to, index_to;
    editor_->getSelection(&line_from, &index_from, &line_to, &index_to);
    QCOMPARE(line_from, 0);
    QCOMPARE(editor_->selectedText(), QString("zähler"));
    form.SearchAgain();
    editor_->getSelection(&line_from, &index_from, &line_to, &index_to);
    QCOMPARE(line_from, 1);
    QCOMPARE(index_from, 0);
    form.SearchAgain();
    editor_->getSelection(&line_from, &index_from, &line_to, &index_to);
    QCOMPARE(line_from, 1);
    QVERIFY(index_from > 0);
    // Nothing more: told so.
    ScopedMessageBoxAnswer answer(mrOk);
    form.SearchAgain();
    QCOMPARE(answer.requests().size(), 1);
    QVERIFY(answer.requests()[0].text.contains("zähler"));
    QCOMPARE(form.ComboBox1->itemText(0), QString("zähler"));
  }

  void searchAllMarksAndSelectsTheFirst() {
    TSearchForm form(host_, nullptr);
    // Capital letters find the small ones, "Ä" included, as long as case sensitivity is not
    // switched on.
    form.ComboBox1->setEditText("ZÄHLER");
    form.Button2Click();
    QVERIFY(form.found);
    QCOMPARE(editor_->selectedText(), QString("zähler"));
  }

  void anInvalidRegexIsToldAndSearchesNothing() {
    TSearchForm form(host_, nullptr);
    // The group is never closed, so the pattern cannot be compiled. The user gets one error box,
    // and neither found nor the selection changes.
    form.ComboBox1->setEditText("z(");
    form.CheckBox3->setChecked(true);
    ScopedMessageBoxAnswer answer(mrOk);
    form.Button1Click();
    QCOMPARE(answer.requests().size(), 1);
    QCOMPARE(answer.requests()[0].kind, int(mtError));
    QVERIFY(!form.found);
    QVERIFY(!editor_->hasSelectedText());
  }

  void replaceAllAsksPerMatch() {
    TSearchForm form(host_, nullptr);
    editor_->setCursorPosition(0, 0);
    form.ComboBox2->setEditText("zähler");
    form.ComboBox3->setEditText("count");
    form.CheckBox6->setChecked(true);
    int asked = 0;
    // Answers No to the second question and Yes to the others, so the match at the start of the
    // second line stays while the ones before and after it are replaced.
    ScopedMessageBoxAnswer answer(
        [&](const MessageBoxRequest&) { return ++asked == 2 ? int(mrNo) : int(mrYes); });
    form.Button6Click();
    QCOMPARE(asked, 3);
    QCOMPARE(editor_->text(), QString("int count;\nzähler = count + 1;\nint other;\n"));
    // One undo takes all back.
    editor_->undo();
    QCOMPARE(editor_->text(), QString("int zähler;\nzähler = zähler + 1;\nint other;\n"));
  }

  void replaceInTheSelectionOnly() {
    TSearchForm form(host_, nullptr);
    // Columns 0 to 8 cover "zähler =", so the second match of the line, at column 9, is outside
    // and must stay.
    editor_->setSelection(1, 0, 1, 8);
    form.ComboBox2->setEditText("zähler");
    form.ComboBox3->setEditText("n");
    form.RadioGroup5->SetItemIndex(1);
    form.RadioGroup6->SetItemIndex(1);
    form.Button6Click();
    QCOMPARE(editor_->text(), QString("int zähler;\nn = zähler + 1;\nint other;\n"));
  }

  void projectSearchListsEveryMatchAndStopsAtAnUnreadableFile() {
    // Files without a byte-order mark are in the 8-bit code page.
    const QString a = write("a.tc", "z\xE4hler\n");
    const QString b = write("b.tc", "z\xE4hler z\xE4hler\n");
    host_.texts[b] = "x\nzähler (changed) zähler\n";  // open with unsaved changes
    // The order matters: gone.tc does not exist and ends the search, so the match in c.tc after it
    // must not be listed.
    host_.project = {a, b, dir_->filePath("gone.tc"), write("c.tc", "z\xE4hler\n")};
    TSearchForm form(host_, nullptr);
    form.PageControl1->setCurrentIndex(TSearchForm::kProjectPage);
    form.LMDComboBox1->setEditText("zähler");
    ScopedMessageBoxAnswer answer(mrOk);
    form.LMDButton1Click();
    QCOMPARE(host_.begun, 1);
    QCOMPARE(host_.results, QStringList({a + "(1): zähler", b + "(2): zähler (changed) zähler",
                                         b + "(2): zähler (changed) zähler"}));
    QCOMPARE(answer.requests().size(), 1);
    QVERIFY(answer.requests()[0].text.contains("gone.tc"));
    // The matches listed before the unreadable file still count as found.
    QVERIFY(form.found);
    QVERIFY(form.project_search);
  }

  void projectSearchOverTheOpenFiles() {
    // Neither path exists on disk. The open one is served from texts, and the project one would
    // bring up an error if the search touched it.
    host_.open = {"/nowhere/open.tc"};
    host_.texts["/nowhere/open.tc"] = "other\n";
    host_.project = {"/nowhere/other.tc"};
    TSearchForm form(host_, nullptr);
    form.LMDComboBox1->setEditText("other");
    form.LMDRadioGroup1->SetItemIndex(1);
    form.LMDButton1Click();
    QCOMPARE(host_.results, QStringList({"/nowhere/open.tc(1): other"}));
  }

  void optionsAndHistoriesAreKept() {
    TrsStorage storage;
    // Each of the 25 searches below fails and brings up a box, so the answer has to stay in force
    // for the whole loop.
    ScopedMessageBoxAnswer answer(mrOk);
    {
      TSearchForm form(host_, &storage);
      form.show();
      for (int i = 0; i < 25; ++i) {
        form.ComboBox1->setEditText(QString("t%1").arg(i));
        form.Button1Click();  // closes the dialog; the search finds nothing
        form.show();
      }
      form.CheckBox1->setChecked(true);
      form.RadioGroup1->SetItemIndex(1);
      form.LMDRadioGroup1->SetItemIndex(1);
      form.hide();
    }
    TSearchForm form(host_, &storage);
    // Of t0 to t24 the newest 21 are kept, t24 down to t4.
    QCOMPARE(form.ComboBox1->count(), 21);
    QCOMPARE(form.ComboBox1->itemText(0), QString("t24"));
    QVERIFY(form.CheckBox1->isChecked());
    QCOMPARE(form.RadioGroup1->ItemIndex(), 1);
    QCOMPARE(form.LMDRadioGroup1->ItemIndex(), 1);
  }

  // Enter in a page's search field starts that page's search, as its OK button does.
  void enterInTheSearchFieldStartsTheSearch_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("search") << int(TSearchForm::kSearchPage);
    QTest::newRow("project search") << int(TSearchForm::kProjectPage);
    QTest::newRow("replace") << int(TSearchForm::kReplacePage);
  }
  void enterInTheSearchFieldStartsTheSearch() {
    QFETCH(int, page);
    host_.open = {"/nowhere/open.tc"};
    host_.texts["/nowhere/open.tc"] = "other\n";
    TSearchForm form(host_, nullptr);
    form.LMDRadioGroup1->SetItemIndex(1);
    // Column 6 is inside "other", which spans columns 4 to 9, so FormShow() presets that word on
    // whichever page is opened.
    editor_->setCursorPosition(2, 6);  // inside "other"
    form.FormShow(page);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, kWaitMs));
    QComboBox* field = page == TSearchForm::kSearchPage    ? form.ComboBox1
                       : page == TSearchForm::kProjectPage ? form.LMDComboBox1
                                                           : form.ComboBox2;
    QCOMPARE(field->currentText(), QString("other"));
    if (page == TSearchForm::kReplacePage) {
      // Real clicks and keys are used instead of setEditText(), so that focus moves between the
      // fields as it does for a user.
      QTest::mouseClick(form.ComboBox3->lineEdit(), Qt::LeftButton);
      QTest::keyClicks(form.ComboBox3->lineEdit(), "mine");
      QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    }
    // The caret was inside "other", past its start, and a forward search from there would miss it.
    // From the top the search meets it.
    editor_->setCursorPosition(0, 0);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QVERIFY(form.found);
    if (page == TSearchForm::kSearchPage) QCOMPARE(editor_->selectedText(), QString("other"));
    if (page == TSearchForm::kProjectPage)
      QCOMPARE(host_.results, QStringList({"/nowhere/open.tc(1): other"}));
    if (page == TSearchForm::kReplacePage)
      QCOMPARE(editor_->text(), QString("int zähler;\nzähler = zähler + 1;\nint mine;\n"));
  }

  // "Selected text" with "From cursor" (the defaults of the origin) searches the selection.
  void selectedTextFromTheCaretSearchesTheSelection() {
    TSearchForm form(host_, nullptr);
    editor_->setSelection(1, 0, 2, 0);  // the second line; the caret at its end
    form.ComboBox1->setEditText("zähler");
    form.RadioGroup2->SetItemIndex(1);
    QCOMPARE(form.RadioGroup3->ItemIndex(), 0);
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.found);
    int line_from, index_from, line_to, index_to;
    editor_->getSelection(&line_from, &index_from, &line_to, &index_to);
    QCOMPARE(line_from, 1);
    QCOMPARE(index_from, 0);
    QCOMPARE(editor_->selectedText(), QString("zähler"));
  }

  // Replace (OK) replaces the match the user selected, not the one after it.
  void replaceTakesTheSelectedMatch() {
    TSearchForm form(host_, nullptr);
    // The caret stands at column 6, behind the selected match, so a search from the caret would
    // take the one at column 9 instead.
    editor_->setSelection(1, 0, 1, 6);  // the first "zähler" of the second line
    QCOMPARE(editor_->selectedText(), QString("zähler"));
    form.FormShow(TSearchForm::kReplacePage);
    QCOMPARE(form.ComboBox2->currentText(), QString("zähler"));
    form.ComboBox3->setEditText("n");
    form.show();
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    QCOMPARE(editor_->text(), QString("int zähler;\nn = zähler + 1;\nint other;\n"));
  }

  // A Replace All is heard once by whatever listens to the editor's changes, and undone in
  // one step with Ctrl+Z.
  void replaceAllIsNoticedOnceAndUndoneAtOnce() {
    // The spies are connected after init() has set the text, so that change is not counted.
    QSignalSpy changed(editor_.get(), &QsciScintilla::textChanged);
    QSignalSpy notices(editor_.get(), &QsciScintillaBase::SCN_MODIFIED);
    TSearchForm form(host_, nullptr);
    editor_->setCursorPosition(0, 0);
    form.ComboBox2->setEditText("zähler");
    form.ComboBox3->setEditText("a\\nb");
    form.CheckBox8->setChecked(true);  // regular expressions: "\n" is a line break
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    // Each of the three matches becomes "a", a line break and "b", which adds one line per match.
    QCOMPARE(editor_->text(), QString("int a\nb;\na\nb = a\nb + 1;\nint other;\n"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(notices.size(), 1);
    // Argument 4 of SCN_MODIFIED is the number of lines added; the single notice must carry the
    // sum for all matches.
    QCOMPARE(notices[0][4].toInt(), 3);  // three lines more
  }

  // Typed text is what a search uses: a field whose history holds a longer text that begins
  // with the typed one does not fill in the rest, neither for the buttons nor for Enter.
  void typedTextIsUsedNotCompletedFromTheHistory_data() {
    QTest::addColumn<int>("enter_in");  // 0 none: Replace All is clicked; 1 find, 2 with
    QTest::newRow("Replace All clicked") << 0;
    QTest::newRow("Enter in the search text") << 1;
    QTest::newRow("Enter in the replacement") << 2;
  }
  void typedTextIsUsedNotCompletedFromTheHistory() {
    QFETCH(int, enter_in);
    TSearchForm form(host_, nullptr);
    // Both entries could take over the typed "other": one continues it, the other differs in case
    // alone. "ALPHA" does the same for "al".
    form.ComboBox2->addItems({"other_one", "OTHER"});
    form.ComboBox3->addItem("ALPHA");
    editor_->setCursorPosition(0, 0);
    form.FormShow(TSearchForm::kReplacePage);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, kWaitMs));
    QLineEdit* find = form.ComboBox2->lineEdit();
    QTest::mouseDClick(find, Qt::LeftButton);
    // FormShow() has preset the word at the caret, so the field is emptied before typing.
    find->selectAll();
    QTest::keyClick(find, Qt::Key_Delete);
    QTest::keyClicks(find, "other");
    QCOMPARE(form.ComboBox2->currentText(), QString("other"));
    QLineEdit* with = form.ComboBox3->lineEdit();
    QCOMPARE(with->text(), QString("ALPHA"));  // the last replacement, to be typed over
    QTest::mouseClick(with, Qt::LeftButton);
    with->selectAll();
    QTest::keyClick(with, Qt::Key_Delete);
    QTest::keyClicks(with, "al");
    QCOMPARE(form.ComboBox3->currentText(), QString("al"));
    if (enter_in > 0)
      QTest::keyClick(enter_in == 1 ? find : with, Qt::Key_Return);
    else
      QTest::mouseClick(form.Button6, Qt::LeftButton);
    // The word "other" occurs once in the text, so a single replacement by Enter and Replace All
    // by click must end in the same text.
    QCOMPARE(editor_->text(), QString("int zähler;\nzähler = zähler + 1;\nint al;\n"));
    // The typed spelling goes to the front of the history as an entry of its own, not as the older
    // one in capitals.
    QCOMPARE(form.ComboBox3->itemText(0), QString("al"));
    QCOMPARE(form.ComboBox2->itemText(0), QString("other"));
  }

  // Replace and Replace All agree from the caret: a selected match is the first one replaced,
  // forward and backward; Ctrl+Z gives the text back and Ctrl+Y the replaced one, exactly.
  void replaceAllTakesTheSelectedMatch_data() {
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QString>("after");
    QTest::newRow("forward") << false << QString("int zähler;\nn = n + 1;\nint other;\n");
    QTest::newRow("backward") << true << QString("int n;\nn = zähler + 1;\nint other;\n");
  }
  void replaceAllTakesTheSelectedMatch() {
    QFETCH(bool, backward);
    QFETCH(QString, after);
    const QString before = editor_->text();
    TSearchForm form(host_, nullptr);
    editor_->setSelection(1, 0, 1, 6);  // the first "zähler" of the second line
    form.FormShow(TSearchForm::kReplacePage);
    QCOMPARE(form.ComboBox2->currentText(), QString("zähler"));
    form.ComboBox3->setEditText("n");
    form.RadioGroup4->SetItemIndex(backward ? 1 : 0);
    form.show();
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    QCOMPARE(editor_->text(), after);
    editor_->show();
    QTest::keyClick(editor_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor_->text(), before);
    // With nothing left to undo, the single Ctrl+Z has covered the whole Replace All.
    QVERIFY(!editor_->isUndoAvailable());
    QTest::keyClick(editor_.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(editor_->text(), after);
  }

  // "Weitersuchen" after a search in the selected text goes on inside that selection; after a
  // search in the whole text, through the whole text.
  void searchAgainStaysInTheSelection() {
    editor_->setText("zähler\nzähler zähler\nzähler\n");
    TSearchForm form(host_, nullptr);
    editor_->setSelection(1, 0, 2, 0);  // the second line
    form.FormShow(TSearchForm::kSearchPage);
    form.ComboBox1->setEditText("zähler");
    form.RadioGroup2->SetItemIndex(1);
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Gives the start of the selection as a point, with x as the column and y as the line.
    auto selection = [&] {
      int line_from, index_from, line_to, index_to;
      editor_->getSelection(&line_from, &index_from, &line_to, &index_to);
      return QPoint(index_from, line_from);
    };
    QCOMPARE(selection(), QPoint(0, 1));
    // The first search has replaced the user's selection with the match, so the range can no
    // longer be read from the editor; the form has to remember it.
    form.SearchAgain();
    QCOMPARE(selection(), QPoint(7, 1));
    {
      ScopedMessageBoxAnswer answer(mrOk);
      form.SearchAgain();
      QCOMPARE(answer.requests().size(), 1);
    }
    QCOMPARE(selection(), QPoint(7, 1));
    // A search of the whole text goes on through the whole text.
    editor_->setCursorPosition(0, 0);
    form.RadioGroup2->SetItemIndex(0);
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(selection(), QPoint(0, 0));
    for (int i = 0; i < 3; ++i) form.SearchAgain();
    QCOMPARE(selection(), QPoint(0, 2));
  }

  void withoutAnEditorTheEditorButtonsDoNothing() {
    // The form reads the editor from the host, which may have none. The buttons then leave the
    // dialog open and found unset.
    host_.editor = nullptr;
    TSearchForm form(host_, nullptr);
    form.ComboBox1->setEditText("x");
    form.show();
    form.Button1Click();
    form.Button4Click();
    QVERIFY(form.isVisible());
    QVERIFY(!form.found);
  }
};

QTEST_MAIN(SearchFormTest)
#include "search_form_test.moc"
