// What the idle environment costs: tarnide runs as its own program (offscreen) with the example
// project open and nothing to do, and its CPU time over 10 s (the sum over its threads, from
// /proc) is printed as a share of one core, with how often each thread woke. Target: under
// 0.3 % of one core, also on a machine busy with other work.
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

namespace {

constexpr int kIdleMs = 10000;
constexpr double kTargetShare = 0.3;

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ThreadSample {
  QByteArray name;
  qint64 cpu_ns = 0;    // time on a CPU (schedstat)
  qint64 switches = 0;  // voluntary context switches: the thread slept and woke again
};

// Every thread of the process now, by its id.
std::map<QString, ThreadSample> Sample(qint64 pid) {
  std::map<QString, ThreadSample> threads;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    ThreadSample t;
    t.name = FileBytes(tasks.filePath(task + "/comm")).trimmed();
    t.cpu_ns = FileBytes(tasks.filePath(task + "/schedstat")).split(' ').value(0).toLongLong();
    for (const QByteArray& line : FileBytes(tasks.filePath(task + "/status")).split('\n'))
      if (line.startsWith("voluntary_ctxt_switches:"))
        t.switches = line.mid(24).trimmed().toLongLong();
    threads[task] = t;
  }
  return threads;
}

qint64 CpuNs(const std::map<QString, ThreadSample>& threads) {
  qint64 sum = 0;
  for (const auto& [id, t] : threads) sum += t.cpu_ns;
  return sum;
}

bool RunsThread(qint64 pid, const QByteArray& name) {
  for (const auto& [id, t] : Sample(pid))
    if (t.name == name) return true;
  return false;
}

}  // namespace

class TarnideIdleBench : public QObject {
  Q_OBJECT

 private slots:
  void exampleProjectOpenAndIdle() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"hello.tprj", "hello.tc", "hello.tbas"})
      QVERIFY(QFile::copy(QStringLiteral(TARN_EXAMPLES_DIR "/") + name, dir.filePath(name)));
    QProcess ide;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ide.setProcessEnvironment(env);
    ide.start(TARNIDE_PATH, {dir.filePath("hello.tprj")});
    QVERIFY(ide.waitForStarted(kWaitMs));
    const qint64 pid = ide.processId();
    // Past its start-up: the link's thread runs and a second goes by with next to no work.
    QTRY_VERIFY_WITH_TIMEOUT(RunsThread(pid, "link"), kWaitMs);
    QElapsedTimer settling;
    settling.start();
    for (;;) {
      const qint64 before = CpuNs(Sample(pid));
      QTest::qWait(1000);
      if (CpuNs(Sample(pid)) - before < 20'000'000 || settling.elapsed() > kWaitMs) break;
    }

    const std::map<QString, ThreadSample> first = Sample(pid);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(kIdleMs);
    const std::map<QString, ThreadSample> last = Sample(pid);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    QVERIFY(ide.state() == QProcess::Running);
    ide.kill();
    ide.waitForFinished(kWaitMs);

    const double share = 100.0 * static_cast<double>(CpuNs(last) - CpuNs(first)) / 1e9 / seconds;
    std::printf(
        "BENCH idle tarnide (example project open) over %.1f s: %.3f %% of one core "
        "(target < %.1f %%)\n",
        seconds, share, kTargetShare);
    for (const auto& [id, t] : last) {
      const auto was = first.find(id);
      const qint64 woke = t.switches - (was == first.end() ? 0 : was->second.switches);
      std::printf("  thread %s \"%s\": %.1f wake-ups a second\n", qPrintable(id),
                  t.name.constData(), static_cast<double>(woke) / seconds);
    }
    std::fflush(stdout);
    QVERIFY2(share < kTargetShare, "the idle environment used 0.3 % of a core or more");
  }
};

QTEST_GUILESS_MAIN(TarnideIdleBench)
#include "tarnide_idle_bench.moc"
