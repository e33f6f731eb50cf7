// Replace All and Search All through the search dialog's buttons in a shown TarnC editor window,
// on a 5 MB source with 88,000 matches, plain and as a regular expression; each replacement
// undone with Ctrl+Z and redone with Ctrl+Y (the control's own redo key) and Ctrl+Shift+Z.
// Target: each under one second. Prints the clock time of each; fails when one takes a second
// or more or leaves a wrong text.
#include "editor_control.hpp"
#include "search_form.hpp"
#include "tmdi_child.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace tarn::search;
using tarn::editor::EditorControl;
using tarn::editor::TMDIChild;

namespace {

// Serves as both the dialog's host and its own table of open documents, so openDocuments() can
// return the object itself. The project side stays empty because the pages used here work on the
// active editor. The editor is not owned and must outlive the host.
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
    // Chained arg() calls fill the lowest marker first: for l = 3 the line begins "  value_3 =
    // compute(21, ". The largest product, 99,999 * 7 = 699,993, fits an int.
    text += QStringLiteral("  value_%1 = compute(%2, ").arg(l).arg(l * 7);
    // Of every 25 lines the first 22 get "counter", so 100,000 / 25 * 22 = 88,000 lines match. The
    // reports name this count as fixed text, so a change here must be carried over to them.
    text += l % 25 < 22 ? QStringLiteral("counter") : QStringLiteral("limit");
    text += QStringLiteral(");  // Zähler\n");
  }
  return text;
}

// Runs the step once and gives whole milliseconds, rounded down. Work that the step leaves to the
// event loop after it returns is not counted.
qint64 timed(const std::function<void()>& step) {
  QElapsedTimer timer;
  timer.start();
  step();
  return timer.elapsed();
}

void report(const char* what, qint64 ms) {
  std::printf("%s: %lld ms\n", what, static_cast<long long>(ms));
  std::fflush(stdout);
}

}  // namespace

// One window with the big document serves all the tests, which run in the order of their
// declaration. A test that changes the text must therefore put original_ back before it ends.
class ReplaceBench : public QObject {
  Q_OBJECT

 private:
  // Declared before child_, so that the folder with the opened file is removed after the window is
  // gone.
  QTemporaryDir dir_;
  QString original_;
  std::unique_ptr<TMDIChild> child_;

  EditorControl* editor() { return child_->SynMem1; }

 private slots:
  void initTestCase() {
    original_ = largeSource();
    // Measured in UTF-8 bytes, not in characters: the "ä" of each line counts as two.
    QVERIFY(original_.toUtf8().size() >= 5'000'000);
    const QString path = dir_.filePath("big.tc");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // With its byte-order mark, so that it is read as UTF-8 whatever the reader guesses.
    f.write("\xEF\xBB\xBF" + original_.toUtf8());
    f.close();
    child_ = std::make_unique<TMDIChild>();
    child_->resize(1000, 700);
    QVERIFY(child_->OpenDoc(path));
    child_->show();
    // The timings are meant for an editor on screen, so no test starts before the window is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(child_.get()));
    // Proves that decoding and line ends came through loading unchanged; the later comparisons
    // with original_ depend on it.
    QCOMPARE(editor()->text(), original_);
  }
  void cleanupTestCase() { child_.reset(); }

  void searchAll() {
    editor()->setCursorPosition(0, 0);
    OneEditorHost host(editor());
    // The form is never shown here. The button handlers are called directly, so a timing holds the
    // handler's work without a simulated click.
    TSearchForm form(host, nullptr);
    form.PageControl1->setCurrentIndex(TSearchForm::kSearchPage);
    form.ComboBox1->setEditText(QStringLiteral("counter"));
    const qint64 ms = timed([&] { form.Button2Click(); });
    QVERIFY(form.found);
    report("Search All, 88,000 matches in 5 MB", ms);
    QVERIFY2(ms < 1000, "Search All took a second or more");
  }

  // The replacements hold non-ASCII letters and differ in length from "counter", so the text after
  // every match moves. In the second row group 2 is "ter" and group 1 is "coun", which turns
  // "\2_\1_größe" into "ter_coun_größe".
  void replaceAllUndoAndRedo_data() {
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QString>("expected_with");
    QTest::newRow("plain") << false << "counter"
                           << "items_größe"
                           << "items_größe";
    QTest::newRow("regular expression") << true << "(coun)(ter)"
                                        << "\\2_\\1_größe"
                                        << "ter_coun_größe";
  }

  void replaceAllUndoAndRedo() {
    QFETCH(bool, regex);
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(QString, expected_with);
    QString expected = original_;
    // The expected text comes from a plain replacement by Qt, independent of the dialog, for the
    // regular expression row as well.
    expected.replace(QStringLiteral("counter"), expected_with);
    // Drops whatever the previous row left to undo or redo. Without this the check for an empty
    // undo history after a single Ctrl+Z would prove nothing.
    editor()->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor()->setCursorPosition(0, 0);
    OneEditorHost host(editor());
    TSearchForm form(host, nullptr);
    form.PageControl1->setCurrentIndex(TSearchForm::kReplacePage);
    form.ComboBox2->setEditText(find);
    form.ComboBox3->setEditText(with);
    form.CheckBox8->setChecked(regex);
    const qint64 replace_ms = timed([&] { form.Button6Click(); });
    report(
        regex ? "Replace All (regular expression), 88,000 matches" : "Replace All, 88,000 matches",
        replace_ms);
    QVERIFY(editor()->text() == expected);

    const qint64 undo_ms =
        timed([&] { QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier); });
    report("  undone with Ctrl+Z", undo_ms);
    QVERIFY(editor()->text() == original_);
    // One key press gave the whole text back and nothing is left to undo, so the 88,000
    // replacements formed a single undo step.
    QVERIFY(!editor()->isUndoAvailable());
    const qint64 redo_ms =
        timed([&] { QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier); });
    report("  redone with Ctrl+Y", redo_ms);
    QVERIFY(editor()->text() == expected);
    // Undone again without timing, so that Ctrl+Shift+Z has the same step to redo as Ctrl+Y had.
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    const qint64 redo2_ms = timed(
        [&] { QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); });
    report("  redone with Ctrl+Shift+Z", redo2_ms);
    QVERIFY(editor()->text() == expected);
    // Leaves the shared editor with the original text for the next row.
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(editor()->text() == original_);

    // The limits are checked last, so that a slow step still lets the later ones run and print
    // their times.
    QVERIFY2(replace_ms < 1000, "Replace All took a second or more");
    QVERIFY2(undo_ms < 1000 && redo_ms < 1000 && redo2_ms < 1000,
             "undo or redo took a second or more");
  }
};

QTEST_MAIN(ReplaceBench)
#include "replace_bench.moc"
