// The link worker on its own thread with the real Qt adapters, against the module simulator
// over its pseudo-terminal: jobs in order, what reaches the window thread and when, questions
// that hold a job, the module-output poll and the device watch.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "condition_wait.hpp"
#include "link_worker.hpp"
#include "memory_settings_store.hpp"
#include "port_holder.hpp"
#include "qt_serial_port.hpp"
#include "recording_ui.hpp"
#include "sim_network.hpp"
#include "sim_transports.hpp"

using namespace tarn::link;
using namespace tarn::sim;

namespace {

// Records what the link shows, and on which thread; `events` keeps the order of deliveries.
class ThreadUi : public RecordingUi {
 public:
  void ShowMessage(BoxKind kind, const std::string& key, const std::string& text) override {
    threads.push_back(QThread::currentThread());
    events.push_back("box " + key);
    RecordingUi::ShowMessage(kind, key, text);
  }
  bool AskYesNo(BoxKind kind, const std::string& key, const std::string& text) override {
    threads.push_back(QThread::currentThread());
    events.push_back("ask " + key);
    return RecordingUi::AskYesNo(kind, key, text);
  }
  std::vector<QThread*> threads;
  std::vector<std::string> events;
};

bool WaitFor(const std::function<bool()>& cond, int ms = tarn::test::kWaitMs) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

ModuleConfig InterpreterRunning() {
  ModuleConfig c;
  c.mode = 1;
  return c;
}

struct WorkerBench {
  explicit WorkerBench(ModuleConfig cfg = {}) : module(cfg), pty(module) {
    worker = std::make_unique<LinkWorker>(ui, settings);
    QObject::connect(worker.get(), &LinkWorker::moduleOutput, [this](const QByteArray& b) {
      output.append(b.constData(), b.size());
      ui.events.push_back("output");
    });
    QObject::connect(worker.get(), &LinkWorker::stateChanged,
                     [this](const LinkSnapshot& s) { states.push_back(s); });
  }
  // Starts the worker and chooses the simulator's port by its typed path.
  bool Open(const std::string& path) {
    worker->Start();
    worker->ChooseTypedPort(path);
    return worker->WaitIdle(tarn::test::kWaitMs) && worker->snapshot().com_state == 2;
  }

  ModuleSim module;
  PtyModule pty;
  ThreadUi ui;
  MemorySettingsStore settings;
  std::unique_ptr<LinkWorker> worker;
  std::string output;
  std::vector<LinkSnapshot> states;
};

TEST(LinkWorker, JobsRunInOrderOnTheLinkThreadAndResultsReachTheWindowThread) {
  WorkerBench b;
  ASSERT_TRUE(b.pty.ok());
  ASSERT_TRUE(b.Open(b.pty.path()));
  EXPECT_EQ(b.settings.values[kActComKey], b.pty.path());  // stored by name
  const LinkSnapshot& s = b.worker->snapshot();
  ASSERT_GE(s.selected, 0);
  EXPECT_EQ(s.interfaces[s.selected].port, b.pty.path());
  EXPECT_TRUE(s.serial_link_open);
  EXPECT_FALSE(s.busy);

  QThread* link_thread = nullptr;
  std::vector<int> order;
  b.worker->Run(
      [&](Link& link) {
        link_thread = QThread::currentThread();
        return link.GetParam(1);
      },
      [&](int id) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        order.push_back(id);
      });
  b.worker->Run([](Link& link) { return link.GetParam(0); }, [&](int v) { order.push_back(v); });
  EXPECT_TRUE(b.worker->busy());
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_NE(link_thread, QCoreApplication::instance()->thread());
  EXPECT_EQ(order, (std::vector<int>{0x0201, 0x0102}));
  EXPECT_EQ(b.module.Commands(), (std::vector<std::string>{"GP01", "GP00"}));
}

TEST(LinkWorker, QuestionsHoldTheJobUntilTheWindowAnswers) {
  WorkerBench b(InterpreterRunning());
  ASSERT_TRUE(b.Open(b.pty.path()));
  b.ui.answers = {false};  // "really reset?" No
  bool reset = true;
  b.worker->Run([](Link& link) { return link.ResetModule(); }, [&](bool r) { reset = r; });
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_FALSE(reset);
  EXPECT_EQ(b.ui.Keys(), (std::vector<std::string>{"IDS_78"}));
  ASSERT_EQ(b.ui.threads.size(), 1u);
  EXPECT_EQ(b.ui.threads[0], QCoreApplication::instance()->thread());
  EXPECT_TRUE(b.module.Commands().empty());
}

