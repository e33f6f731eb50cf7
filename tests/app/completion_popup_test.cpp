// The completion popup and the parameter hint as a user reaches them: keys typed into the editor
// of the main window, Ctrl+Space and Ctrl+Shift+Space through their shortcuts, Enter to choose.
// Every entry of the real word lists (both languages, the models 1 to 3 and the 32-bit model)
// must be reached by typing its own name.
#include "editor_control.hpp"
#include "ide_application.hpp"
#include "main_form.hpp"
#include "main_form_shell.hpp"
#include "message_box.hpp"
#include "test_settings_folder.hpp"
#include "tmdi_child.hpp"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tarn::editor::EditorControl;

namespace {

// The part of a word the caret stands in before Ctrl+Space: half its leading name.
qsizetype typedBefore(const QString& word) {
  qsizetype name = 0;
  while (name < word.size() && (word[name].isLetterOrNumber() || word[name] == u'_')) ++name;
  return name / 2;
}

// Types `text` key by key, also the characters beyond ASCII.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(widget, char(c.unicode()));
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                          Qt::NoModifier);
  }
}

// The offscreen platform tells of every popup it cannot raise; the list opens hundreds of times.
QtMessageHandler test_log = nullptr;
void dropPopupNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (test_log) test_log(type, context, text);
}

}  // namespace

class CompletionPopupTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;
  std::unique_ptr<TMainForm> form_;
  MainShellCommands* shell_ = nullptr;

  // An editor window on a new file, shown with the keyboard focus.
  TMDIChild* openEditor(const QString& name, const QByteArray& text) {
    QFile f(dir_.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return nullptr;
    f.write(text);
    f.close();
    TMDIChild* child = form_->OpenEditor(dir_.filePath(name));
    if (child == nullptr) return nullptr;
    child->SynMem1->setFocus();
    QCoreApplication::processEvents();
    return child;
  }
  static void complete(EditorControl* editor) {
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
  }

 private slots:
  void initTestCase() { test_log = qInstallMessageHandler(dropPopupNotes); }
  void init() {
    ResetTestSettingsFolder();
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(mrNo);
    form_ = std::make_unique<TMainForm>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    shell_ = form_->findChild<MainShellCommands*>();
    QVERIFY(shell_ != nullptr);
  }
  void cleanup() {
    if (form_) form_->close();
    form_.reset();
    answer_.reset();
  }

  void everyEntryIsReachedByTypingItsName_data() {
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<int>("chip");
    QTest::newRow("TarnC, models 1 to 3") << "w.tc" << 1;
    QTest::newRow("TarnC, model 4") << "w.tc" << 4;
    QTest::newRow("TarnBasic, models 1 to 3") << "w.tbas" << 2;
    QTest::newRow("TarnBasic, model 4") << "w.tbas" << 4;
  }
  void everyEntryIsReachedByTypingItsName() {
    QFETCH(QString, file_name);
    QFETCH(int, chip);
    form_->prj_chip = chip;
    TMDIChild* child = openEditor(file_name, "");
    QVERIFY(child != nullptr);
    EditorControl* editor = child->SynMem1;
    // The popup shows one of the words equal but for case: the first of the window's list.
    QStringList entries;
    QSet<QString> seen;
    for (const auto& w : child->word_list) {
      if (seen.contains(w.word.toCaseFolded())) continue;
      seen.insert(w.word.toCaseFolded());
      entries << w.word;
    }
    QVERIFY(entries.size() > 150);
    // Half the name typed, Ctrl+Space, the rest typed into the open list, Enter.
    QStringList wrong;
    for (const QString& entry : entries) {
      editor->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
      const qsizetype before = typedBefore(entry);
      QTest::keyClicks(editor, entry.left(before));
      complete(editor);
      if (!editor->isListActive()) {
        wrong << entry + QStringLiteral(": no list");
        continue;
      }
      QTest::keyClicks(editor, entry.mid(before));
      if (!editor->isListActive()) {
        wrong << entry + QStringLiteral(": list closed");
        continue;
      }
      QTest::keyClick(editor, Qt::Key_Return);
      if (editor->text() != entry) wrong << entry + QStringLiteral(" gave ") + editor->text();
    }
    QCOMPARE(wrong.join(u'\n'), QString());
  }

  void typingOnTakesTheWordBegunBeforeTheCaret() {
    // A variable of the program beside the keywords ("default", "do", ...).
    shell_->seams.completion_variables = [](const QString&, int) {
      return QList<tarn::editor::CompletionWord>{{"add", 4}, {"adder", 4}};
    };
    TMDIChild* child = openEditor("t.tc", "");
    QVERIFY(child != nullptr);
    EditorControl* editor = child->SynMem1;
    QTest::keyClicks(editor, "x = ad");
    complete(editor);
    QVERIFY(editor->isListActive());
    QTest::keyClicks(editor, "d");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(editor->text(), QStringLiteral("x = add"));
    // Typed on past the word: the longer one.
    QTest::keyClicks(editor, "; y = a");
    complete(editor);
    QTest::keyClicks(editor, "dde");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(editor->text(), QStringLiteral("x = add; y = adder"));
  }

  void parameterHintAfterNonAsciiText_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("ASCII") << "s = \"a\"; Sleep(";
    QTest::newRow("umlaut") << "s = \"ä\"; Sleep(";
    QTest::newRow("umlauts and a sharp s") << "s = \"äöüß\"; Sleep(";
  }
  void parameterHintAfterNonAsciiText() {
    QFETCH(QString, typed);
    QStringList asked;
    shell_->seams.find_scope = [&asked](const QString& name) -> std::optional<TSymScope> {
      asked << name;
      TSymScope scope;
      TSymVar ms;
      ms.name = "ms", ms.type = 33, ms.flags = 0x400;
      scope.vars = {ms};
      return scope;
    };
    TMDIChild* child = openEditor("h.tc", "");
    QVERIFY(child != nullptr);
    EditorControl* editor = child->SynMem1;
    typeText(editor, typed);
    QCOMPARE(editor->text(), typed);
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(asked, QStringList{"Sleep"});
    QCOMPARE(shell_->lastParameterHint(), QStringLiteral("int ms"));
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_CALLTIPACTIVE));
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  CompletionPopupTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "completion_popup_test.moc"
