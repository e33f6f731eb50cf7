// The small dialogs: about box figures, the version list, the language choice, the splash
// window and the hardware information.
#include "active_language.hpp"
#include "small_dialogs.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Drives the small dialogs as a user would, by showing them, switching the language and clicking,
// and compares the texts their widgets then hold. Values that differ between machines come from
// the test itself: memory figures through a replaceable source, the compiler as a small script in
// a temporary folder, module texts as a filled struct. The active language is state shared by the
// whole process, and several tests change it. Dialogs that open modally are handled from a timer
// callback queued before the blocking call.
class SmallDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function, so a test that ends in German does not change the texts the
  // next one expects.
  void init() { LangDispatcher::instance().setActiveLanguage(kLangEnglish); }

  void aboutBoxShowsVersionAndMemoryInBothLanguages() {
    TAboutBox box("1.54");
    // 16 GiB and 8 GiB in bytes, both beyond 32 bits: a figure cut to an int on its way to the
    // label would not match below.
    box.memory_source = [] { return MemoryInfo{17179869184LL, 8589934592LL}; };
    box.show();
    QCOMPARE(box.windowTitle(), QString("Info  Tarnis Pro"));
    QCOMPARE(box.ProductName->text(), QString("Tarnis Pro IDE"));
    QCOMPARE(box.Version->text(), QString("Version 1.54"));
    QCOMPARE(box.Label3->text(), QString("17179869184"));
    QCOMPARE(box.Label4->text(), QString("8589934592"));
    QVERIFY(box.findChildren<QLabel*>().size() >= 6);
    // Reads the labels anew at each call, so the same lambda serves before and after the language
    // switch on the box that is already showing.
    auto texts = [&] {
      QStringList t;
      for (QLabel* l : box.findChildren<QLabel*>()) t << l->text();
      return t;
    };
    QVERIFY(texts().contains("System Memory:"));
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    // The list's contains() compares whole strings, so the trailing blank of the second text
    // counts.
    QVERIFY(texts().contains("Gesamtspeicher:"));
    QVERIFY(texts().contains("Freier Speicher: "));
  }

  void versionListOnceWithCompilerAndOptionalModuleLines() {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("bin");
    QFile tool(folder.filePath("bin/tarncomp"));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    // Stands in for the compiler: a banner line, then the version line. It exits with 249, so the
    // version has to be taken from the output even though the exit code is not zero.
    tool.write(
        "#!/bin/sh\necho 'Tarnis Pro Compiler'\necho 'Compiler Version 1.54 from Sep 21 2013'\n"
        "exit 249\n");
    // Closing writes the buffered script out; Linux also refuses to execute a file that is still
    // open for writing.
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TDebugVersionForm form("1.54", folder.path() + "/");
    form.memory_source = [] { return MemoryInfo{2048, 1024}; };
    form.show();
    form.hide();
    form.show();  // a second showing gives the list once
    const int lines = form.LMDListBox1->count();
    QCOMPARE(lines, 6);
    QCOMPARE(form.LMDListBox1->item(0)->text(), QString("Tarnis IDE Version:1.54"));
    QCOMPARE(form.LMDListBox1->item(1)->text(),
             QString("Tarn-C Compiler Version:1.54 from Sep 21 2013"));
    QCOMPARE(form.LMDListBox1->item(2)->text(), QString("Total Mem: 2048  Free mem: 1024"));
    QVERIFY(form.LMDListBox1->item(5)->text().startsWith("Screen Resolution: "));
    // Nothing but show() and hide() ran so far, so showing the form is what put the list on the
    // clipboard.
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("Tarnis IDE Version:1.54\n"));

    form.module_versions = [] {
      return std::optional<ModuleVersionTexts>(
          ModuleVersionTexts{"2.1", "3.0", "ORSKA", "B", "Ethernet"});
    };
    // Filling again replaces the old list: 6 + 3 gives 9 lines, where appending would give 15.
    form.FillList();
    QCOMPARE(form.LMDListBox1->count(), lines + 3);
    QCOMPARE(form.LMDListBox1->item(4)->text(), QString("Connection Type:Ethernet"));
    QCOMPARE(form.windowTitle(), QString("Version Information"));
  }

  void versionListWithoutACompilerLeavesItsVersionEmpty() {
    TDebugVersionForm form("1.54", "/nonexistent/");
    // With no compiler to run, the line stays in place with nothing after the colon.
    form.FillList();
    QCOMPARE(form.LMDListBox1->item(1)->text(), QString("Tarn-C Compiler Version:"));
  }

  void languageDialogShowsAndSetsTheLanguage() {
    TLangSelForm form;
    // Set after the form was built under English, so the checked button has to follow the later
    // change.
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    form.show();
    QVERIFY(form.RadioButton1->isChecked());
    QCOMPARE(form.windowTitle(), QString("Sprachen Auswahl"));
    form.RadioButton3->setChecked(true);
    form.okButton()->click();
    QCOMPARE(LangDispatcher::instance().activeLanguage(), kLangEnglish);
    QCOMPARE(form.windowTitle(), QString("Select Language"));
    form.show();
    QVERIFY(form.RadioButton3->isChecked());
    // Only German and English can be chosen.
    int enabled = 0;
    for (QRadioButton* b : form.findChildren<QRadioButton*>()) enabled += b->isEnabled();
    QCOMPARE(enabled, 2);
  }

  void splashClosesOnAClickOnItsPicture() {
    // The splash frees itself, so it lives on the heap; QPointer turns null when that happens.
    QPointer<TSplashForm> splash = new TSplashForm("1.54");
    splash->show();
    QCOMPARE(splash->Version->text(), QString("Vers. 1.54"));
    QTest::mouseClick(splash->Image1, Qt::LeftButton);
    QTRY_VERIFY(splash.isNull());  // closed and freed
  }

  void hardwareInformationShowsTheModuleTexts() {
    TVersionForm form;
    tarn::link::VersionInfo info;
    info.bootloader = "1.1";
    info.interpreter = "2.31";
    info.revision = "C";
    info.connection = "Serial";
    info.hardware = "VIRNA";
    form.setInfo(info);
    QCOMPARE(form.LMDEdit1->text(), QString("1.1"));
    QCOMPARE(form.LMDEdit2->text(), QString("2.31"));
    QCOMPARE(form.LMDEdit3->text(), QString("C"));
    QCOMPARE(form.LMDEdit4->text(), QString("Serial"));
    QCOMPARE(form.LMDEdit5->text(), QString("VIRNA"));
    QVERIFY(form.LMDEdit1->isReadOnly());
    QCOMPARE(form.windowTitle(), QString("Hardware Information"));

    // Shown modally by the link with the texts it read from the module.
    QStringList shown;
    // ShowHardwareInfo blocks until the dialog closes, so this is queued first and runs inside the
    // dialog's own event loop, where the OK click lets the call return.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TVersionForm*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      shown = {dialog->LMDEdit1->text(), dialog->LMDEdit5->text(), dialog->LMDEdit4->text()};
      dialog->okButton()->click();
    });
    ShowHardwareInfo(info);
    QCOMPARE(shown, (QStringList{"1.1", "VIRNA", "Serial"}));
  }

  // Each field shows its whole text, in both languages, with the texts a module gives.
  void hardwareFieldsShowTheirWholeText_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("german") << kLangGerman;
    QTest::newRow("english") << kLangEnglish;
  }
  void hardwareFieldsShowTheirWholeText() {
    QFETCH(int, language);
    LangDispatcher::instance().setActiveLanguage(language);
    tarn::link::VersionInfo info;
    info.bootloader = " 1.07 Sep 21 2013";
    info.interpreter = " 2.03 Sep 21 2013";
    info.revision = "Rev. C 0x0201";
    info.connection = "Serial Port  (115kbd)";
    info.hardware = "Tarnis VIRNANET";
    // Proves the callback met the dialog; otherwise an empty `cut` would also pass when nothing
    // was measured.
    bool seen = false;
    QStringList cut;  // texts that do not show whole
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TVersionForm*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      seen = true;
      for (QLineEdit* edit : {dialog->LMDEdit1, dialog->LMDEdit2, dialog->LMDEdit3,
                              dialog->LMDEdit4, dialog->LMDEdit5}) {
        // The room the field draws its text in: inside its frame, less the text margins.
        QStyleOptionFrame option;
        // initFrom fills in only the general widget state, so the frame width is set separately
        // before the style works out the contents rectangle.
        option.initFrom(edit);
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const QRect room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        // With 100 pixels inside the frame, 96 are left for text: a text 96 wide passes, one of 97
        // counts as cut.
        if (room.width() - 4 < edit->fontMetrics().horizontalAdvance(edit->text()))
          cut << edit->text();
      }
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    ShowHardwareInfo(info);
    QVERIFY(seen);
    QCOMPARE(cut, QStringList());
  }
};

QTEST_MAIN(SmallDialogsTest)
#include "small_dialogs_test.moc"