TEST(LinkWorker, OutputOfAJobComesAfterItsResultAndThePollDeliversTheRest) {
  WorkerBench b;
  ASSERT_TRUE(b.Open(b.pty.path()));
  b.ui.events.clear();
  b.worker->Run(
      [](Link& link) {
        bool ok = link.ExecCommand("GO", 1000) == lrOk;
        // The start line follows the reply; let it arrive while the job still runs.
        for (int i = 0; i < 20; ++i) link.PollModuleOutput(), QThread::msleep(5);
        return ok;
      },
      [&](bool ok) { b.ui.events.push_back(ok ? "done" : "failed"); });
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  ASSERT_TRUE(WaitFor([&] { return b.output.find("#!START") != std::string::npos; }));
  ASSERT_GE(b.ui.events.size(), 2u);
  EXPECT_EQ(b.ui.events[0], "done");
  EXPECT_EQ(b.ui.events[1], "output");

  // Between jobs the poll hands on what the module writes, NUL bytes included.
  b.output.clear();
  b.pty.Inject(std::string("a\0b", 3));
  EXPECT_TRUE(WaitFor([&] { return b.output.find(std::string("a\0b", 3)) != std::string::npos; }));
}

// A module that floods the line: the link reads as fast as the line sends, nothing is lost or
// reordered, and while the window thread takes nothing the line is held back instead of the
// output piling up in memory.
TEST(LinkWorker, AFloodIsReadAsItComesAndHeldBackWhileTheWindowIsBusy) {
  WorkerBench b;
  ASSERT_TRUE(b.Open(b.pty.path()));
  b.output.clear();
  std::string flood;
  for (int i = 0; flood.size() < 8u * 1024 * 1024; ++i)
    flood += "line " + std::to_string(i) + " of a module that prints as fast as it can\r";
  constexpr size_t kPiece = 64 * 1024;
  std::atomic<size_t> written{0};
  std::thread writer([&] {
    for (size_t at = 0; at < flood.size(); at += kPiece) {
      b.pty.Inject(flood.substr(at, kPiece));
      written = std::min(at + kPiece, flood.size());
    }
  });
  // The window thread is busy for a while: what the line may carry meanwhile is what the port,
  // the link thread and the queue to the window hold, not the whole flood.
  QThread::msleep(1500);
  const size_t while_busy = written;
  const size_t bound = LinkWorker::kOutputInFlightLimit + 2 * Link::kPollBudget +
                       QtSerialPort::kReadBufferBytes + 2 * kPiece + 256 * 1024;  // + the pty's
  EXPECT_LE(while_busy, bound);
  // Once the window takes output again, the rest follows at the line's pace.
  EXPECT_TRUE(WaitFor([&] { return b.output.size() >= flood.size(); }, 30000));
  writer.join();
  EXPECT_TRUE(b.output == flood) << b.output.size() << " of " << flood.size() << " bytes";
}

TEST(LinkWorker, ADeviceThatGoesAndComesBackTurnsTheStateRedAndGreen) {
  WorkerBench b;
  ASSERT_TRUE(b.pty.ok());
  std::filesystem::path link_path =
      std::filesystem::temp_directory_path() / ("tarn-worker-" + std::to_string(getpid()));
  std::filesystem::remove(link_path);
  std::filesystem::create_symlink(b.pty.path(), link_path);
  ASSERT_TRUE(b.Open(link_path.string()));

  std::filesystem::remove(link_path);  // unplugged
  EXPECT_TRUE(WaitFor([&] { return b.worker->snapshot().com_state == 1; }));
  std::filesystem::create_symlink(b.pty.path(), link_path);  // plugged in again
  EXPECT_TRUE(WaitFor([&] { return b.worker->snapshot().com_state == 2; }));
  int id = 0;
  b.worker->Run([](Link& link) { return link.GetParam(1); }, [&](int v) { id = v; });
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_EQ(id, 0x0201);
  std::filesystem::remove(link_path);
}

TEST(LinkWorker, StoppingAnswersAPendingQuestionAndSkipsWaitingJobs) {
  WorkerBench b(InterpreterRunning());
  ASSERT_TRUE(b.Open(b.pty.path()));
  bool reset = true;
  bool second_ran = false;
  b.worker->Run([](Link& link) { return link.ResetModule(); }, [&](bool r) { reset = r; });
  b.worker->Post([&](Link&) { second_ran = true; });
  QThread::msleep(100);  // the question now waits for the window, which does not answer
  b.worker->Stop();
  EXPECT_TRUE(reset);  // never delivered
  EXPECT_FALSE(second_ran);
  EXPECT_TRUE(b.ui.messages.empty());
  EXPECT_TRUE(b.module.Commands().empty());
}

