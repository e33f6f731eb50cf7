// The options dialog's window: its controls against the model through OK, Cancel and the close
// box, the tools page's message, the proxy fields, the Terminal page.
#include "message_box.hpp"
#include "opt_ide_form.hpp"
#include "options_texts.hpp"
#include "trs_storage.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace tarn::options;

// Keeps what OK hands over: the spell-check flag and the tools menu. `applied` tells a call that
// passed false from no call at all. The remaining host calls fall through to the base class.
class Host : public OptionsHost {
 public:
  void ApplyMainSettings(bool check, int days, bool spell) override {
    applied = true;
    spell_comments = spell;
    (void)check;
    (void)days;
  }
  void RebuildToolsMenu(const QStringList& list) override { menu = list; }
  bool applied = false;
  bool spell_comments = false;
  QStringList menu;
};

class OptIdeFormTest : public QObject {
  Q_OBJECT

 private slots:
  void closeBoxKeepsTheControlsButAppliesNothing() {
    TrsStorage storage;
    Host host;
    TOptIDEForm form(host, storage);
    form.show();
    form.DoSpellChk->setChecked(true);
    form.ToolName->setText("T");
    form.ToolPath->setText("/bin/true");
    // The slot is called directly, so the tool enters the dialog's working list at once. It is not
    // final until OK, which is why the count of 1 drops to 0 after the close box.
    form.ToolAddClick();
    QCOMPARE(form.ToolList->count(), 1);
    form.close();
    QVERIFY(!form.isVisible());
    QVERIFY(form.DoSpellChk->isChecked());  // shown again next time
    // `controls` mirrors what the widgets show, while the model's own `spell_comments` is the
    // value in force. The close box updates the first and leaves the second.
    QVERIFY(form.model().controls.spell_comments);
    QVERIFY(!form.model().spell_comments);
    QVERIFY(!host.applied);
    QCOMPARE(form.ToolList->count(), 0);  // tool changes discarded
    QCOMPARE(storage.ReadString("\\OptIDEForm.rsPropSaver1\\DoSpellChk.Checked", ""),
             QString("True"));
  }

  void cancelDiscardsOkApplies() {
    TrsStorage storage;
    Host host;
    TOptIDEForm form(host, storage);
    form.show();
    form.DoSpellChk->setChecked(true);
    form.LMDButtonCancel->click();
    QVERIFY(!form.DoSpellChk->isChecked());
    QVERIFY(!host.applied);
    form.show();
    form.DoSpellChk->setChecked(true);
    form.ToolName->setText("T");
    form.ToolPath->setText("/bin/true");
    form.ToolAddClick();
    form.LMDButtonOk->click();
    QVERIFY(host.applied);
    QVERIFY(host.spell_comments);
    // The menu list is flat, three strings per tool: name, path, parameters. Empty parameters
    // still take their place.
    QCOMPARE(host.menu, QStringList({"T", "/bin/true", ""}));
    QVERIFY(form.DoSpellChk->isChecked());
    QCOMPARE(form.ToolList->count(), 1);
  }

  void anEmptyToolNameIsRefused() {
    TrsStorage storage;
    Host host;
    TOptIDEForm form(host, storage);
    form.ToolPath->setText("/bin/true");
    // Must exist before the click: it answers the modal message, which would otherwise wait for a
    // user, and records its text.
    ScopedMessageBoxAnswer answer(mrOk);
    form.ToolAddClick();
    QCOMPARE(answer.requests().size(), 1);
    QCOMPARE(answer.requests()[0].text, OptionsTexts().GetLangText("IDS_131"));
    QCOMPARE(form.ToolList->count(), 0);
  }

  void proxyFieldsFollowTheBoxAndThePasswordIsMasked() {
    TrsStorage storage;
    Host host;
    TOptIDEForm form(host, storage);
    QCOMPARE(form.LMDEdit3->echoMode(), QLineEdit::Password);
    QVERIFY(!form.LMDEdit1->isEnabled());
    // Text can be set while the field is disabled, so the address is already there when the tick
    // puts the proxy into use.
    form.LMDEdit1->setText("proxy:1");
    form.LMDCheckBox1->setChecked(true);
    QVERIFY(form.LMDEdit1->isEnabled());
    QCOMPARE(form.model().proxy().address, QString("proxy:1"));
  }

  void terminalPageListsPortsAndKeepsATypedPath() {
    TrsStorage storage;
    Host host;
    TOptIDEForm form(host, storage);
    // A fixed port list keeps the result independent of the machine's devices.
    form.port_names = [] { return QStringList({"/dev/ttyUSB0"}); };
    form.TermPort->setEditText("/tmp/my-pty");
    // Copies the typed path into the model before the list is filled, so the refilled box can show
    // it again although no listed port matches.
    form.widgetsToControls();
    form.FillTerminalPorts();
    QCOMPARE(form.TermPort->itemText(0), QString("Off"));
    QCOMPARE(form.TermPort->itemText(1), QString("/dev/ttyUSB0"));
    QCOMPARE(form.TermPort->currentText(), QString("/tmp/my-pty"));
    // ShowTerminalPage on the visible dialog only turns the page.
    form.show();
    form.PageControl1->setCurrentIndex(0);
    form.ShowTerminalPage();
    QCOMPARE(form.PageControl1->currentIndex(), int(TOptIDEForm::kTerminalPage));
  }

  void compileOptionPresetFromTheLines() {
    TrsStorage storage;
    Host host;
    TOptIDEForm form(host, storage);
    // Each line is a name and a bit number, so bit 10 gives 1 << 10 = 1024. The hook must be set
    // before FormShow, which builds the check list from it.
    form.compile_option_lines = [] {
      return QStringList({"Debug=0", "Warnung Floating Point Wandlung bei Initialisierung=10"});
    };
    form.FormShow();
    QCOMPARE(form.LMDCheckListBox1->count(), 2);
    form.LMDCheckListBox1->item(1)->setCheckState(Qt::Checked);
    // The CPU number is the index plus one: 2 gives 3.
    form.LMDComboBox1->setCurrentIndex(2);
    form.LMDButtonOkClick();
    QCOMPARE(form.model().new_prj_options, 1024);
    QCOMPARE(form.model().new_prj_cpu, 3);
  }
};

// Supplies the QApplication that widgets need and runs the private slots. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(OptIdeFormTest)
#include "opt_ide_form_test.moc"
