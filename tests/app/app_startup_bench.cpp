// How long the main window takes from construction until it is first shown, warm: the first
// start in the process warms caches, the next ones are measured. Target: under 1 s.
#include "main_form.hpp"
#include "message_box.hpp"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>

class AppStartupBench : public QObject {
  Q_OBJECT

 private:
  qint64 startOnce() {
    QElapsedTimer timer;
    timer.start();
    TMainForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, kWaitMs)) qWarning("window not exposed");
    QCoreApplication::processEvents();
    const qint64 ms = timer.elapsed();
    form.close();
    return ms;
  }

 private slots:
  void firstWindowShownWarm() {
    SetMessageBoxAnswer([](const MessageBoxRequest&) { return int(mrYes); });
    startOnce();  // cold
    qint64 best = -1;
    qint64 worst = 0;
    for (int i = 0; i < 5; ++i) {
      const qint64 ms = startOnce();
      best = best < 0 ? ms : std::min(best, ms);
      worst = std::max(worst, ms);
    }
    SetMessageBoxAnswer({});
    qInfo("BENCH first window shown (warm): best %lld ms, worst %lld ms (target < 1000 ms)", best,
          worst);
    QVERIFY2(best < 1000, "the main window took 1 s or more to show");
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationVersion("1.54");
  AppStartupBench bench;
  return QTest::qExec(&bench, argc, argv);
}

#include "app_startup_bench.moc"
