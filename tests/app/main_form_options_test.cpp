// The options dialog's effects on the rest of the main window: the Clear buttons empty the
// recent menus at once, the spell dialog's own words reach the editors' spell checker, and its
// dictionary choice is kept over a restart.
#include "editor_control.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "main_form_options.hpp"
#include "message_box.hpp"
#include "spell_check.hpp"
#include "spell_form.hpp"
#include "test_settings_folder.hpp"
#include "tmdi_child.hpp"
#include "window_input.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A mouse click on the check box of a list row.
void clickCheckBox(QListWidget* list, int row) {
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.rect = list->visualItemRect(list->item(row));
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = list->item(row)->text();
  const QRect box =
      list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

}  // namespace

class MainFormOptionsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;
  std::unique_ptr<TMainForm> form_;
  OptionsController* options_ = nullptr;

 private slots:
  void init() {
    ResetTestSettingsFolder();
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(mrNo);
    form_ = std::make_unique<TMainForm>();
    options_ = form_->findChild<OptionsController*>();
    QVERIFY(options_ != nullptr);
  }
  void cleanup() {
    form_.reset();
    answer_.reset();
    // The next test's main window starts from the built-in choice again.
    tarn::editor::SpellChecker::shared().setDictionaries(
        tarn::editor::kDictionaryFolder, tarn::editor::SpellSettings::DefaultDictionaries());
    tarn::editor::SpellChecker::shared().setPersonalWords({});
  }

  void clearButtonsEmptyTheRecentMenusAtOnce() {
    form_->addRecentFile(dir_.filePath("a.tc"));
    form_->addRecentProject(dir_.filePath("p.tprj"));
    auto* files = form_->findChild<QMenu*>("RecentFilesMenu");
    auto* projects = form_->findChild<QMenu*>("RecentProjectsMenu");
    QVERIFY(files && projects);
    QCOMPARE(files->actions().size(), 1);
    QCOMPARE(projects->actions().size(), 1);
    tarn::options::TOptIDEForm* dialog = options_->form();
    dialog->LMDSpeedButton4->click();  // recent files
    QVERIFY(files->actions().isEmpty());
    QVERIFY(!files->isEnabled());
    QCOMPARE(projects->actions().size(), 1);
    dialog->LMDSpeedButton2->click();  // recent projects
    QVERIFY(projects->actions().isEmpty());
    QVERIFY(!projects->isEnabled());
  }

  // The keyword correction switched on and off in the dialog (clicks, then OK) reaches an
  // editor that is already open, for the next word typed.
  void keywordCorrectionReachesOpenEditorsAtOnce() {
    writeFile(dir_.filePath("k.tc"), "");
    form_->show();
    TMDIChild* child = form_->OpenEditor(dir_.filePath("k.tc"));
    QVERIFY(child != nullptr);
    child->SynMem1->setFocus();
    QTest::keyClicks(child->SynMem1, "WHILE(x)");
    QCOMPARE(child->SynMem1->text(), QString("WHILE(x)"));
    for (const bool on : {true, false}) {
      auto answer = whenModal<tarn::options::TOptIDEForm>([on](tarn::options::TOptIDEForm& d) {
        d.PageControl1->setCurrentIndex(tarn::options::TOptIDEForm::kEditorPage);
        if (d.LMDCheckBox10->isChecked() != on) click(d.LMDCheckBox10);
        QCOMPARE(d.LMDCheckBox10->isChecked(), on);
        click(d.LMDButtonOk);
      });
      options_->form()->ShowDialog();
      QCOMPARE(child->autoReplaceOn(), on);
      child->SynMem1->clear();
      QTest::keyClicks(child->SynMem1, "WHILE(x)");
      QCOMPARE(child->SynMem1->text(), on ? QString("while(x)") : QString("WHILE(x)"));
    }
    child->SynMem1->setModified(false);
  }

  void anOwnWordIsNoLongerMarked() {
    // A German dictionary of three words stands in for the system's.
    QTemporaryDir dictionaries;
    writeFile(dictionaries.filePath("de_DE.aff"), "SET UTF-8\n");
    writeFile(dictionaries.filePath("de_DE.dic"), "3\nder\nport\nwert\n");
    options_->form()->dictionary_folder = dictionaries.path();
    options_->applySpellSettings();

    form_->spell_comments = true;
    writeFile(dir_.filePath("s.tc"), "int a; // der zorble port\n");
    TMDIChild* child = form_->OpenEditor(dir_.filePath("s.tc"));
    QVERIFY(child != nullptr);
    QTRY_COMPARE(child->spellMarks().size(), size_t(1));
    QCOMPARE(child->SynMem1->text().mid(child->spellMarks()[0].start, 6), QStringLiteral("zorble"));

    // The word goes into the spell dialog's own words, and OK.
    bool answered = false;
    QTimer::singleShot(0, this, [&] {
      auto* spell = qobject_cast<tarn::options::TSpellForm*>(QApplication::activeModalWidget());
      QVERIFY(spell != nullptr);
      QCOMPARE(spell->DictList->count(), 1);
      QCOMPARE(spell->DictList->item(0)->checkState(), Qt::Checked);
      spell->WordList->setPlainText("zorble");
      spell->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      answered = true;
    });
    options_->form()->SpellBtnClick();
    QVERIFY(answered);
    QTRY_VERIFY(child->spellMarks().empty());
    // Kept in the settings.
    QCOMPARE(tarn::editor::SpellSettings::Read(form_->rsMainStorage.storage()).words,
             QStringList{"zorble"});
  }

  void dictionaryChoiceIsKeptOverARestart() {
    QTemporaryDir dictionaries;
    for (const char* name : {"de_DE", "en_US", "fr_FR"}) {
      writeFile(dictionaries.filePath(QString("%1.aff").arg(name)), "SET UTF-8\n");
      writeFile(dictionaries.filePath(QString("%1.dic").arg(name)), "1\nwort\n");
    }
    // Opens the spell dialog from the options dialog's button, clicks the check boxes of
    // `clicks` (rows), reads the check marks it showed at first and presses OK.
    auto spellDialog = [&](const QList<int>& clicks) {
      tarn::options::TOptIDEForm* options = options_->form();
      options->dictionary_folder = dictionaries.path();
      options->show();
      options->PageControl1->setCurrentIndex(1);  // "Editor"
      QStringList shown;
      bool answered = false;
      QTimer::singleShot(0, this, [&] {
        auto* spell = qobject_cast<tarn::options::TSpellForm*>(QApplication::activeModalWidget());
        QVERIFY(spell != nullptr);
        QCOMPARE(spell->DictList->count(), 3);
        for (int i = 0; i < spell->DictList->count(); ++i)
          if (spell->DictList->item(i)->checkState() == Qt::Checked)
            shown << spell->DictList->item(i)->text();
        for (int row : clicks) clickCheckBox(spell->DictList, row);
        QTest::mouseClick(spell->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        answered = true;
      });
      QTest::mouseClick(options->SpellBtn, Qt::LeftButton);
      options->hide();
      [&] { QVERIFY(answered); }();
      return shown;
    };
    // Quitting writes the settings file.
    auto restart = [&] {
      form_->close();
      form_.reset();
      form_ = std::make_unique<TMainForm>();
      options_ = form_->findChild<OptionsController*>();
    };
    const QStringList defaults{"de_DE", "en_US"};
    // German and English off, French on.
    QCOMPARE(spellDialog({0, 1, 2}), defaults);
    restart();
    QCOMPARE(tarn::editor::SpellSettings::Read(form_->rsMainStorage.storage()).dictionaries,
             QStringList{"fr_FR"});
    // English on again, French off: the choice shown is the one kept.
    QCOMPARE(spellDialog({1, 2}), QStringList{"fr_FR"});
    restart();
    QCOMPARE(spellDialog({1}), QStringList{"en_US"});
    restart();
    // None at all is a choice of its own.
    QCOMPARE(spellDialog({}), QStringList());
    QCOMPARE(tarn::editor::SpellSettings::Read(form_->rsMainStorage.storage()).dictionaries,
             QStringList());
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  MainFormOptionsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_form_options_test.moc"
