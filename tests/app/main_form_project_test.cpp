// The main window with a project: opening the example-like project, the tree's actions, the
// project dialogs, the to-do list, and everything back after save, close and reopen. Offscreen;
// message boxes and file dialogs are answered.

#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "file_dialogs.hpp"
#include "library_form.hpp"
#include "library_selection.hpp"
#include "main_form.hpp"
#include "main_form_project.hpp"
#include "message_box.hpp"
#include "new_project_form.hpp"
#include "opt_ide_form.hpp"
#include "project_options_form.hpp"
#include "project_tree.hpp"
#include "tmdi_child.hpp"
#include "todo_form.hpp"
#include "todo_model.hpp"
#include "window_input.hpp"
#include "editor_control.hpp"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QFileDialog>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace tarn::project;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList treeTexts(const TMainForm& form) {
  QStringList out;
  const QTreeWidget* tree = form.ProjTreeView;
  if (tree->topLevelItemCount() == 0) return out;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  out << root->text(0);
  for (int i = 0; i < root->childCount(); ++i) out << root->child(i)->text(0);
  return out;
}

// In the library dialog while it runs: a click on the check box of entry `row`, which must then
// be in state `want`, and OK. The dialog closes whatever happens.
void toggleLibraryAndConfirm(TLibraryForm* libraries, int row, Qt::CheckState want) {
  auto closer = qScopeGuard([&] {
    if (libraries->isVisible()) libraries->reject();
  });
  QListWidget* list = libraries->LMDCheckListBox1;
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.rect = list->visualItemRect(list->item(row));
  option.features = QStyleOptionViewItem::HasCheckIndicator;
  const QPoint box =
      list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
  QCOMPARE(list->item(row)->checkState(), want);
  QTest::mouseClick(libraries->LMDButton1, Qt::LeftButton);
}

}  // namespace

class MainFormProjectTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;
  int next_answer_ = mrYes;
  QStringList next_files_;
  QList<QStringList> file_queue_;  // answers of the next file dialogs, before next_files_

  std::unique_ptr<TMainForm> start(const QStringList& args = {}) {
    TMainForm::StartInfo info;
    info.arguments = args;
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
  QString file(const QString& name) const { return QDir(dir_.path()).canonicalPath() + "/" + name; }
  const QList<MessageBoxRequest>& asked() const { return answer_->requests(); }
  QString writeExample() {
    writeFile(file("hello.tc"), "void main() {}\n");
    writeFile(file("hello.tbas"), "Sub main()\nEnd Sub\n");
    writeFile(file("hello.tprj"),
              "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n"
              "<PrjName value=\"hello\"/>\n<PrjOptions value=\"16\"/>\n<PrjChip value=\"1\"/>\n"
              "<Files>\n<0 value=\"hello.tc\"/>\n<1 value=\"hello.tbas\"/>\n</Files>\n"
              "</Proj1>\n</Projects>\n</DOCUMENT>\n");
    return file("hello.tprj");
  }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    next_answer_ = mrYes;
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(
        [this](const MessageBoxRequest&) { return next_answer_; });
    next_files_.clear();
    file_queue_.clear();
    SetFileDialogAnswer([this](const FileDialogRequest&) {
      return file_queue_.isEmpty() ? next_files_ : file_queue_.takeFirst();
    });
  }
  void cleanup() {
    answer_.reset();
    SetFileDialogAnswer({});
  }

  void projectArgumentOpensTreeAndFirstSource() {
    auto form = start({writeExample()});
    QCOMPARE(form->prj_state, 1);
    QCOMPARE(treeTexts(*form), QStringList({"hello", "hello.tc", "hello.tbas"}));
    QCOMPARE(form->editors().size(), 1);
    QCOMPARE(form->editors().first()->path, file("hello.tc"));
    QCOMPARE(form->prj_options, 16);
    QVERIFY(form->project_menu->SavePrj1->isEnabled());
    QVERIFY(form->dxBarMRUListItem2.items().contains(file("hello.tprj")));
    form->close();
  }

  void menuActionsFollowTheState() {
    auto form = start();
    ProjectMenu* menu = form->project_menu;
    QVERIFY(!menu->SavePrj1->isEnabled());
    QVERIFY(!menu->AddPrj1->isEnabled());
    QVERIFY(menu->NewProj1->isEnabled());
    QVERIFY(menu->Todo1->isEnabled());
    QVERIFY(menu->MoveUp1->isEnabled());
    // New project: the name, then the file.
    next_files_ = {file("fresh.tprj")};
    menu->NewProject("fresh");
    QCOMPARE(form->prj_state, 2);
    QCOMPARE(form->prj_path, file("fresh.tprj"));
    QVERIFY(menu->AddPrj1->isEnabled());
    QCOMPARE(treeTexts(*form), QStringList{"fresh"});
    // Cancelled file dialog: the open project stays as it was.
    next_files_.clear();
    menu->NewProject("other");
    QCOMPARE(form->prj_state, 2);
    QVERIFY(menu->AddPrj1->isEnabled());
    QCOMPARE(treeTexts(*form), QStringList{"fresh"});
    QVERIFY(!QFile::exists(file("fresh.tprj")));
    // Closed: nothing open, the modified one saved.
    menu->ClosePrj1Execute();
    QCOMPARE(form->prj_state, 0);
    QVERIFY(!menu->AddPrj1->isEnabled());
    QVERIFY(treeTexts(*form).isEmpty());
    QVERIFY(QFile::exists(file("fresh.tprj")));
    form->close();
  }

  // Project > New Project with the mouse and keys (the name typed, OK clicked, the file chosen
  // in the save dialog). The program folder's Libraries ships empty: the new project selects no
  // library of the environment's list, and one that is there. Cancel at the file keeps the
  // open project.
  void newProjectFromTheMenu() {
    QTemporaryDir program;
    QVERIFY(QDir().mkpath(program.filePath("Libraries")));
    auto form = start({writeExample()});
    form->program_folder = program.path() + "/";
    const auto newProject = [&](const QString& name, const QStringList& chosen) {
      next_files_ = chosen;
      bool typed = false;
      auto typing = whenModal<TNewProjForm>([&](TNewProjForm& dialog) {
        QTest::keyClicks(dialog.LMDEdit1, name);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        typed = true;
      });
      QAction* action = form->project_menu->NewProj1;
      clickMenuItem(*form, menuOf(*form, action), action);
      QTRY_VERIFY(typed);
    };
    const auto selected = [&] {
      const LibrarySelection s = LoadLibrarySelection(form->project.rsProjStorage);
      QStringList names;
      for (qsizetype i = 0; i < s.items.size(); ++i)
        if (s.isSelected(i)) names << s.items[i];
      return names;
    };

    newProject("first", {file("first.tprj")});
    QCOMPARE(form->prj_name, QString("first"));
    QCOMPARE(form->prj_path, file("first.tprj"));
    QVERIFY(LoadLibrarySelection(form->project.rsProjStorage).items.contains("IntFunc_Lib.tc"));
    QCOMPARE(selected(), QStringList());

    writeFile(program.filePath("Libraries/IntFunc_Lib.tc"), "int lib;\n");
    newProject("second", {file("second.tprj")});
    QCOMPARE(form->prj_name, QString("second"));
    QCOMPARE(selected(), QStringList{"IntFunc_Lib.tc"});
    QVERIFY(QFile::exists(file("first.tprj")));  // saved when it closed

    newProject("third", {});
    QCOMPARE(form->prj_name, QString("second"));
    QCOMPARE(form->prj_path, file("second.tprj"));
    QCOMPARE(form->prj_state, 2);
    QCOMPARE(treeTexts(*form), QStringList{"second"});
    QVERIFY(form->project_menu->AddPrj1->isEnabled());
    form->close();
  }

  // Started with a relative project path (as the README shows) from one folder, then from
  // another: the recent list and the last project hold whole paths, the last project opens
  // again, and File > Recent projects opens it with the mouse.
  void recentProjectsKeepWholePaths() {
    QVERIFY(QDir().mkpath(file("ex")));
    writeExample();
    for (const char* name : {"hello.tc", "hello.tbas", "hello.tprj"})
      QVERIFY(QFile::copy(file(name), file(QString("ex/") + name)));
    const QString project = file("ex/hello.tprj");
    const QString started_in = QDir::currentPath();
    auto back = qScopeGuard([&] { QDir::setCurrent(started_in); });
    QVERIFY(QDir::setCurrent(dir_.path()));
    auto form = start({"ex/hello.tprj"});
    QCOMPARE(form->prj_path, project);
    QCOMPARE(form->dxBarMRUListItem2.items().value(0), project);
    form->close();
    form.reset();

    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    form = start();
    QCOMPARE(form->prj_path, project);  // the last project, opened again
    QCOMPARE(form->dxBarMRUListItem2.items().value(0), project);
    form->project_menu->ClosePrj1Execute();
    QCOMPARE(form->prj_state, 0);
    auto* recent = form->findChild<QMenu*>("RecentProjectsMenu");
    QAction* entry = recent->actions().value(0);
    QVERIFY(entry != nullptr);
    QCOMPARE(entry->text(), project);
    QMenu* file_menu = menuOf(*form, recent->menuAction());
    QVERIFY(file_menu != nullptr);
    clickMenuItem(*form, file_menu, recent->menuAction());
    QTRY_VERIFY(recent->isVisible());
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(entry).center());
    QTRY_COMPARE(form->prj_state, 1);
    QCOMPARE(form->prj_path, project);
    QCOMPARE(treeTexts(*form), QStringList({"hello", "hello.tc", "hello.tbas"}));
    QVERIFY(asked().isEmpty());
    form->close();
  }

  // Add New File opens its dialog in the project's folder, whatever folder the program was
  // started in.
  void addNewFileStartsInTheProjectFolder() {
    auto form = start({writeExample()});
    QTemporaryDir elsewhere;
    const QString started_in = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    FileDialogRequest asked_for;
    SetFileDialogAnswer([&](const FileDialogRequest& request) {
      asked_for = request;
      return QStringList();
    });
    form->project_menu->AddNewPrj1Execute();
    QDir::setCurrent(started_in);
    QVERIFY(asked_for.save);
    QCOMPARE(QFileInfo(asked_for.file_name).absolutePath(), QDir(dir_.path()).canonicalPath());
    QCOMPARE(QFileInfo(asked_for.file_name).fileName(), QStringLiteral("hello"));
    form->close();
  }

  // Several names typed into the real dialog's name field: the one its type filter hides is
  // added as well; one that names no file is told by name, and the others are added.
  void addFileTakesEveryTypedName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("one hidden by the type filter")
        << QStringLiteral("\"sensors.tbas\" \"defs.h\"") << QStringList({"sensors.tbas", "defs.h"})
        << QStringList();
    QTest::newRow("one missing") << QStringLiteral("\"new3.tc\" \"nothere.tc\"")
                                 << QStringList({"new3.tc"})
                                 << QStringList({"File not found: nothere.tc"});
    QTest::newRow("two missing around one found")
        << QStringLiteral("\"gone.tc\" \"new3.tc\" \"lost.asm\"") << QStringList({"new3.tc"})
        << QStringList({"File not found: gone.tc\nFile not found: lost.asm"});
    // A named pipe is said for what it is (it used to be "File not found") and never added.
    QTest::newRow("a named pipe") << QStringLiteral("\"new3.tc\" \"pipe.tc\"")
                                  << QStringList({"new3.tc"})
                                  << QStringList({"\"<dir>/pipe.tc\" is a named pipe (FIFO), not a "
                                                  "regular file; it is not read."});
    // Nothing to add: every name is told, and the dialog stays open for the user to correct.
    QTest::newRow("every name missing")
        << QStringLiteral("\"x1.tc\" \"x2.tc\" \"x3.tc\"") << QStringList()
        << QStringList({"File not found: x1.tc\nFile not found: x2.tc\nFile not found: x3.tc"});
  }
  void addFileTakesEveryTypedName() {
    QFETCH(QString, typed);
    QFETCH(QStringList, added);
    QFETCH(QStringList, told);
    auto form = start({writeExample()});
    writeFile(file("sensors.tbas"), "Dim s As Integer\n");
    writeFile(file("defs.h"), "#define N 3\n");
    writeFile(file("new3.tc"), "int n3;\n");
    QFile::remove(file("pipe.tc"));  // one folder for every row
    QCOMPARE(::mkfifo(QFile::encodeName(file("pipe.tc")).constData(), 0600), 0);
    for (QString& text : told) text.replace(QStringLiteral("<dir>"), file(QString()).chopped(1));
    SetFileDialogAnswer({});
    bool done_typing = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* field =
          dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
      auto* view = dialog ? dialog->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
      // Typed once the folder is listed (the four files the type filter shows), as a user would.
      if (!field || !view || done_typing || view->model()->rowCount(view->rootIndex()) < 4) return;
      // The user types into the name field, which has the focus meanwhile (the dialog rewrites
      // the field from the list's selection only while the field has not).
      if (!field->hasFocus()) {
        dialog->activateWindow();
        field->setFocus();
        return;
      }
      done_typing = true;
      QTest::keyClicks(field, typed);
      if (QCompleter* c = field->completer()) c->popup()->hide();
      QTest::keyClick(field, Qt::Key_Return);
      if (dialog->isVisible()) dialog->reject();  // the user gives up
    });
    poll.start(20);
    // Qt's own box, shown from within the dialog, is answered and its text kept.
    QStringList qt_boxes;
    QTimer qt_box_watch;
    connect(&qt_box_watch, &QTimer::timeout, this, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        qt_boxes << box->text();
        box->reject();
      }
    });
    qt_box_watch.start(20);
    form->project_menu->AddPrj1Execute();
    QVERIFY(done_typing);
    QCOMPARE(qt_boxes, QStringList());
    QCOMPARE(treeTexts(*form), QStringList({"hello", "hello.tc", "hello.tbas"}) + added);
    QStringList boxes;
    for (const MessageBoxRequest& r : asked()) boxes << r.text;
    QCOMPARE(boxes, told);
    form->close();
  }

  void treeActionsChangeTheProjectAndSurviveReopen() {
    const QString path = writeExample();
    writeFile(file("extra.asm"), "nop\n");
    auto form = start({path});
    ProjectMenu* menu = form->project_menu;
    ProjectTree* tree = menu->tree();

    // Add (the same file twice in another case is refused), then drop.
    next_files_ = {file("extra.asm"), file("HELLO.TC")};
    menu->AddPrj1Execute();
    QCOMPARE(treeTexts(*form), QStringList({"hello", "hello.tc", "hello.tbas", "extra.asm"}));
    QCOMPARE(asked().size(), 1);
    QCOMPARE(form->prj_state, 2);
    writeFile(file("dropped.tc"), "");
    menu->FilesDropped({file("dropped.tc")});
    QCOMPARE(form->prj_files.size(), 4);

    // Add new: an existing file is overwritten only after Yes.
    writeFile(file("new.tc"), "old text");
    next_files_ = {file("new.tc")};
    next_answer_ = mrNo;
    menu->AddNewPrj1Execute();
    QCOMPARE(form->prj_files.size(), 4);
    next_answer_ = mrYes;
    menu->AddNewPrj1Execute();
    QCOMPARE(form->prj_files.size(), 5);
    QCOMPARE(readFile(file("new.tc")), QByteArray());

    // Move with Ctrl+Down and the actions.
    tree->select(0);
    QTest::keyClick(form->ProjTreeView, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(treeTexts(*form).mid(1, 2), QStringList({"hello.tbas", "hello.tc"}));
    QCOMPARE(tree->selectedIndex(), 1);
    menu->MoveUp1Execute();
    QCOMPARE(treeTexts(*form).at(1), QString("hello.tc"));

    // Remove: the root or no node does nothing.
    tree->setContextIndex(kRootNode);
    tree->select(kRootNode);
    menu->DelPrj1Execute();
    QCOMPARE(form->prj_files.size(), 5);
    tree->setContextIndex(3);
    menu->DelPrj1Execute();
    QVERIFY(!treeTexts(*form).contains("dropped.tc"));

    // Rename a file in place (the editor follows) and the project (No keeps the name).
    menu->ProjTreeViewEdited(0, "main.tc");
    QVERIFY(QFile::exists(file("main.tc")));
    QVERIFY(form->FindEditor(file("main.tc")) != nullptr);
    QVERIFY(form->FindEditor(file("hello.tc")) == nullptr);
    next_answer_ = mrNo;
    menu->ProjTreeViewEdited(kRootNode, "renamed");
    QCOMPARE(form->prj_name, QString("hello"));
    QCOMPARE(treeTexts(*form).first(), QString("hello"));
    next_answer_ = mrYes;
    menu->ProjTreeViewEdited(kRootNode, "world");
    QCOMPARE(form->prj_name, QString("world"));

    // A to-do entry.
    menu->Todo1Execute();
    menu->todoForm()->LMDButtonCreateClick();
    TodoModel* model = menu->todoForm()->model();
    model->setData(model->index(0, TodoModel::kSubject), "wire the relay", Qt::EditRole);
    QCOMPARE(form->prj_state, 2);

    menu->SavePrj1Execute();
    QCOMPARE(form->prj_state, 1);
    const QStringList files = form->prj_files;
    QVERIFY(menu->CloseProject());
    QVERIFY(treeTexts(*form).isEmpty());
    QCOMPARE(model->rowCount(), 0);

    form->LoadProject(path);
    QCOMPARE(form->prj_name, QString("world"));
    QCOMPARE(form->prj_files, files);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, TodoModel::kSubject).data().toString(), QString("wire the relay"));
    form->close();
  }

  // Save As and New Project write over another file only after Yes; No lets the user choose
  // again. The project's own file is saved without a question.
  void projectFileNeverWritesOverAnotherFileUnasked() {
    const QString source = file("victim.tc");
    const QByteArray text = "void main() { /* mine */ }\n";
    writeFile(source, text);
    for (int language : {kLangGerman, kLangEnglish}) {
      auto form = start({writeExample()});
      LangDispatcher::instance().setActiveLanguage(language);
      ProjectMenu* menu = form->project_menu;
      const int before = int(asked().size());
      next_answer_ = mrNo;
      file_queue_ = {{source}, {}};  // No, then the dialog is cancelled
      menu->SaveAsPrj1Execute();
      QCOMPARE(asked().size(), before + 1);
      QCOMPARE(asked().last().text, language == kLangGerman
                                        ? QString("Datei Existiert schon! Die Datei überschreiben?")
                                        : QString("File already exists! Overwrite file?"));
      QCOMPARE(form->prj_path, file("hello.tprj"));
      QCOMPARE(readFile(source), text);

      // The project's own file: no question.
      file_queue_ = {{file("hello.tprj")}};
      menu->SaveAsPrj1Execute();
      QCOMPARE(asked().size(), before + 1);

      // New Project: No, then a free name.
      QFile::remove(file("free.tprj"));
      file_queue_ = {{source}, {file("free.tprj")}};
      menu->NewProject("free");
      QCOMPARE(asked().size(), before + 2);
      QCOMPARE(form->prj_path, file("free.tprj"));
      QVERIFY(menu->CloseProject());
      QCOMPARE(readFile(source), text);
      QVERIFY(readFile(file("free.tprj")).contains("<PrjName value=\"free\"/>"));
      form->close();
    }
    // Yes writes over it.
    auto form = start({writeExample()});
    next_answer_ = mrYes;
    file_queue_ = {{source}};
    form->project_menu->SaveAsPrj1Execute();
    QCOMPARE(form->prj_path, source);
    QVERIFY(readFile(source).contains("<PrjName value=\"hello\"/>"));
    form->close();
  }

  void contextMenusByNodeKind() {
    auto form = start({writeExample()});
    ProjectTree* tree = form->project_menu->tree();
    auto names = [&](const char* menu) {
      QStringList out;
      for (QAction* a : form->findChild<QMenu*>(menu)->actions())
        out << (a->isSeparator() ? QString("-") : a->objectName());
      return out;
    };
    QTreeWidget* view = form->ProjTreeView;
    emit view->customContextMenuRequested(view->visualItemRect(tree->node(1)).center());
    QCOMPARE(tree->contextIndex(), 1);
    QCOMPARE(tree->selectedIndex(), 1);
    QCOMPARE(names("dxBarPopupMenu2").mid(0, 3), QStringList({"MoveUp1", "MoveDown1", "Rename1"}));
    QCOMPARE(names("dxBarPopupMenu2").mid(names("dxBarPopupMenu2").size() - 3),
             QStringList({"-", "DelPrj1", "OptionsPrj1"}));
    form->findChild<QMenu*>("dxBarPopupMenu2")->hide();
    emit view->customContextMenuRequested(view->visualItemRect(tree->root()).center());
    QCOMPARE(tree->contextIndex(), kRootNode);
    QCOMPARE(names("dxBarPopupMenu1").mid(0, 4),
             QStringList({"AddPrj1", "AddNewPrj1", "PrjRename1", "-"}));
    QCOMPARE(names("dxBarPopupMenu1").last(), QString("OptionsPrj1"));
    form->findChild<QMenu*>("dxBarPopupMenu1")->hide();
    // Below the last node: no node, no menu, nothing to remove.
    emit view->customContextMenuRequested(QPoint(5, view->viewport()->height() - 3));
    QCOMPARE(tree->contextIndex(), kNoNode);
    form->project_menu->DelPrj1Execute();
    QCOMPARE(form->prj_files.size(), 2);
    form->close();
  }

  // Project > Close Project with two modified sources, clicked in the menu: No at the first
  // source's question and Cancel at the second's keep the project and both editors open as they
  // were; nothing is closed half.
  void cancelAtASourceCancelsTheWholeProjectClose() {
    auto form = start({writeExample()});
    ProjectMenu* menu = form->project_menu;
    QVERIFY(form->OpenEditor(file("hello.tbas")) != nullptr);
    QCOMPARE(form->editors().size(), 2);
    for (TMDIChild* child : form->editors()) {
      child->SynMem1->setFocus();
      QTest::keyClicks(child->SynMem1, "typed ");
      QVERIFY(child->modified);
    }
    QList<int> answers = {mrNo, mrCancel};
    answer_.reset();  // one answer at a time
    answer_ = std::make_unique<ScopedMessageBoxAnswer>([&](const MessageBoxRequest&) {
      return answers.isEmpty() ? int(mrCancel) : answers.takeFirst();
    });
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    clickMenuItem(*form, menuOf(*form, menu->ClosePrj1), menu->ClosePrj1);
    QTRY_VERIFY_WITH_TIMEOUT(answers.isEmpty(), 30000);
    QCOMPARE(asked().size(), 2);
    QCOMPARE(form->prj_state, 1);
    QCOMPARE(form->prj_path, file("hello.tprj"));
    QCOMPARE(form->editors().size(), 2);
    for (TMDIChild* child : form->editors()) {
      QVERIFY(child->modified);
      QVERIFY(child->SynMem1->text().startsWith("typed "));
    }
    // Asked again, No to both: now the project closes with its editors.
    answers = {mrNo, mrNo};
    QVERIFY(menu->CloseProject());
    QCOMPARE(form->prj_state, 0);
    QTRY_COMPARE_WITH_TIMEOUT(form->editors().size(), 0, 30000);
    form->close();
  }

  void doubleClickOpensOrReportsMissing() {
    auto form = start({writeExample()});
    ProjectMenu* menu = form->project_menu;
    menu->ProjTreeViewDblClick(1);
    QCOMPARE(form->editors().size(), 2);
    menu->ProjTreeViewDblClick(1);  // already open: shown, not opened again
    QCOMPARE(form->editors().size(), 2);
    QFile::remove(file("hello.tbas"));
    const int before = int(asked().size());
    form->project_menu->closeProjectEditors({file("hello.tbas")});
    menu->ProjTreeViewDblClick(1);
    QCOMPARE(asked().size(), before + 1);
    QVERIFY(asked().last().text.contains(file("hello.tbas")));
    form->close();
  }

  void unsavableProjectAsksBeforeTheWindowCloses() {
    auto form = start();
    next_files_ = {file("gone/deeper/p.tprj")};
    form->project_menu->NewProject("p");
    QCOMPARE(form->prj_state, 2);
    next_answer_ = mrNo;
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QCOMPARE(form->prj_state, 2);
    next_answer_ = mrYes;
    QVERIFY(form->close());
    QVERIFY(!QFile::exists(file("gone/deeper/p.tprj")));
  }

  // The project's libraries changed through the project options and confirmed with OK: a Cancel
  // of the options dialog keeps them, the project is saved when the window closes, and the next
  // start shows them.
  void libraryChangeSurvivesCancelAndRestart() {
    auto form = start();
    ProjectMenu* menu = form->project_menu;
    next_files_ = {file("libs.tprj")};
    menu->NewProject("libs");
    menu->SavePrj1Execute();
    QCOMPARE(form->prj_state, 1);
    const LibrarySelection before = LoadLibrarySelection(form->project.rsProjStorage);
    QVERIFY(before.items.contains("IntFunc_Lib.tc"));
    const int row = int(before.items.indexOf("IntFunc_Lib.tc"));
    // The program folder's Libraries is empty: a new project selects none of them.
    QVERIFY(!before.isSelected(row));

    TPrjOptForm* options = menu->prjOptForm();
    TLibraryForm* libraries = menu->libraryForm();
    QTimer::singleShot(0, [&] {
      auto closer = qScopeGuard([&] {
        if (options->isVisible()) options->reject();
      });
      QTimer::singleShot(0, [&] { toggleLibraryAndConfirm(libraries, row, Qt::Checked); });
      QTest::mouseClick(options->LMDSpeedButton2, Qt::LeftButton);
      QTest::mouseClick(options->LMDButton2, Qt::LeftButton);  // Cancel
    });
    menu->OptionsPrj1Execute();
    QCOMPARE(form->prj_state, 2);
    form->close();
    form.reset();

    form = start({file("libs.tprj")});
    const LibrarySelection after = LoadLibrarySelection(form->project.rsProjStorage);
    QCOMPARE(after.items, before.items);
    QVERIFY(after.isSelected(row));
    form->close();
  }

  // The environment's libraries (the preset of new projects) changed from the IDE options and
  // confirmed with OK: a Cancel of the IDE options keeps them, and the next start shows them.
  void environmentLibrariesSurviveCancelAndRestart() {
    auto form = start();
    auto* options = form->findChild<tarn::options::TOptIDEForm*>();
    QVERIFY(options != nullptr);
    TLibraryForm* libraries = form->project_menu->libraryForm();
    const LibrarySelection before = LoadLibrarySelection(form->rsMainStorage.storage());
    const int row = int(before.items.indexOf("LCD_Lib.tc"));
    QVERIFY(row >= 0);
    QVERIFY(!before.isSelected(row));
    QTimer::singleShot(0, [&] {
      auto closer = qScopeGuard([&] {
        if (options->isVisible()) options->reject();
      });
      QTimer::singleShot(0, [&] { toggleLibraryAndConfirm(libraries, row, Qt::Checked); });
      QTest::mouseClick(options->LMDSpeedButton3, Qt::LeftButton);
      QTest::mouseClick(options->LMDButtonCancel, Qt::LeftButton);
    });
    options->ShowDialog(
        options->PageControl1->indexOf(options->LMDSpeedButton3->parentWidget()->parentWidget()));
    form->close();
    form.reset();

    form = start();
    const LibrarySelection after = LoadLibrarySelection(form->rsMainStorage.storage());
    QCOMPARE(after.items, before.items);
    QVERIFY(after.isSelected(row));
    form->close();
  }

  // A recent project whose file is gone: the user is told its name, the open project stays, and
  // the entry leaves the recent list, also after a restart.
  void missingRecentProjectIsToldAndDropped() {
    const QString gone = file("gone.tprj");
    writeFile(gone, readFile(writeExample()));
    auto form = start({gone});
    QVERIFY(form->dxBarMRUListItem2.items().contains(gone));
    form->close();
    form.reset();
    QFile::remove(gone);

    form = start({writeExample()});
    QCOMPARE(form->dxBarMRUListItem2.items().first(), file("hello.tprj"));
    QVERIFY(form->dxBarMRUListItem2.items().contains(gone));
    QAction* entry = nullptr;
    for (QAction* a : form->findChild<QMenu*>("RecentProjectsMenu")->actions())
      if (a->text() == gone) entry = a;
    QVERIFY(entry != nullptr);
    const int before = int(asked().size());
    entry->trigger();
    QCOMPARE(asked().size(), before + 1);
    QCOMPARE(asked().last().text, QString("file %1 does not exist").arg(gone));
    QCOMPARE(form->prj_state, 1);
    QCOMPARE(form->prj_path, file("hello.tprj"));
    QVERIFY(!form->dxBarMRUListItem2.items().contains(gone));
    for (QAction* a : form->findChild<QMenu*>("RecentProjectsMenu")->actions())
      QVERIFY(a->text() != gone);
    form->close();
    form.reset();

    form = start();
    QVERIFY(!form->dxBarMRUListItem2.items().contains(gone));
    QVERIFY(form->dxBarMRUListItem2.items().contains(file("hello.tprj")));
    form->close();
  }

  // To-do entries belong to a project: without one, New is off and a click makes nothing. With
  // a project, an entry made and typed by mouse and keys comes back after a restart.
  void todoEntriesNeedAProjectAndSurviveARestart() {
    auto form = start();
    ProjectMenu* menu = form->project_menu;
    TTodoForm* todo = menu->todoForm();
    menu->Todo1Execute();
    QVERIFY(QTest::qWaitForWindowExposed(todo, kWaitMs));
    QVERIFY(!todo->LMDButtonCreate->isEnabled());
    QTest::mouseClick(todo->LMDButtonCreate, Qt::LeftButton);
    QCOMPARE(todo->model()->rowCount(), 0);

    form->LoadProject(writeExample());
    QVERIFY(todo->LMDButtonCreate->isEnabled());
    QCOMPARE(form->prj_state, 1);
    QTest::mouseClick(todo->LMDButtonCreate, Qt::LeftButton);
    QCOMPARE(todo->model()->rowCount(), 1);
    QTableView* view = todo->TodoList1;
    const QRect subject = view->visualRect(todo->model()->index(0, TodoModel::kSubject));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, subject.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, subject.center());
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != nullptr && editor->parentWidget() == view->viewport());
    QTest::keyClicks(editor, "Relais tauschen");
    QTest::keyClick(editor, Qt::Key_Return);  // the view takes the text a moment later
    QTRY_COMPARE(todo->model()->index(0, TodoModel::kSubject).data().toString(),
                 QString("Relais tauschen"));
    QCOMPARE(form->prj_state, 2);
    QVERIFY(menu->CloseProject());
    QVERIFY(!todo->LMDButtonCreate->isEnabled());
    form->close();
    form.reset();

    form = start({file("hello.tprj")});
    TodoModel* model = form->project_menu->todoForm()->model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, TodoModel::kSubject).data().toString(), QString("Relais tauschen"));
    form->close();
  }

  void optionsDialogChangesTheProject() {
    auto form = start({writeExample()});
    ProjectMenu* menu = form->project_menu;
    QTimer::singleShot(0, [menu] {
      menu->prjOptForm()->SetOptions(0x5, 3);
      menu->prjOptForm()->accept();
    });
    menu->OptionsPrj1Execute();
    QCOMPARE(form->prj_options, 0x5);
    QCOMPARE(form->prj_chip, 3);
    QCOMPARE(form->prj_state, 2);
    form->close();
    // Closing saved it.
    QVERIFY(readFile(file("hello.tprj")).contains("<PrjChip value=\"3\"/>"));
  }
};

QTEST_MAIN(MainFormProjectTest)
#include "main_form_project_test.moc"
