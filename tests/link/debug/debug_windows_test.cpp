// The variable window and the array windows over the debugger core and the simulated module,
// offscreen: columns, styles, in-place edits, the popup's enable rules, refresh modes and
// closing; screenshots of both.

#include <QDir>
#include <QFont>
#include <QtTest>

#include "array_windows_ui.hpp"
#include "debug_bench.hpp"
#include "variable_window.hpp"

using namespace tarn::debug;

class DebugWindowsTest : public QObject {
  Q_OBJECT

 private:
  // The folder is created first because saving does not create it. The picture is a by-product: a
  // failed save does not fail the test.
  static void shoot(QWidget& w, const QString& name) {
    QDir().mkpath(TARN_SCREENSHOT_DIR);
    w.grab().save(QStringLiteral(TARN_SCREENSHOT_DIR "/") + name + ".png");
  }
  // Leaves the bench halted at main's first call of add, with count holding 7. The script and the
  // breakpoint must be in place before the run starts, and Pump then lets virtual time pass so
  // that the module's status lines reach the run control.
  static void haltAtCall(tarn::debug::testing::DebugBench& bench) {
    bench.UseScript(tarn::debug::testing::TarnCScript(bench.state.symbols()));
    // The global count is the two bytes just below 0x100, low byte first: 7 at 0xFE and 0 at 0xFF.
    bench.sim.module.SetRam(0x100 - 2, 7);
    bench.sim.module.SetRam(0x100 - 1, 0);
    bench.Break(tarn::debug::testing::kTcMainCall);
    bench.run.RunDebug(1);
    bench.Pump();
  }
  static QString text(QAbstractItemModel* m, int row, int column) {
    return m->data(m->index(row, column), Qt::DisplayRole).toString();
  }

