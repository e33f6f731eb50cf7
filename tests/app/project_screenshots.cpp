// Screenshots of the example project: the main window with the project tree and the TarnC file
// open, the to-do window, and the project dialogs, in German and English. The example is copied
// first, so nothing is written into the source tree.
#include "screenshot.hpp"
#include "screenshot_window.hpp"
#include "active_language.hpp"
#include "library_form.hpp"
#include "main_form.hpp"
#include "main_form_project.hpp"
#include "message_box.hpp"
#include "new_project_form.hpp"
#include "project_options_form.hpp"
#include "todo_form.hpp"
#include "todo_model.hpp"
#include "trs_storage.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarn::project;

// Opens a copied project once per language and walks one main window through its project windows,
// saving a picture of each. The forms come from the window's project menu, except the library
// dialog, which is built here over a folder of its own. Both rows share the copied project and the
// message box answer, set up once before the first row, while each row has a new main window. The
// dialogs are filled, shown and hidden, never accepted.
class ProjectScreenshots : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // QFile::copy fails when the target exists, so this belongs in the once-only setup: repeated
    // for the second row in the same folder, it would fail.
    for (const char* name : {"hello.tprj", "hello.tc", "hello.tbas"})
      QVERIFY(QFile::copy(QStringLiteral(TARN_EXAMPLES_DIR "/") + name, dir_.filePath(name)));
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrNo); });
  }
  void cleanupTestCase() { SetMessageBoxAnswer({}); }

  void exampleProject_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("german") << kLangGerman << "de";
    QTest::newRow("english") << kLangEnglish << "en";
  }

  void exampleProject() {
    QFETCH(int, language);
    QFETCH(QString, suffix);
    // Set before the main window is constructed, so that texts taken during construction are
    // already in the row's language.
    LangDispatcher::instance().setActiveLanguage(language);
    TMainForm::StartInfo start;
    start.arguments = {dir_.filePath("hello.tprj")};
    TMainForm form(start);
    QVERIFY(ShowMainWindow(form, language, 1));
    QCOMPARE(form.prj_files.size(), 2);
    QTest::qWait(200);
    saveScreenshot(form, "project_example_" + suffix);

    ProjectMenu* menu = form.project_menu;
    TTodoForm* todo = menu->todoForm();
    // Entries go in only when the list is empty, so a list that already has some is not given
    // these four a second time.
    if (todo->model()->rowCount() == 0) {
      const struct {
        const char* subject;
        int completion;
        int priority;
        bool done;
      } entries[] = {{"Lüfter-Relais prüfen", 40, 3, false},
                     {"Grenzwerte im Flash nachmessen", 75, 2, false},
                     {"Mittelwert über 8 Werte", 95, 4, false},
                     {"Seriell-Ausgabe formatieren", 100, 1, true}};
      for (const auto& e : entries) {
        // addEntry() returns the new row's number, and the fields are then written cell by cell
        // through the model.
        const int row = todo->model()->addEntry();
        TodoModel* m = todo->model();
        m->setData(m->index(row, TodoModel::kSubject), QString::fromUtf8(e.subject), Qt::EditRole);
        m->setData(m->index(row, TodoModel::kCompletion), e.completion, Qt::EditRole);
        m->setData(m->index(row, TodoModel::kPriority), e.priority, Qt::EditRole);
        // Done is a check state, not an edited value, hence the other role. Only the last entry,
        // at 100, gets here.
        if (e.done) m->setData(m->index(row, TodoModel::kDone), Qt::Checked, Qt::CheckStateRole);
      }
    }
    menu->Todo1Execute();
    QTest::qWait(100);
    saveScreenshot(*todo, "project_todo_" + suffix);

    // Relies on newProjForm() returning the same form at each call; otherwise the name set here
    // would be missing from the window captured below.
    menu->newProjForm()->setProjectName("Wetterstation");
    menu->newProjForm()->show();
    QTest::qWait(50);
    saveScreenshot(*menu->newProjForm(), "project_new_" + suffix);
    menu->newProjForm()->hide();

    // The extra bits go only into the argument; form.prj_options keeps its value. With 0x2 there,
    // the dialog would get 0x43. The texts are set after this call, so nothing it loads can
    // replace them.
    menu->prjOptForm()->FormShow(form.prj_options | 0x1 | 0x40, form.prj_chip);
    menu->prjOptForm()->LMDEdit1->setText("Tarnis");
    menu->prjOptForm()->LMDEdit2->setText("1.0");
    menu->prjOptForm()->show();
    QTest::qWait(50);
    saveScreenshot(*menu->prjOptForm(), "project_options_" + suffix);
    menu->prjOptForm()->hide();

    // The library dialog over a library folder that lacks three of the five defaults, with a
    // greyed entry (its file is missing) selected by a click.
    QTemporaryDir program;
    QDir().mkpath(program.filePath("Libraries"));
    for (const char* name : {"IntFunc_Lib.tc", "LCD_Lib.tc"}) {
      // Opening for writing creates the file, and it stays empty; entryFound(1) below holds all
      // the same.
      QFile f(program.filePath(QStringLiteral("Libraries/") + name));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    TrsStorage settings;
    // path() has no trailing slash, so one is added. The settings and the folder are declared
    // before the form and therefore outlive it.
    TLibraryForm libraries(&settings, program.path() + "/");
    libraries.FormShow();
    libraries.show();
    QVERIFY(QTest::qWaitForWindowExposed(&libraries, kWaitMs));
    QListWidget* list = libraries.LMDCheckListBox1;
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport, and only
    // once the window is exposed and laid out.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QVERIFY(!libraries.entryFound(0));
    QVERIFY(libraries.entryFound(1));
    // The button is enabled although the selected entry 0 has no file.
    QVERIFY(libraries.LMDButton3->isEnabled());
    QTest::qWait(50);
    saveScreenshot(libraries, "project_libraries_" + suffix);
    libraries.hide();
    todo->close();
    form.close();
  }
};

// Written out instead of QTEST_MAIN so that the display name, which Qt can add to window titles,
// is set before any window is made.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Tarnis Pro IDE");
  ProjectScreenshots test;
  return QTest::qExec(&test, argc, argv);
}

#include "project_screenshots.moc"
