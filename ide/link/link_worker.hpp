// The link's own thread. One LinkWorker (created on the window thread) starts a thread that owns
// the serial port, the datagram socket, the port list, the clock and the Link, and runs jobs on
// it one at a time. Between jobs that thread sleeps until the module's output or a datagram
// arrives or the folder of a watched port changes (a device that came or went re-checks the
// port); a timer runs only while the UDP hold counts down or another program holds the port.
//
// Job API (for every user of the link, the debugger included):
//   worker.Post([](Link& link) { ... }, [] { ... });          // no result
//   worker.Run([](Link& link) { return link.GetParam(0); },   // with a result
//              [](int version) { ... });
// The job runs on the link's thread after every job posted before it and may block on the
// port as long as it needs. The second function then runs on the window thread. Jobs must not
// touch widgets; what the link shows or asks goes through the LinkUi given here, which is
// called on the window thread (a box or a question holds the job until it is answered; the
// progress bar is updated without waiting). After every job the window gets, in this order:
// the state snapshot (stateChanged), the job's result, and the module output that arrived
// during the job (moduleOutput). The window never waits for the worker.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "link.hpp"

namespace tarn::link {

// What the window's enable rules and the interface combo need of the link's state.
struct LinkSnapshot {
  int com_state = 0;
  std::optional<std::string> com_port;
  std::vector<InterfaceEntry> interfaces;
  int selected = -1;  // entry of `interfaces` in use, -1 none
  int link_mode = 0;
  int hardware_type = 0;
  int baud = 115200;
  bool eth_selected = false;
  bool serial_link_open = false;  // Link::IsSerialLinkOpen
  bool busy = false;              // jobs wait or run
  std::string port_problem;       // Link::port_problem
  bool port_lent = false;         // Link::port_lent
  unsigned port_opens = 0;        // Link::port_opens

  bool SameLinkState(const LinkSnapshot& o) const;
};

// The adapters the worker's link talks through; the factory runs on the link's thread.
struct LinkAdapters {
  std::unique_ptr<SerialPort> port;
  std::unique_ptr<DatagramSocket> socket;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<PortList> ports;
};
using LinkAdapterFactory = std::function<LinkAdapters()>;

// Qt SerialPort, Qt Network, the steady clock and the system's port list.
LinkAdapters MakeQtLinkAdapters();

class LinkWorkerCore;

// Whose job it is. The link's own jobs (the port opened at start-up, a port chosen, switched
// or re-checked, the language) end by themselves and may be stopped without asking; a job the
// user started on the module (a transfer, a test, a debug run) is asked about before closing.
enum class JobKind { kUsers, kLinkOwn };

class LinkWorker : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kOutputInFlightLimit = 1024 * 1024;

  // `ui` and `settings` are used on the window thread only and must outlive the worker.
  LinkWorker(LinkUi& ui, LinkSettingsStore& settings, LinkOptions options = {},
             LinkAdapterFactory factory = MakeQtLinkAdapters, QObject* parent = nullptr);
  ~LinkWorker() override;

  // Starts the thread, creates adapters and link and runs InitLink as the first job.
  void Start(bool init_link = true);
  // Skips the jobs not yet started, answers a pending question with No / Cancel, waits for the
  // running job and ends the thread. Also done by the destructor.
  void Stop();
  // Stops the jobs without ending the thread: the running job's waits end at once (its
  // exchanges fail, a pending question gets No / Cancel, its boxes are not shown) and the jobs
  // not yet started are skipped; no job is taken meanwhile. busyChanged(false) follows; the
  // link then takes jobs again. Returns at once.
  void Abort();

  void Post(std::function<void(Link&)> job, std::function<void()> done = {},
            JobKind kind = JobKind::kUsers);

  template <typename Job, typename Done>
  void Run(Job job, Done done) {
    using R = std::invoke_result_t<Job&, Link&>;
    auto result = std::make_shared<std::optional<R>>();
    Post([job = std::move(job), result](Link& l) mutable { result->emplace(job(l)); },
         [done = std::move(done), result]() mutable {
           if (*result) done(std::move(**result));
         });
  }

  // True while a job waits or runs (link actions are disabled meanwhile).
  bool busy() const { return !pending_.empty(); }
  // True while a job the user started waits or runs (see JobKind).
  bool users_job_pending() const {
    return std::ranges::find(pending_, JobKind::kUsers) != pending_.end();
  }
  const LinkSnapshot& snapshot() const { return snapshot_; }
  // Runs the window's event loop until no job waits or runs; false on time-out. For tests and
  // for closing down, never for ordinary window code.
  bool WaitIdle(int timeout_ms);
  // The jobs that wait or run and what the link's thread is doing now, for a test's message
  // when the worker did not become idle.
  std::string DescribeState() const;
  QThread* thread() const { return thread_; }

  // ---- common jobs
  void SetLanguage(Language lang);
  // The interface combo's choice by entry index.
  void ChooseInterface(size_t index);
  // A port path typed into the interface combo: listed, watched and chosen.
  void ChooseTypedPort(const std::string& path);
  void ToggleCOM();
  void RefreshPorts();
  // Lists the system's ports afresh for the interface combo, beside the jobs: it does not
  // count as a job (the combo stays usable while its list is open).
  void RefreshPortList();

 signals:
  // The worker became busy (a job was posted) or idle (the last job's result was delivered).
  void busyChanged(bool busy);
  void stateChanged(const tarn::link::LinkSnapshot& snapshot);
  // What the module wrote outside a reply (NUL bytes included).
  void moduleOutput(const QByteArray& bytes);
  // A search reply of an Ethernet unit.
  void searchReply(const tarn::link::TEthDevice& device);

 private:
  friend class LinkWorkerCore;
  void Deliver(const LinkSnapshot& snapshot, bool job_done, const std::function<void()>& done,
               const QByteArray& output);

  LinkUi& ui_;
  LinkSettingsStore& settings_;
  LinkOptions options_;
  LinkAdapterFactory factory_;
  QThread* thread_ = nullptr;
  LinkWorkerCore* core_ = nullptr;
  std::shared_ptr<std::atomic<bool>> stopping_;
  std::shared_ptr<LinkActivity> activity_;
  // The jobs that wait or run, by kind, oldest first: jobs end in the order they were posted,
  // skipped ones included.
  std::deque<JobKind> pending_;
  // Module output sent to the window thread and not yet emitted there; the link sends no more
  // until it is emitted, and reads no more from the port while it holds the limit.
  std::atomic<qint64> output_in_flight_{0};
  // Set by the link's thread when it waits for the window to take its output.
  std::atomic<bool> wake_on_delivery_{false};
  bool aborting_ = false;
  LinkSnapshot snapshot_;
};

}  // namespace tarn::link

Q_DECLARE_METATYPE(tarn::link::LinkSnapshot)
Q_DECLARE_METATYPE(tarn::link::TEthDevice)