// Another program holds the port: the link says so by name, and opens the port by itself once
// that program let it go.
TEST(LinkWorker, APortAnotherProgramHoldsIsToldAndOpenedOnceFree) {
  WorkerBench b;
  ASSERT_TRUE(b.pty.ok());
  PortHolder holder(QString::fromStdString(b.pty.path()));
  ASSERT_TRUE(holder.held());
  b.worker->Start();
  b.worker->SetLanguage(Language::English);
  b.worker->ChooseTypedPort(b.pty.path());
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_EQ(b.worker->snapshot().com_state, 1);
  EXPECT_EQ(b.worker->snapshot().port_problem, "port " + b.pty.path() + " is in use");

  holder.Release();
  EXPECT_TRUE(WaitFor([&] { return b.worker->snapshot().com_state == 2; }));
  EXPECT_EQ(b.worker->snapshot().port_problem, "");
  int id = 0;
  b.worker->Run([](Link& link) { return link.GetParam(1); }, [&](int v) { id = v; });
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_EQ(id, 0x0201);
}

// A job that would wait long (a module that does not answer) is stopped: its waits end at
// once, the jobs behind it are skipped, the window hears that the worker is idle, and the link
// takes jobs again afterwards.
TEST(LinkWorker, AbortEndsTheRunningJobAtOnceAndTheLinkGoesOn) {
  WorkerBench b;
  ASSERT_TRUE(b.Open(b.pty.path()));
  std::vector<bool> busy;
  QObject::connect(b.worker.get(), &LinkWorker::busyChanged, [&](bool on) { busy.push_back(on); });
  SerialFault silent;
  silent.prefix = "GP";
  silent.times = -1;
  b.module.AddFault(silent);
  int failed = 0;
  bool second_ran = false;
  std::atomic<bool> started{false};
  b.worker->Run(
      [&started](Link& link) {
        started = true;
        int n = 0;
        for (int i = 0; i < 20; ++i) n += link.ExecCommand("GP01", 1000) != lrOk;
        link.Sleep(10000);
        return n;
      },
      [&](int n) { failed = n; });
  b.worker->Post([&](Link&) { second_ran = true; });
  EXPECT_TRUE(b.worker->busy());
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  QElapsedTimer t;
  t.start();
  b.worker->Abort();
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  // Not aborted, the job takes 20 exchanges of a second each and a 10-second pause.
  EXPECT_LT(t.elapsed(), 10000);
  EXPECT_EQ(failed, 20);  // every exchange after the abort failed at once
  EXPECT_FALSE(second_ran);
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));

  b.module.ClearFaults();
  int id = 0;
  b.worker->Run([](Link& link) { return link.GetParam(1); }, [&](int v) { id = v; });
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_EQ(id, 0x0201);
}

// Closing asks only about jobs the user started: the link's own jobs do not count, and jobs
// skipped by an abort are counted off in the order they were posted.
TEST(LinkWorker, OnlyAJobTheUserStartedCountsAsTheUsers) {
  WorkerBench b;
  ASSERT_TRUE(b.Open(b.pty.path()));
  EXPECT_FALSE(b.worker->users_job_pending());  // start-up and the typed port are the link's

  b.worker->Post([](Link& l) { l.Sleep(200); }, {}, JobKind::kLinkOwn);
  EXPECT_TRUE(b.worker->busy());
  EXPECT_FALSE(b.worker->users_job_pending());
  b.worker->Post([](Link& l) { l.Sleep(200); });
  EXPECT_TRUE(b.worker->users_job_pending());
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_FALSE(b.worker->users_job_pending());

  std::atomic<bool> started{false};
  b.worker->Post(
      [&started](Link& l) {
        started = true;
        l.Sleep(10000);
      },
      {}, JobKind::kLinkOwn);
  b.worker->Post([](Link&) {});
  b.worker->Post([](Link&) {}, {}, JobKind::kLinkOwn);
  b.worker->Post([](Link&) {});
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  EXPECT_TRUE(b.worker->users_job_pending());
  b.worker->Abort();
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_FALSE(b.worker->users_job_pending());
  b.worker->Post([](Link&) {});
  EXPECT_TRUE(b.worker->users_job_pending());
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_FALSE(b.worker->users_job_pending());
}

