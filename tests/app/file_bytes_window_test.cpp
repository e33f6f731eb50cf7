// Files with bytes the editor text does not hold as plain characters (NUL bytes, bytes that are
// not valid in the file's encoding, a UTF-16 mark on a Windows-1252 text), opened in the main
// window and saved with Ctrl+S: an unchanged text keeps every byte; opening tells which encoding
// was chosen and why, with the line; a changed text that would lose bytes is saved only after a
// question. Offscreen with its own XDG folders.
#include "test_settings_folder.hpp"
#include "active_language.hpp"
#include "editor_control.hpp"
#include "main_form.hpp"
#include "message_box.hpp"
#include "tmdi_child.hpp"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstddef>
#include <deque>
#include <memory>

namespace {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QByteArray utf16Le(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
QByteArray raw(const char (&bytes)[N]) {
  return QByteArray(bytes, qsizetype(N - 1));
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// What opening a file tells: nothing, or a box of `kind` whose text holds each of `parts`.
struct Told {
  int kind = -1;  // -1: nothing
  QStringList parts;
};

}  // namespace

Q_DECLARE_METATYPE(Told)

class FileBytesWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<ScopedMessageBoxAnswer> boxes_;
  std::deque<int> answers_;  // the answers to the boxes in turn; OK when none is left

  QString file(const QString& name) const { return dir_.filePath(name); }

  // Writes `bytes` to `name`, starts the main window with it and returns its editor.
  TMDIChild* openInWindow(const QString& name, const QByteArray& bytes) {
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return nullptr;
    f.close();
    TMainForm::StartInfo info;
    info.arguments = {file(name)};
    form_ = std::make_unique<TMainForm>(info);
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_.get())) return nullptr;
    return form_->FindEditor(file(name));
  }

  void ctrlS(TMDIChild* child) { QTest::keyClick(child->SynMem1, Qt::Key_S, Qt::ControlModifier); }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    answers_.clear();
    boxes_ = std::make_unique<ScopedMessageBoxAnswer>([this](const MessageBoxRequest&) {
      if (answers_.empty()) return int(mrOk);
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }

  void cleanup() {
    if (form_) form_->close();
    form_.reset();
    boxes_.reset();
  }

  void openedAndSavedUnchangedKeepsEveryByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Told>("told");
    QFile ls(QStringLiteral("/bin/ls"));
    QVERIFY(ls.open(QIODevice::ReadOnly));
    const QByteArray program = ls.readAll();

    QTest::newRow("NUL in 21 bytes") << raw("int a;\0int b = 200;\r\n") << Told{};
    QTest::newRow("a stray NUL before main")
        << raw("int x;\n\0\nvoid main(void) {\n  x = 1;\n}\n") << Told{};
    // A program is no UTF-8: Windows-1252 holds every byte, NUL bytes among them.
    QTest::newRow("/bin/ls copied to a .tc")
        << program << Told{mtInformation, {"Windows-1252", "line 1 "}};
    QTest::newRow("UTF-8 with a mark and one invalid byte")
        << kUtf8Bom + QByteArray("// Gr\xC3\xBC\xC3\x9F\x65\nint a;\n// \xFF\n")
        << Told{mtWarning, {"UTF-8", "line 3 "}};
    QTest::newRow("UTF-16 of odd length")
        << QByteArray("\xFF\xFE") + utf16Le(QStringLiteral("int a;\nint b;\n")) + "x"
        << Told{mtWarning, {"UTF-16", "line 3 "}};
    QTest::newRow("UTF-16 with a lone surrogate")
        << QByteArray("\xFF\xFE") + utf16Le(QStringLiteral("int a;\n")) + raw("\x00\xD8") +
               utf16Le(QStringLiteral(" b;\n"))
        << Told{mtWarning, {"UTF-16", "line 2 "}};
    QTest::newRow("Windows-1252 that begins with FF FE")
        << QByteArray("\xFF\xFE// \xE4\xF6\xFC\r\nint a;\n")
        << Told{mtInformation, {"Windows-1252", "line 1 "}};
    QTest::newRow("UTF-8 but for one byte")
        << QByteArray("// Gr\xC3\xBC\xC3\x9F\x65\nint a;\n// M\xE4rz\n")
        << Told{mtInformation, {"Windows-1252", "line 3 "}};
  }

  void openedAndSavedUnchangedKeepsEveryByte() {
    QFETCH(QByteArray, bytes);
    QFETCH(Told, told);
    TMDIChild* child = openInWindow(QStringLiteral("odd.tc"), bytes);
    QVERIFY(child);
    QVERIFY(!child->modified);

    ctrlS(child);
    QCOMPARE(fileBytes(file(QStringLiteral("odd.tc"))), bytes);
    QVERIFY(!child->modified);

    // Opening told what it had to (the save of an unchanged text asked nothing).
    const QList<MessageBoxRequest>& shown = boxes_->requests();
    QCOMPARE(shown.size(), told.kind < 0 ? 0 : 1);
    if (told.kind < 0) return;
    QCOMPARE(shown.first().kind, told.kind);
    QVERIFY2(shown.first().text.contains(file(QStringLiteral("odd.tc"))),
             qPrintable(shown.first().text));
    for (const QString& part : told.parts)
      QVERIFY2(shown.first().text.contains(part), qPrintable(shown.first().text));
  }

  void changedTextIsSavedWithItsBytesOrAfterAQuestion_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QByteArray>("saved");  // after "x" typed at the start and Ctrl+S

    const QByteArray nul = raw("int a;\0int b = 200;\r\n");
    QTest::newRow("NUL bytes stay NUL bytes") << nul << false << QByteArray("x") + nul;
    const QByteArray code_page("// Gr\xC3\xBC\xC3\x9F\x65\nint a;\n// M\xE4rz\n");
    QTest::newRow("Windows-1252 holds every byte")
        << code_page << false << QByteArray("x") + code_page;
    QTest::newRow("an invalid UTF-8 byte becomes U+FFFD only after Yes")
        << kUtf8Bom + QByteArray("int a;\n// \xFF\n") << true
        << kUtf8Bom + QByteArray("xint a;\n// \xEF\xBF\xBD\n");
    QTest::newRow("a lone surrogate becomes U+FFFD only after Yes")
        << QByteArray("\xFF\xFE") + utf16Le(QStringLiteral("a\n")) + raw("\x00\xDC") << true
        << QByteArray("\xFF\xFE") + utf16Le(QStringLiteral("xa\n\uFFFD"));
  }

  void changedTextIsSavedWithItsBytesOrAfterAQuestion() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asks);
    QFETCH(QByteArray, saved);
    const QString path = file(QStringLiteral("changed.tc"));
    TMDIChild* child = openInWindow(QStringLiteral("changed.tc"), bytes);
    QVERIFY(child);
    const qsizetype opening = boxes_->requests().size();
    QTest::keyClicks(child->SynMem1, "x");
    QVERIFY(child->modified);

    if (asks) {
      answers_ = {mrNo};
      ctrlS(child);
      QCOMPARE(boxes_->requests().size(), opening + 1);
      const MessageBoxRequest& question = boxes_->requests().last();
      QCOMPARE(question.buttons, MsgDlgButtons(mbYes | mbNo));
      QCOMPARE(question.default_button, MsgDlgButtons(mbNo));  // Enter loses no byte
      QVERIFY2(question.text.contains(path), qPrintable(question.text));
      QVERIFY2(question.text.contains(QStringLiteral("line 2")), qPrintable(question.text));
      QCOMPARE(fileBytes(path), bytes);
      QVERIFY(child->modified);
      answers_ = {mrYes};
    }
    ctrlS(child);
    QCOMPARE(boxes_->requests().size(), opening + (asks ? 2 : 0));
    QCOMPARE(fileBytes(path), saved);
    QVERIFY(!child->modified);
  }
};

QTEST_MAIN(FileBytesWindowTest)
#include "file_bytes_window_test.moc"
