// What the idle link costs: the link worker with the real Qt adapters sits idle for 10 s, once
// with no port chosen and once with the simulator's pseudo-terminal open (the simulator runs as
// its own program, so its time is not counted), and the process's CPU time over those 10 s
// (getrusage) is printed as a share of one core.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "condition_wait.hpp"
#include "link_worker.hpp"
#include "memory_settings_store.hpp"
#include "recording_ui.hpp"

using namespace tarn::link;

namespace {

constexpr int kIdleMs = 10000;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the window thread's event loop for `ms`, as an idle window does.
void IdleFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The share of one core the process used while the worker sat idle, in percent.
double IdleShare() {
  IdleFor(1000);  // the start-up's work is done
  const double before = CpuSeconds();
  QElapsedTimer t;
  t.start();
  IdleFor(kIdleMs);
  const double used = CpuSeconds() - before;
  return 100.0 * used / (static_cast<double>(t.elapsed()) / 1000.0);
}

void Report(const char* what, double share) {
  std::printf("idle CPU share over %d s, %s: %.2f %% of one core\n", kIdleMs / 1000, what, share);
  ::testing::Test::RecordProperty(what, std::to_string(share));
}

TEST(IdleLinkBench, NoPortChosen) {
  tarn::sim::RecordingUi ui;
  MemorySettingsStore settings;
  LinkWorker worker(ui, settings);
  worker.Start();
  ASSERT_TRUE(worker.WaitIdle(tarn::test::kWaitMs));
  Report("no port chosen", IdleShare());
}

TEST(IdleLinkBench, SimulatorPortOpen) {
  QProcess sim;
  sim.start(QStringLiteral(TARN_MODULE_SIM_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
  ASSERT_TRUE(sim.waitForStarted(tarn::test::kWaitMs));
  QString pty;
  QElapsedTimer t;
  t.start();
  while (pty.isEmpty() && t.elapsed() < tarn::test::kWaitMs) {
    sim.waitForReadyRead(100);
    while (sim.canReadLine()) {
      const QString line = QString::fromLatin1(sim.readLine()).trimmed();
      if (line.startsWith(QLatin1String("pty: "))) pty = line.mid(5);
    }
  }
  ASSERT_FALSE(pty.isEmpty());

  tarn::sim::RecordingUi ui;
  MemorySettingsStore settings;
  settings.values[kActComKey] = pty.toStdString();
  LinkWorker worker(ui, settings);
  worker.Start();
  ASSERT_TRUE(worker.WaitIdle(tarn::test::kWaitMs));
  ASSERT_EQ(worker.snapshot().com_state, 2);
  Report("simulator port open", IdleShare());
  worker.Stop();
  sim.closeWriteChannel();
  sim.waitForFinished(3000);
}

}  // namespace
