// Screenshots of the editor's completion popup, the character popup of "Insert Char" and both
// pages of the editor options dialog, in German and English, into the build's screenshots folder.
#include "screenshot.hpp"
#include "screenshot_window.hpp"
#include "active_language.hpp"
#include "char_select_popup.hpp"
#include "editor_control.hpp"
#include "editor_options_dialog.hpp"
#include "lexer_format_page.hpp"
#include "main_form.hpp"
#include "main_form_shell.hpp"
#include "message_box.hpp"
#include "tmdi_child.hpp"

#include <QApplication>
#include <QPainter>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// The window with the popups shown over it (a popup is a window of its own, so grabbing the
// main window alone leaves it out).
void saveWithPopups(QWidget& window, const QString& name) {
  QPixmap picture = window.grab();
  QPainter painter(&picture);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &window || !w->isVisible()) continue;
    if (!(w->windowFlags() & (Qt::Popup | Qt::ToolTip) & ~Qt::Window)) continue;
    painter.drawPixmap(w->geometry().topLeft() - window.geometry().topLeft(), w->grab());
  }
  painter.end();
  QDir().mkpath(TARN_SCREENSHOT_DIR);
  const QString path = QStringLiteral(TARN_SCREENSHOT_DIR "/") + name + ".png";
  QVERIFY2(picture.save(path), qPrintable(path));
}

}  // namespace

class ShellScreenshots : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrNo); });
  }
  void cleanup() { SetMessageBoxAnswer({}); }

  void popupsAndEditorOptions_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("german") << kLangGerman << "de";
    QTest::newRow("english") << kLangEnglish << "en";
  }

  void popupsAndEditorOptions() {
    QFETCH(int, language);
    QFETCH(QString, suffix);
    TMainForm::StartInfo start;
    start.arguments = {TARN_EXAMPLES_DIR "/hello.tc"};
    TMainForm form(start);
    QVERIFY(ShowMainWindow(form, language, 1, QSize(1100, 700)));
    TMDIChild* child = form.editors().first();
    auto* shell = form.findChild<MainShellCommands*>();
    QVERIFY(shell);

    // The completion popup after "re" on a line of its own, with functions of the symbol file.
    shell->seams.completion_functions = [] {
      return QList<tarn::editor::CompletionWord>{{"read_analog( )", 3}, {"report( )", 3}};
    };
    shell->seams.completion_variables = [](const QString&, int) {
      return QList<tarn::editor::CompletionWord>{{"readings", 4}, {"raw", 4}};
    };
    auto* editor = child->SynMem1;
    const int line = 30;
    editor->insertAt(QStringLiteral("    re\n"), line, 0);
    editor->setCursorPosition(line, 6);
    editor->setFocus();
    editor->ensureLineVisible(line);
    shell->AutoComplete1->trigger();
    QTRY_VERIFY(editor->isListActive());
    QTest::qWait(100);
    saveWithPopups(form, QStringLiteral("completion_popup_%1").arg(suffix));
    editor->cancelList();

    // The character popup of "Insert Char".
    CharSelectPopup popup(&form);
    popup.move(form.geometry().topLeft() + QPoint(300, 200));
    popup.show();
    popup.grid->setCurrentCell(4, 3);
    QTest::qWait(50);
    saveWithPopups(form, QStringLiteral("char_popup_%1").arg(suffix));
    QVERIFY(popup.isVisible());
    popup.hide();

    // Both pages of the editor options dialog, the formats at the comment of TarnC.
    shell->seams.exec_dialog = [&](QDialog& dialog) {
      auto* options = qobject_cast<EditorOptionsDialog*>(&dialog);
      if (options == nullptr) return int(QDialog::Rejected);
      options->resize(520, 420);
      options->show();
      QTest::qWait(50);
      saveScreenshot(*options, QStringLiteral("editor_options_editor_%1").arg(suffix));
      options->pages->setCurrentIndex(1);
      options->formats->select(tarn::syntax::Language::TarnC, tarn::syntax::kFmtComment);
      QTest::qWait(50);
      saveScreenshot(*options, QStringLiteral("editor_options_colours_%1").arg(suffix));
      return int(QDialog::Rejected);
    };
    shell->ecCustomizeEditorOptionsAction1->trigger();
  }
};

QTEST_MAIN(ShellScreenshots)
#include "shell_screenshots.moc"
