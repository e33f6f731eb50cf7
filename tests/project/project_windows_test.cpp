// The project's windows without the main window: the project tree, the new-project dialog, the
// project-options dialog, the library dialog and the to-do window. Offscreen; message boxes are
// answered.

#include "active_language.hpp"
#include "library_form.hpp"
#include "message_box.hpp"
#include "new_project_form.hpp"
#include "project.hpp"
#include "project_options_form.hpp"
#include "project_tree.hpp"
#include "todo_form.hpp"
#include "todo_model.hpp"

#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace tarn::project;

namespace {

// Creates an empty file, or empties an existing one. The folder must already exist. A failed
// QVERIFY returns from this helper only, so the calling test is marked as failed but runs on.
void touch(const QString& path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
}

}  // namespace

// QtTest runs each private slot as a test, with initTestCase once before them. The slots share the
// program folder and the process-wide language: libraryDialog adds Other.tc to that folder, and a
// test that switches the language ends with German set again.
class ProjectWindowsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString program_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // The tests append "Libraries/..." directly to this string, so it must end in a slash.
    program_ = dir_.path() + "/prog/";
    QDir().mkpath(program_ + "Libraries");
    // Only these two of the five default libraries exist on disk, which gives libraryDialog both
    // found and missing entries to check.
    touch(program_ + "Libraries/IntFunc_Lib.tc");
    touch(program_ + "Libraries/LCD_Lib.tc");
  }

  void treeFollowsTheProject() {
    ProjectHost host;
    Project project(&host);
    QTreeWidget widget;
    ProjectTree tree(&widget, project);
    QCOMPARE(widget.topLevelItemCount(), 0);
    project.prj_state = 1;
    project.prj_name = "demo";
    project.prj_path = dir_.path() + "/demo.tprj";
    project.prj_files = {dir_.path() + "/a.tc", dir_.path() + "/sub/b.tbas"};
    // The tree was built while the project was still empty, so it has to be refreshed after the
    // fields are set.
    tree.refresh();
    QCOMPARE(tree.root()->text(0), QString("demo"));
    QCOMPARE(tree.root()->childCount(), 2);
    QCOMPARE(tree.node(1)->text(0), QString("b.tbas"));
    QCOMPARE(tree.node(1)->toolTip(0), dir_.path() + "/sub/b.tbas");
    // A file node shows the bare name and keeps the full path in its tooltip; the root does the
    // same with the project name and the project path.
    QCOMPARE(tree.root()->toolTip(0), project.prj_path);
    QCOMPARE(tree.selectedIndex(), kRootNode);
    tree.select(1);
    project.prj_files.removeAt(0);
    tree.refresh();  // the old selection no longer exists: the root
    QCOMPARE(tree.selectedIndex(), kRootNode);
    // An item that was never put into the tree and a null pointer must both give kNoNode, so that
    // neither is taken for the root or for a file.
    QTreeWidgetItem stray;
    QCOMPARE(tree.indexOf(&stray), kNoNode);
    QCOMPARE(tree.indexOf(nullptr), kNoNode);
  }

  void treeKeysAndDoubleClick() {
    Project project;
    project.prj_state = 1;
    project.prj_name = "k";
    project.prj_files = {"/x/a.tc", "/x/b.tc"};
    QTreeWidget widget;
    ProjectTree tree(&widget, project);
    // The spies are connected before the keys are pressed, since a spy records only what is
    // emitted after its creation.
    QSignalSpy moves(&tree, &ProjectTree::moveRequested);
    QSignalSpy opens(&tree, &ProjectTree::fileActivated);
    tree.select(1);
    QTest::keyClick(&widget, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(&widget, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(moves.count(), 2);
    // The argument is the direction: true for Ctrl+Up, false for Ctrl+Down.
    QCOMPARE(moves.at(0).at(0).toBool(), true);
    QCOMPARE(moves.at(1).at(0).toBool(), false);
    // The double clicks are emitted directly, without a mouse. The one on the root must not ask
    // for a file to be opened, so one signal remains, carrying index 1.
    emit widget.itemDoubleClicked(tree.node(1), 0);
    emit widget.itemDoubleClicked(tree.root(), 0);
    QCOMPARE(opens.count(), 1);
    QCOMPARE(opens.at(0).at(0).toInt(), 1);

    // Files dropped from the file manager: local files only, in order.
    QSignalSpy drops(&tree, &ProjectTree::filesDropped);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/x/c.tc"), QUrl("https://example.org/d.tc"),
                  QUrl::fromLocalFile("/x/e.tbas")});
    // The scroll area receives drag events through its viewport, so both events are sent there.
    // The drag enter must be accepted, as a real drag would otherwise not go on to a drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &drop);
    QCOMPARE(drops.count(), 1);
    // Three URLs go in and two paths come out: the https one is left out and the order of the
    // others is kept.
    QCOMPARE(drops.at(0).at(0).toStringList(), QStringList({"/x/c.tc", "/x/e.tbas"}));
  }

  void treeEditReportsAfterTheEditor() {
    Project project;
    project.prj_state = 1;
    project.prj_name = "e";
    project.prj_files = {"/x/a.tc"};
    QTreeWidget widget;
    ProjectTree tree(&widget, project);
    QSignalSpy edits(&tree, &ProjectTree::nodeEdited);
    // Setting the text takes the place of typing in the node's editor. The report is delivered
    // through the event loop, so the count is still 0 right after this call and reaches 1 only
    // while QTRY_COMPARE processes events.
    tree.node(0)->setText(0, "renamed.tc");
    QCOMPARE(edits.count(), 0);  // queued
    QTRY_COMPARE(edits.count(), 1);
    QCOMPARE(edits.at(0).at(0).toInt(), 0);
    QCOMPARE(edits.at(0).at(1).toString(), QString("renamed.tc"));
  }

  void newProjectDialog() {
    TNewProjForm form;
    // While this object lives, message boxes are answered with mrOk and recorded. The requests add
    // up over the test: one after the empty name, two after the second refused name.
    ScopedMessageBoxAnswer answer(mrOk);
    form.setProjectName("");
    form.BitBtn1Click();
    // 0 is the result of a dialog that was not accepted, so the refused name has left the form
    // open for another try.
    QCOMPARE(form.result(), 0);
    QCOMPARE(answer.requests().size(), 1);
    QCOMPARE(answer.requests().at(0).text, form.GetLangText("IDS_0"));
    // A name that would lead out of its folder is refused with a message, just like an empty one.
    form.setProjectName("../evil");
    form.BitBtn1Click();
    QCOMPARE(answer.requests().size(), 2);
    QCOMPARE(form.result(), 0);
    form.setProjectName("fine");
    form.BitBtn1Click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
  }

  void optionsDialog() {
    TrsStorage store;
    // Written before the form is created, so that the text is there to be found when the form
    // loads its saved properties.
    store.WriteString("\\PrjOptionForm.rsPropSaver1\\LMDEdit1.Text", "Ada");
    TPrjOptForm form(&store, nullptr);
    QCOMPARE(form.LMDComboBox1->count(), 4);
    // The same form goes through both languages, so its captions have to follow a switch made
    // after construction.
    for (int language : {kLangGerman, kLangEnglish}) {
      LangDispatcher::instance().setActiveLanguage(language);
      // The options are 0x403, that is bits 0, 1 and 10. Bits 0 and 10 have a row in the list and
      // come back as 0x401, while bit 1 is dropped. The processor number counts from 1 and the
      // combo box from 0, so 4 selects index 3.
      form.FormShow(0x401 | 0x2, 4);
      QCOMPARE(form.LMDCheckListBox1->count(), 10);
      QCOMPARE(form.LMDCheckListBox1->item(0)->text(), language == kLangGerman
                                                           ? QString("Debug Code erzeugen")
                                                           : QString("Create Debug Code"));
      QCOMPARE(form.LMDComboBox1->currentIndex(), 3);
      QCOMPARE(form.LMDEdit1->text(), QString("Ada"));
      int options = 0;
      int cpu = 0;
      form.GetOptions(options, cpu);
      QCOMPARE(options, 0x401);  // bit 1 has no entry
      QCOMPARE(cpu, 4);
    }
    // Bit 1 has no row, so row 1 stands for bit 2: checking it turns 0x401 into 0x405. Index 1 of
    // the combo box comes back as processor 2.
    form.LMDCheckListBox1->item(1)->setCheckState(Qt::Checked);
    form.LMDComboBox1->setCurrentIndex(1);
    form.LMDMemo1->setPlainText("two\nlines");
    form.SaveTexts();
    int options = 0;
    int cpu = 0;
    form.GetOptions(options, cpu);
    QCOMPARE(options, 0x405);
    QCOMPARE(cpu, 2);
    QCOMPARE(store.ReadString("\\PrjOptionForm.rsPropSaver1\\LMDMemo1.Text", ""),
             QString("two\nlines"));
    // The dispatcher is shared by the whole process, so the language is put back for the tests
    // that follow.
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
  }

  void libraryDialog() {
    TrsStorage settings;
    TLibraryForm form(&settings, program_);
    // The settings had none: the defaults, saved there.
    QCOMPARE(LoadLibrarySelection(settings), DefaultLibrarySelection());
    // Fills the list from the selection; the rows checked below exist only after this call.
    form.FormShow();
    QCOMPARE(form.LMDCheckListBox1->count(), 5);
    QCOMPARE(form.LMDCheckListBox1->item(1)->text(), QString("IntFunc_Lib.tc"));
    QCOMPARE(form.LMDCheckListBox1->item(1)->checkState(), Qt::Checked);
    QVERIFY(form.entryFound(1));   // exists
    QVERIFY(!form.entryFound(0));  // DCF_Lib.tc is missing: greyed
    // With no row selected and no name typed there is nothing to delete (LMDButton3) and nothing
    // to insert (LMDButton5).
    QVERIFY(!form.LMDButton3->isEnabled());
    QVERIFY(!form.LMDButton5->isEnabled());

    // Selecting puts the name into the edit: no insert of a name already listed.
    form.LMDCheckListBox1->setCurrentRow(3);
    QCOMPARE(form.LMDFileOpenEdit1->text(), QString("LCD_Lib.tc"));
    QVERIFY(form.LMDButton3->isEnabled());
    QVERIFY(!form.LMDButton5->isEnabled());
    // Replacing an entry by its own name would change nothing, so LMDButton4 stays off until the
    // text differs.
    QVERIFY(!form.LMDButton4->isEnabled());
    // The file is created only after these checks: the buttons depend on the typed name, not on
    // whether the file exists.
    form.LMDFileOpenEdit1->setText(program_ + "Libraries/Other.tc");
    QVERIFY(form.LMDButton5->isEnabled());
    QVERIFY(form.LMDButton4->isEnabled());
    touch(program_ + "Libraries/Other.tc");
    form.LMDButton5Click();
    QCOMPARE(form.selection().items.size(), 6);
    QVERIFY(form.selection().items.contains("Other.tc"));  // stored bare
    // The row is looked up by name because a new entry is not necessarily placed at the end.
    const int other = int(form.selection().items.indexOf("Other.tc"));
    QCOMPARE(form.LMDCheckListBox1->item(other)->checkState(), Qt::Checked);

    // Replace the selected entry.
    form.LMDCheckListBox1->setCurrentRow(0);
    // Row 0 is replaced, yet the new name ends up last: the list is ordered by name, so row
    // numbers taken before a change cannot be used after it.
    form.LMDFileOpenEdit1->setText("Zeta.tc");
    form.LMDButton4Click();
    QVERIFY(!form.selection().items.contains("DCF_Lib.tc"));
    QCOMPARE(form.selection().items.last(), QString("Zeta.tc"));

    {
      // Each answer lives in its own block, so that mrNo is no longer in force when the second
      // deletion asks. Refusing leaves all six entries in place.
      ScopedMessageBoxAnswer no(mrNo);
      form.LMDCheckListBox1->setCurrentRow(0);
      form.LMDButton3Click();
      QCOMPARE(no.requests().size(), 1);
      QCOMPARE(no.requests().at(0).text, form.GetLangText("IDS_1"));
      QCOMPARE(form.selection().items.size(), 6);
    }
    {
      ScopedMessageBoxAnswer yes(mrYes);
      // Row 0 is IntFunc_Lib.tc by now, since DCF_Lib.tc was replaced above. Confirming takes the
      // count from six to five.
      form.LMDCheckListBox1->setCurrentRow(0);
      form.LMDButton3Click();
      QCOMPARE(form.selection().items.size(), 5);
    }
    form.LMDCheckListBox1->item(0)->setCheckState(Qt::Checked);
    form.LMDButton1Click();
    // The flags run parallel to the items, one for each entry, so the two lists must keep the same
    // length after inserting, replacing and deleting.
    QCOMPARE(form.selection().flags.size(), form.selection().items.size());
    QVERIFY(form.selection().isSelected(0));

    // "Bibliothek Updaten" brings the environment's names back, not selected.
    form.LMDSpeedButton2Click();
    QVERIFY(form.selection().items.contains("DCF_Lib.tc"));
    QVERIFY(!form.selection().isSelected(form.selection().items.indexOf("DCF_Lib.tc")));
  }

  // The library dialog as a user works it: rows and check boxes clicked with the mouse, with an
  // empty library folder (every default greyed), and a full path into the library folder.
  void libraryDialogByMouse() {
    QTemporaryDir empty_program;
    const QString program = empty_program.path() + "/";
    QDir().mkpath(program + "Libraries");
    TrsStorage settings;
    TLibraryForm form(&settings, program);
    QListWidget* list = form.LMDCheckListBox1;
    // Item rectangles are in viewport coordinates, so the clicks below go to list->viewport(). The
    // centre of a row lies outside its check box and selects the row without toggling it.
    auto rowPoint = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
    auto checkPoint = [&](int row) {
      // The place of the check box depends on the style, so the style is asked for it. It needs
      // the row's rectangle and the HasCheckIndicator feature, without which it would reserve no
      // room for a box.
      QStyleOptionViewItem option;
      option.initFrom(list);
      option.rect = list->visualItemRect(list->item(row));
      option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
      return list->style()
          ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list)
          .center();
    };

    int asked = 0;
    // editSelection blocks in the dialog's own event loop, so the steps are queued beforehand and
    // run inside that loop. A failed check returns from this lambda only; without the guard the
    // dialog would then stay open and the test would hang.
    QTimer::singleShot(0, [&] {
      // Whatever fails below, the dialog closes.
      auto closer = qScopeGuard([&] {
        if (form.isVisible()) form.reject();
      });
      QVERIFY(QTest::qWaitForWindowExposed(&form, kWaitMs));
      QCOMPARE(list->count(), 5);
      for (int row = 0; row < 5; ++row) QVERIFY(!form.entryFound(row));

      // A click on a greyed row selects it: Delete works, Replace waits for another name.
      QVERIFY(!form.LMDButton3->isEnabled());
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(3));
      QCOMPARE(list->currentRow(), 3);
      QCOMPARE(form.LMDFileOpenEdit1->text(), QString("LCD_Lib.tc"));
      QVERIFY(form.LMDButton3->isEnabled());
      QVERIFY(!form.LMDButton4->isEnabled());
      // The name is typed key by key, so the buttons have to react to ordinary editing and not
      // just to a selected row.
      form.LMDFileOpenEdit1->clear();
      QTest::keyClicks(form.LMDFileOpenEdit1, "Other_Lib.tc");
      QVERIFY(form.LMDButton4->isEnabled());
      QVERIFY(form.LMDButton5->isEnabled());

      // The check boxes of greyed entries: IntFunc_Lib.tc (checked by default) is unchecked,
      // Key_Lib.tc checked.
      QCOMPARE(list->item(1)->checkState(), Qt::Checked);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkPoint(1));
      QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkPoint(2));
      QCOMPARE(list->item(2)->checkState(), Qt::Checked);

      // A greyed entry deleted by mouse.
      ScopedMessageBoxAnswer yes(mrYes);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(0));
      QCOMPARE(form.LMDFileOpenEdit1->text(), QString("DCF_Lib.tc"));
      QVERIFY(form.LMDButton3->isEnabled());
      QTest::mouseClick(form.LMDButton3, Qt::LeftButton);
      // Copied out because the recorded requests disappear with the answer object when the lambda
      // ends.
      asked = int(yes.requests().size());
      QCOMPARE(list->count(), 4);
      // Accepts the dialog, which ends its event loop and makes editSelection return true.
      QTest::mouseClick(form.LMDButton1, Qt::LeftButton);
    });
    QVERIFY(form.editSelection(&settings, false));
    QCOMPARE(asked, 1);
    const LibrarySelection saved = LoadLibrarySelection(settings);
    QCOMPARE(saved.items,
             QStringList({"IntFunc_Lib.tc", "Key_Lib.tc", "LCD_Lib.tc", "String_Lib.tc"}));
    // DCF_Lib.tc took its flag with it when it was deleted. Of the four left, IntFunc_Lib.tc was
    // unchecked by mouse and Key_Lib.tc checked, hence 0, 1, 0, 0.
    QCOMPARE(saved.flags, QStringList({"0", "1", "0", "0"}));
  }

  // A name is compared as the list keeps it: the full path of a file in the library folder (in
  // any spelling of that path) is the bare name already listed.
  void libraryDuplicatesAreFoundAfterNormalising() {
    TrsStorage settings;
    TLibraryForm form(&settings, program_);
    form.FormShow();
    const int count = form.LMDCheckListBox1->count();
    for (const QString& text :
         {program_ + "Libraries/LCD_Lib.tc", program_ + "Libraries/../Libraries/LCD_Lib.tc",
          program_ + "./Libraries//LCD_Lib.tc", QString("LCD_Lib.tc"), QString(" LCD_Lib.tc ")}) {
      form.LMDFileOpenEdit1->setText(text);
      QVERIFY2(!form.LMDButton5->isEnabled(), qPrintable(text));
      // The handler is called although its button is disabled: it must refuse a duplicate by
      // itself, without relying on the button.
      form.LMDButton5Click();
      QCOMPARE(form.LMDCheckListBox1->count(), count);
    }
    QCOMPARE(form.selection().items.count("LCD_Lib.tc"), 1);
  }

  // The completion cell shows its percentage once, centred on the bar, also after its editor was
  // used; every heading fits its column in both languages; New follows the project.
  void todoCellsAndHeadings() {
    // The form works on this very list, so the list is declared first and outlives it.
    TodoList items;
    TTodoForm form(items, nullptr, [] {});
    form.resize(640, 240);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, kWaitMs));
    QTest::mouseClick(form.LMDButtonCreate, Qt::LeftButton);
    // Two entries are needed: row 0 is edited, and clicking row 1 later takes the focus away from
    // it.
    QTest::mouseClick(form.LMDButtonCreate, Qt::LeftButton);
    QCOMPARE(items.size(), size_t(2));
    QTableView* view = form.TodoList1;

    // Dark pixels of text in the left part of the cell, where a second, left-aligned
    // percentage was drawn beside the centred one.
    auto textAtTheLeft = [&](int row) {
      const QRect cell = view->visualRect(form.model()->index(row, TodoModel::kCompletion));
      const QImage image = view->viewport()->grab(cell).toImage();
      // Skips the cell's edge and stops 12 pixels before the middle, where the centred text may
      // begin. In a cell 120 pixels wide, columns 3 to 47 are examined; one pixel with a grey
      // value below 100 counts as text.
      for (int x = 3; x < image.width() / 2 - 12; ++x)
        for (int y = 0; y < image.height(); ++y)
          if (qGray(image.pixel(x, y)) < 100) return true;
      return false;
    };
    QVERIFY(!textAtTheLeft(0));
    QVERIFY(!textAtTheLeft(1));
    const QRect cell = view->visualRect(form.model()->index(0, TodoModel::kCompletion));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // The double click opens the cell's editor, which takes the focus and is found that way. Up
    // raises the value by one and Return commits it.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != nullptr && editor != view);
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_Return);
    // Waits with the event loop running, since the editor may hand over its value only after the
    // key press has returned.
    QTRY_COMPARE(int(items[0].Completion), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(form.model()->index(1, TodoModel::kSubject)).center());
    QVERIFY(!textAtTheLeft(0));
    QVERIFY(!textAtTheLeft(1));

    for (int language : {kLangGerman, kLangEnglish}) {
      LangDispatcher::instance().setActiveLanguage(language);
      // The size hint is the room a heading needs in the current language, so a longer translation
      // that would be cut off fails here under its own name.
      for (int c = 0; c < TodoModel::kColumnCount; ++c)
        QVERIFY2(
            view->horizontalHeader()->sectionSizeHint(c) <= view->columnWidth(c),
            qPrintable(form.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    }
    LangDispatcher::instance().setActiveLanguage(kLangGerman);

    // With the project closed the click on New must add nothing, so the count stays at two; once
    // the project is open again the same click adds the third entry.
    form.setProjectOpen(false);
    QTest::mouseClick(form.LMDButtonCreate, Qt::LeftButton);
    QCOMPARE(items.size(), size_t(2));
    form.setProjectOpen(true);
    QTest::mouseClick(form.LMDButtonCreate, Qt::LeftButton);
    QCOMPARE(items.size(), size_t(3));
  }

  void todoWindow() {
    TodoList items;
    int modified = 0;
    // The callback counts changes: creating makes 1, subject, completion and priority bring it to
    // 4, the done mark to 5 and the deletion to 6. Writing to items directly, as done below for
    // the dates, bypasses the model and is not counted.
    TTodoForm form(items, nullptr, [&] { ++modified; });
    form.LMDButtonCreateClick();
    QCOMPARE(items.size(), size_t(1));
    QCOMPARE(modified, 1);
    QVERIFY(TodoDateToDate(items[0].CreationDate) == QDate::currentDate());
    TodoModel* model = form.model();
    QVERIFY(model->setData(model->index(0, TodoModel::kSubject), "Relay", Qt::EditRole));
    // A percentage above the range is accepted but stored as 100.
    QVERIFY(model->setData(model->index(0, TodoModel::kCompletion), 150, Qt::EditRole));
    QCOMPARE(items[0].Completion, uint8_t(100));
    QVERIFY(model->setData(model->index(0, TodoModel::kPriority), 3, Qt::EditRole));
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    QCOMPARE(model->index(0, TodoModel::kPriority).data().toString(), QString("Hoch"));
    QCOMPARE(modified, 4);
    // The done mark is set through the check-state role, not the edit role, and also strikes out
    // the subject in the same row.
    QVERIFY(model->setData(model->index(0, TodoModel::kDone), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(items[0].Complete);
    QVERIFY(model->index(0, TodoModel::kSubject).data(Qt::FontRole).value<QFont>().strikeOut());
    // Zero stands for no date and is shown as "None" even while the language is German.
    items[0].CreationDate = 0;
    QCOMPARE(model->index(0, TodoModel::kCreated).data().toString(), QString("None"));
    items[0].CreationDate = TodoDateFromDate(QDate(2024, 3, 5));
    QCOMPARE(model->index(0, TodoModel::kCreated).data().toString(), QString("05.03.2024"));

    // Delete needs a selected entry.
    form.TodoList1->clearSelection();
    // Qt keeps the selection and the current index separately, so both are cleared to make sure
    // that no entry is chosen. Deleting then changes neither the list nor the counter.
    form.TodoList1->setCurrentIndex(QModelIndex());
    form.LMDButtonDeleteClick();
    QCOMPARE(items.size(), size_t(1));
    form.TodoList1->selectRow(0);
    form.LMDButtonDeleteClick();
    QVERIFY(items.empty());
    QCOMPARE(modified, 6);

    // 0 and 69 share a colour, 70 starts another one, and by 90 the colour has changed again.
    QCOMPARE(TTodoForm::completionColor(69), TTodoForm::completionColor(0));
    QVERIFY(TTodoForm::completionColor(70) != TTodoForm::completionColor(69));
    QVERIFY(TTodoForm::completionColor(90) != TTodoForm::completionColor(70));
  }
};

// Creates the application object and runs the slots. The class is declared in a .cpp file, so the
// moc output with its meta-object has to be included after it.
QTEST_MAIN(ProjectWindowsTest)
#include "project_windows_test.moc"
