// Replace All and Search All in the editor control through the search dialog's buttons, on a
// 5 MB source with 88,000 matches (target: each under one second, the replacement undone in one
// step). Prints the clock time of each; fails when one takes a second or more or leaves a wrong
// text.
#include "editor_control.hpp"
#include "search_form.hpp"

#include <QComboBox>
#include <QElapsedTimer>
#include <QtTest>

using namespace tarn::search;

namespace {

class OneEditorHost : public SearchFormHost, public OpenDocuments {
 public:
  explicit OneEditorHost(QsciScintilla* editor) : editor_(editor) {}
  QsciScintilla* activeEditor() override { return editor_; }
  QStringList projectFiles() override { return {}; }
  QStringList openFiles() override { return {}; }
  const OpenDocuments& openDocuments() override { return *this; }
  void beginSearchResults() override {}
  void addSearchResult(const QString&) override {}
  std::optional<QString> openText(const QString&) const override { return std::nullopt; }

 private:
  QsciScintilla* editor_;
};

// About 5 MB: 100,000 lines, 88,000 of them with one "counter", some with non-ASCII text.
QString largeSource() {
  QString text;
  text.reserve(5'200'000);
  for (int l = 0; l < 100'000; ++l) {
    text += QStringLiteral("  value_%1 = compute(%2, ").arg(l).arg(l * 7);
    text += l % 25 < 22 ? QStringLiteral("counter") : QStringLiteral("limit");
    text += QStringLiteral(");  // Zähler\n");
  }
  return text;
}

}  // namespace

class ReplaceBench : public QObject {
  Q_OBJECT

 private slots:
  void replaceAllAndSearchAllInFiveMegabytes() {
    const QString original = largeSource();
    QVERIFY(original.toUtf8().size() >= 5'000'000);
    tarn::editor::EditorControl editor;
    editor.setUtf8(true);
    editor.setText(original);
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor.setCursorPosition(0, 0);
    OneEditorHost host(&editor);
    TSearchForm form(host, nullptr);

    form.PageControl1->setCurrentIndex(TSearchForm::kSearchPage);
    form.ComboBox1->setEditText(QStringLiteral("counter"));
    QElapsedTimer timer;
    timer.start();
    form.Button2Click();
    const qint64 search_ms = timer.elapsed();
    QVERIFY(form.found);
    std::printf("Search All, 88,000 matches in %lld bytes: %lld ms\n",
                static_cast<long long>(original.toUtf8().size()),
                static_cast<long long>(search_ms));

    editor.setCursorPosition(0, 0);
    form.PageControl1->setCurrentIndex(TSearchForm::kReplacePage);
    form.ComboBox2->setEditText(QStringLiteral("counter"));
    form.ComboBox3->setEditText(QStringLiteral("items_größe"));
    timer.restart();
    form.Button6Click();
    const qint64 replace_ms = timer.elapsed();
    std::printf("Replace All, 88,000 matches: %lld ms\n", static_cast<long long>(replace_ms));
    std::fflush(stdout);
    QString expected = original;
    expected.replace(QStringLiteral("counter"), QStringLiteral("items_größe"));
    QVERIFY(editor.text() == expected);

    timer.restart();
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    std::printf("one undo: %lld ms\n", static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
    QVERIFY(editor.text() == original);
    QVERIFY(!editor.isUndoAvailable());

    QVERIFY2(search_ms < 1000, "Search All took a second or more");
    QVERIFY2(replace_ms < 1000, "Replace All took a second or more");
  }
};

QTEST_MAIN(ReplaceBench)
#include "replace_bench.moc"
