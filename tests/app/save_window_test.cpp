// Ctrl+S in the main window when the file system cuts the write short (this process's file-size
// limit, as a full disk would): the file keeps its old text, the user is told the file's name
// and the system's reason, and the editor stays modified. Offscreen with its own XDG folders.
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "editor_control.hpp"
#include "file_size_limit.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "tmdi_child.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class SaveWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString file(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
  }

  void ctrlSCutShortKeepsTheFileAndTheEditorModified() {
    const QByteArray old = "void main(void) {\r\n}\r\n";
    {
      QFile f(file("main.tc"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
    }
    ScopedMessageBoxAnswer boxes(mrOk);
    TMainForm::StartInfo info;
    info.arguments = {file("main.tc")};
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMDIChild* child = form->FindEditor(file("main.tc"));
    QVERIFY(child);
    child->SynMem1->append(QString(13 * 1024, u'x'));
    QVERIFY(child->modified);

    {
      tarn::testing::ScopedFileSizeLimit limit(4096);
      QVERIFY(limit.set());
      QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    }

    QCOMPARE(fileBytes(file("main.tc")), old);
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"main.tc"});
    QCOMPARE(boxes.requests().size(), 1);
    const MessageBoxRequest& told = boxes.requests().first();
    QCOMPARE(told.kind, int(mtError));
    QVERIFY2(told.text.contains(file("main.tc")), qPrintable(told.text));
    QVERIFY2(told.text.contains(qt_error_string(EFBIG)), qPrintable(told.text));
    QVERIFY(child->modified);
    QCOMPARE(child->windowTitle(), QStringLiteral("main.tc *"));

    // With room again the same keys save the whole text.
    QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(!child->modified);
    QCOMPARE(fileBytes(file("main.tc")).size(), old.size() + 13 * 1024);
    form->close();
  }
};

QTEST_MAIN(SaveWindowTest)
#include "save_window_test.moc"
