// A save into a hard-linked file killed with SIGKILL part-way (by the test, while the save waits
// between two writes in a process of its own), then the file opened in the main window at start:
// a real message box tells of the cut-off save, Enter puts the old content back, No keeps the
// file as it is; the hidden copy goes either way.
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "checked_file_writer.hpp"
#include "editor_control.hpp"
#include "file_contents.hpp"
#include "main_form.hpp"
#include "tmdi_child.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

constexpr int kDeadlineMs = 30000;

using tarn::testing::FileContents;

void writeFile(const QString& path, const QByteArray& bytes) {
  QVERIFY(tarn::testing::WriteFileContents(path, bytes));
}

// The save that gets killed: its first bytes written, it says so and waits.
int runSaveChild(const QString& path, const QByteArray& bytes) {
  tarn::storage::CheckedFileWriter writer(path);
  if (!writer.open() || !writer.write(bytes)) return 1;
  std::fputs("written\n", stdout);
  std::fflush(stdout);
  for (;;) ::pause();
}

}  // namespace

class CutOffSaveWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString file(const QString& name) const { return dir_->filePath(name); }

  void killSaveAfterItsFirstBytes(const QString& path, const QByteArray& bytes) {
    QProcess save;
    save.start(QCoreApplication::applicationFilePath(), {"--save-child", path, bytes});
    QVERIFY(save.waitForStarted(kDeadlineMs));
    QTRY_VERIFY_WITH_TIMEOUT(save.canReadLine() || save.state() == QProcess::NotRunning,
                             kDeadlineMs);
    QCOMPARE(save.readLine(), QByteArray("written\n"));
    QCOMPARE(::kill(pid_t(save.processId()), SIGKILL), 0);
    QVERIFY(save.waitForFinished(kDeadlineMs));
    QCOMPARE(save.exitStatus(), QProcess::CrashExit);
  }
  static QStringList hiddenFilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
  }
  QStringList hiddenFiles() const { return hiddenFilesIn(dir_->path()); }
  // Answers the real message boxes that show: Enter, or a click on No; keeps their texts.
  static std::unique_ptr<QTimer> answerBoxes(bool enter, QStringList& asked) {
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [enter, &asked] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      asked << box->text();
      if (enter) {
        QTest::keyClick(box, Qt::Key_Return);
        return;
      }
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove(u'&') == QLatin1String("No")) QTest::mouseClick(b, Qt::LeftButton);
    });
    timer->start(20);
    return timer;
  }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void theNextOpenOffersTheOldContent_data() {
    QTest::addColumn<bool>("put_back");
    QTest::newRow("Enter puts it back") << true;
    QTest::newRow("No keeps the file") << false;
  }
  void theNextOpenOffersTheOldContent() {
    QFETCH(bool, put_back);
    const QString path = file("main.tc");
    const QByteArray old_text = QByteArray("int old;\n").repeated(500);
    const QByteArray new_start("void main(void) {\n");
    writeFile(path, old_text);
    // A second name makes the save write into the old file.
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(file("second.tc")).constData()),
             0);
    killSaveAfterItsFirstBytes(path, new_start);
    const QByteArray mixed = new_start + old_text.mid(new_start.size());
    QCOMPARE(FileContents(path), mixed);
    QCOMPARE(hiddenFiles().size(), 1);
    const QString copy = hiddenFiles().first();

    QStringList asked;
    const auto answers = answerBoxes(put_back, asked);
    TMainForm::StartInfo start;
    start.arguments = {path};
    TMainForm form(std::move(start));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(QDir::toNativeSeparators(path)) && asked[0].contains(copy) &&
                 asked[0].contains("cut off") && asked[0].contains("Put the old content back?"),
             qPrintable(asked[0]));
    const QByteArray now = put_back ? old_text : mixed;
    QCOMPARE(FileContents(path), now);
    QCOMPARE(FileContents(file("second.tc")), now);
    QCOMPARE(hiddenFiles(), QStringList());
    TMDIChild* child = form.FindEditor(path);
    QVERIFY(child);
    QCOMPARE(child->SynMem1->text().toUtf8(), now);
    QVERIFY(!child->modified);
    form.close();
  }

  // The settings file, kept in one place by a hard link, is asked about before it is read.
  void aCutOffSettingsFileIsOfferedBackAtStart() {
    QString settings_file;
    {
      TMainForm first;
      first.show();
      QVERIFY(QTest::qWaitForWindowExposed(&first));
      first.close();
      settings_file = first.rsMainStorage.fileName();
    }
    const QByteArray settings = FileContents(settings_file);
    QVERIFY(settings.size() > 100);
    QCOMPARE(::link(QFile::encodeName(settings_file).constData(),
                    QFile::encodeName(file("IDE.cfg")).constData()),
             0);
    killSaveAfterItsFirstBytes(settings_file, "<?xml damaged");
    QVERIFY(FileContents(settings_file).startsWith("<?xml damaged"));
    const QString folder = QFileInfo(settings_file).absolutePath();
    QCOMPARE(hiddenFilesIn(folder).size(), 1);

    QStringList asked;
    const auto answers = answerBoxes(true, asked);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(settings_file), qPrintable(asked[0]));
    QCOMPARE(form.settingsProblem(), QString());
    QCOMPARE(FileContents(file("IDE.cfg")), settings);
    QCOMPARE(hiddenFilesIn(folder), QStringList());
    form.close();
  }
};

int main(int argc, char** argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--save-child")
    return runSaveChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
  QApplication app(argc, argv);
  CutOffSaveWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "cut_off_save_window_test.moc"