 private slots:
  void variableWindowShowsStatesInTheirStyles() {
    tarn::debug::testing::DebugBench bench;
    VariableWindow window(bench.watches, bench.state, Language::English);
    window.resize(360, 200);
    // One name for each state at the halt in main: a global that can be read, a local of add,
    // which is not running yet, and text that is no variable name. They are set before the run, so
    // the halt itself has to bring the values in.
    for (const char* name : {"count", "add:temp", "x-1"}) {
      int id = bench.watches.Append();
      bench.watches.SetName(id, name);
    }
    haltAtCall(bench);
    QVERIFY(bench.HaltedAt(tarn::debug::testing::kTcMainCall));
    WatchModel* m = window.watchModel();
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Variables"));
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Value"));
    QCOMPARE(text(m, 0, 1), QString("7 (0x7)"));
    QCOMPARE(text(m, 1, 1), QString("no Context"));
    QCOMPARE(text(m, 2, 1), QString("wrong Syntax"));
    auto brush = [&](int row) {
      return m->data(m->index(row, 1), Qt::ForegroundRole).value<QBrush>();
    };
    auto italic = [&](int row) {
      return m->data(m->index(row, 1), Qt::FontRole).value<QFont>().italic();
    };
    QCOMPARE(brush(0).color(), QColor(0x80, 0, 0));
    QVERIFY(!italic(0));
    QCOMPARE(brush(1).color(), QColor(Qt::gray));
    QVERIFY(italic(1));
    QCOMPARE(brush(2).color(), QColor(Qt::red));
    QVERIFY(italic(2));
    // Only a value read can be edited; the name always.
    QVERIFY(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(1, 1)) & Qt::ItemIsEditable));
    QVERIFY(m->flags(m->index(1, 0)) & Qt::ItemIsEditable);
    // The edit passes through the model to the module's memory. The new text appears without
    // another Pump, in decimal and lower-case hex: 0x2A is 42.
    QVERIFY(m->setData(m->index(0, 1), QString("0x2A"), Qt::EditRole));
    QCOMPARE(int(bench.sim.module.ram(0x100 - 2)), 0x2A);
    QCOMPARE(text(m, 0, 1), QString("42 (0x2a)"));
    // Renaming resolves again.
    QVERIFY(m->setData(m->index(2, 0), QString("total"), Qt::EditRole));
    // The test puts no value into total, so it checks only that the syntax error is gone.
    QVERIFY(text(m, 2, 1) != QString("wrong Syntax"));
    // Row 1 has no context, so it can be removed or refreshed but has no value to edit. The
    // actions follow the current row, hence the explicit update after moving to it.
    window.setCurrentIndex(m->index(1, 0));
    window.updateActions();
    QVERIFY(window.removeAction()->isEnabled());
    QVERIFY(!window.editValueAction()->isEnabled());
    QVERIFY(window.refreshAction()->isEnabled());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
    shoot(window, "debug_variable_window");
    window.removeAllAction()->trigger();
    QCOMPARE(m->rowCount(), 0);
  }

  // Both windows start in German and are switched while open. The same lambda reads the captions
  // from the live widgets before and after, so a text set only at construction would show up as a
  // difference.
  void captionsFollowTheLanguage() {
    tarn::debug::testing::DebugBench bench;
    VariableWindow vars(bench.watches, bench.state, Language::German);
    ArrayWindowsUi ui(bench.arrays, Language::German);
    const int open = bench.arrays.Open("grid", tarn::debug::testing::kTarnCPath, 15);
    auto header = [](QAbstractItemModel* m) {
      return m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() + " | " +
             m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    auto captions = [&] {
      QStringList c{vars.insertAction()->text(), vars.autoRefreshAction()->text(),
                    header(vars.watchModel())};
      ArrayWindow* w = ui.window(open);
      c << w->refreshButton()->text() << w->modeAction(1)->text() << header(w->arrayModel());
      return c;
    };
    QCOMPARE(captions(), (QStringList{"Variable Einfügen", "Auto Aktualisieren", "Variablen | Wert",
                                      "Aktualisieren", "bei Haltepunkt Aktual.", "Index | Wert"}));
    vars.retranslate(Language::English);
    ui.setLanguage(Language::English);
    QCOMPARE(captions(), (QStringList{"Insert Variable", "Auto Refresh", "Variables | Value",
                                      "Refresh", "Refresh at Breakpoint", "Index | Value"}));
    // A window opened after the switch starts in the new language.
    const int later = bench.arrays.Open("grid", tarn::debug::testing::kTarnCPath, 15);
    // Opening the same array again gives a second window in a slot of its own instead of returning
    // the first.
    QVERIFY(later != open);
    QCOMPARE(ui.window(later)->refreshButton()->text(), QString("Refresh"));
  }

  void arrayWindowShowsRowsAndRefreshModes() {
    tarn::debug::testing::DebugBench bench;
    ArrayWindowsUi ui(bench.arrays, Language::English);
    QStringList listed;
    // The handler is registered before Open, since the caption is reported while the window is
    // being opened.
    ui.OnListed([&](const QString& caption, QWidget*) { listed << caption; });
    const int slot = bench.arrays.Open("grid", tarn::debug::testing::kTarnCPath, 15);
    QCOMPARE(slot, 0);
    QCOMPARE(listed, QStringList{"Array: grid"});
    ArrayWindow* w = ui.window(slot);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("Array: grid"));
    ArrayModel* m = w->arrayModel();
    // grid[2][3] gives 2 * 3 = 6 rows with the last index running fastest, so row 5 is 1 * 3 + 2,
    // shown as "1,2".
    QCOMPARE(m->rowCount(), 6);
    QCOMPARE(text(m, 5, 0), QString("1,2"));
    QCOMPARE(text(m, 0, 1), QString("no Debug Mode"));
    // Globals are laid out downwards from 0x100: count takes 2 bytes, total 2, text 5 and grid 12,
    // so grid starts 21 below. Element k is two bytes, low byte first, at 0xEB + 2 * k; row 3 lies
    // at 0xF1 and holds 3.
    for (int k = 0; k < 6; ++k) {
      bench.sim.module.SetRam(static_cast<uint16_t>(0x100 - 21 + 2 * k), static_cast<uint8_t>(k));
      bench.sim.module.SetRam(static_cast<uint16_t>(0x100 - 21 + 2 * k + 1), 0);
    }
    haltAtCall(bench);
    // The refresh needs several turns of the Qt event loop, which this macro keeps running while
    // it waits. Reading the rows before the state is back at 0 could find old text.
    QTRY_COMPARE(bench.arrays.view(slot)->refresh_state(), 0);  // timer, paint, timer
    QCOMPARE(text(m, 3, 1), QString("3 (0x3)"));
    QVERIFY(!m->data(m->index(3, 1), Qt::FontRole).value<QFont>().italic());
    QVERIFY(QTest::qWaitForWindowExposed(w, kWaitMs));
    shoot(*w, "debug_array_window");
    // Manual mode: the next request shows the stored values in italics.
    w->modeAction(ArrayView::kManual)->trigger();
    QCOMPARE(bench.arrays.view(slot)->refresh_mode(), int(ArrayView::kManual));
    bench.arrays.view(slot)->RequestRefresh(false);
    QVERIFY(m->data(m->index(3, 1), Qt::FontRole).value<QFont>().italic());
    // The button reads the module even in manual mode, so the values count as fresh and lose their
    // italics.
    w->refreshButton()->click();
    QVERIFY(!m->data(m->index(3, 1), Qt::FontRole).value<QFont>().italic());
    // OK closes the window and frees its slot; the project's close closes the others.
    w->okButton()->click();
    QCOMPARE(bench.arrays.open_count(), 0);
    // The slot was freed by OK, so the array can be opened again. After CloseArrayWindows the UI
    // must also have dropped its widget, not just the slot.
    QVERIFY(bench.arrays.Open("grid", tarn::debug::testing::kTarnCPath, 15) >= 0);
    bench.arrays.CloseArrayWindows();
    QCOMPARE(bench.arrays.open_count(), 0);
    QVERIFY(!ui.window(0));
  }
};

QTEST_MAIN(DebugWindowsTest)
#include "debug_windows_test.moc"