TEST(LinkWorker, AThirtyTwoBitUnitReEnumeratesAndTheLinkFollowsIt) {
  ModuleConfig cfg;
  cfg.hardware_id = 0x0401;
  cfg.eth.hardware_id = 0x0401;
  ModuleSim module(cfg);
  const std::string usb =
      (std::filesystem::temp_directory_path() / ("tarn-usb-" + std::to_string(getpid()))).string();
  PtyModule pty(module, usb);
  ASSERT_TRUE(pty.ok());
  ThreadUi ui;
  MemorySettingsStore settings;
  LinkWorker worker(ui, settings);
  worker.Start();
  worker.ChooseTypedPort(usb);
  ASSERT_TRUE(worker.WaitIdle(tarn::test::kWaitMs));
  ASSERT_EQ(worker.snapshot().com_state, 2);

  // The interpreter's start makes the USB port go away and come back under the same name.
  int started = 0;
  worker.Run([](Link& l) { return l.StartInterpreter(true); }, [&](int r) { started = r; });
  ASSERT_TRUE(worker.WaitIdle(tarn::test::kWaitMs));
  EXPECT_EQ(started, 1);
  EXPECT_EQ(module.mode(), 1);
  EXPECT_EQ(worker.snapshot().com_state, 2);
  EXPECT_TRUE(ui.messages.empty());
  int id = 0;
  worker.Run([](Link& l) { return l.GetParam(1); }, [&](int v) { id = v; });
  ASSERT_TRUE(worker.WaitIdle(tarn::test::kWaitMs));
  EXPECT_EQ(id, 0x0401);

  // Pulled out and plugged in again.
  pty.Unplug();
  EXPECT_TRUE(WaitFor([&] { return worker.snapshot().com_state == 1; }));
  pty.Replug();
  EXPECT_TRUE(WaitFor([&] { return worker.snapshot().com_state == 2; }));
}

TEST(LinkWorker, TheStoredPortIsOpenedAtStartUp) {
  WorkerBench b;
  ASSERT_TRUE(b.pty.ok());
  b.settings.values[kActComKey] = b.pty.path();
  b.worker->Start();
  ASSERT_TRUE(b.worker->WaitIdle(tarn::test::kWaitMs));
  EXPECT_EQ(b.worker->snapshot().com_state, 2);
  ASSERT_FALSE(b.states.empty());
  EXPECT_EQ(b.states.back().com_port, b.pty.path());
}

// The Ethernet search as the window starts it: the replies of two units on one port arrive as
// searchReply signals; the unit chosen from them then gets the link's commands.
TEST(LinkWorker, TheSearchFindsTwoUnitsAndTheChosenOneAnswers) {
  SimNetwork net(2);
  ASSERT_TRUE(net.ok());
  ThreadUi ui;
  MemorySettingsStore settings;
  LinkOptions options;
  options.broadcast_address = {127, 255, 255, 255};
  options.module_port = net.port();
  LinkWorker worker(ui, settings, options);
  std::vector<TEthDevice> found;
  QObject::connect(&worker, &LinkWorker::searchReply,
                   [&](const TEthDevice& d) { found.push_back(d); });
  worker.Start();
  worker.Post([](Link& l) { l.BroadcastSearch(); });
  ASSERT_TRUE(WaitFor([&] { return found.size() >= 2; }));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0].ip, found[1].ip);

  // The second unit found is chosen, as a double click on its line does.
  const TEthDevice second = found[1];
  worker.Post([found](Link& l) {
    l.TakeEthDevices(found);
    l.SelectComboInterface("ETH2");
  });
  int result = -1;
  worker.Run(
      [](Link& l) {
        uint8_t info[24];
        return static_cast<int>(l.UdpGetInfo(info));
      },
      [&](int r) { result = r; });
  ASSERT_TRUE(worker.WaitIdle(tarn::test::kWaitMs));
  EXPECT_EQ(result, lrOk);
  EXPECT_TRUE(worker.snapshot().eth_selected);
  const size_t chosen = second.ip == net.config(0).eth.ip ? 0 : 1;
  EXPECT_EQ(net.module(chosen).Commands(), (std::vector<std::string>{"SEARCH", "INFO"}));
  EXPECT_EQ(net.module(1 - chosen).Commands(), std::vector<std::string>{"SEARCH"});
}

}  // namespace
