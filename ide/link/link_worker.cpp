#include "link_worker.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "qt_datagram_socket.hpp"
#include "qt_port_list.hpp"
#include "qt_serial_port.hpp"
#include "window_bridge.hpp"

namespace tarn::link {

namespace {

bool SameEntries(const std::vector<InterfaceEntry>& a, const std::vector<InterfaceEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].text != b[i].text || a[i].port != b[i].port ||
        !(a[i].device == b[i].device))
      return false;
  return true;
}

}  // namespace

bool LinkSnapshot::SameLinkState(const LinkSnapshot& o) const {
  return com_state == o.com_state && com_port == o.com_port && selected == o.selected &&
         link_mode == o.link_mode && hardware_type == o.hardware_type && baud == o.baud &&
         eth_selected == o.eth_selected && serial_link_open == o.serial_link_open &&
         port_problem == o.port_problem && port_lent == o.port_lent && port_opens == o.port_opens &&
         SameEntries(interfaces, o.interfaces);
}

LinkAdapters MakeQtLinkAdapters() {
  LinkAdapters a;
  a.port = std::make_unique<QtSerialPort>();
  a.socket = std::make_unique<QtDatagramSocket>();
  a.clock = std::make_unique<SteadyClock>();
  a.ports = std::make_unique<QtPortList>();
  return a;
}

// Lives on the link's thread: owns adapters, bridges and the link, and runs the jobs. Between
// jobs the thread sleeps until there is something to do: the port or the socket has bytes, the
// folder of a watched port changed, the window took the output it was sent, the UDP hold counts
// down (a timer while it runs) or a port another program holds is tried again (a timer while
// it is held).
class LinkWorkerCore : public QObject {
 public:
  LinkWorkerCore(LinkWorker& owner, std::shared_ptr<std::atomic<bool>> stopping)
      : owner_(owner), stopping_(stopping), call_(&owner, stopping) {}

  void Setup() {
    adapters_ = owner_.factory_();
    ui_ = std::make_unique<BridgedUi>(call_, owner_.ui_, owner_.activity_.get());
    settings_ = std::make_unique<BridgedSettings>(call_, owner_.settings_);
    link_ = std::make_unique<Link>(LinkDeps{*adapters_.port, *adapters_.socket, *adapters_.clock,
                                            *adapters_.ports, *ui_, *settings_},
                                   owner_.options_);
    link_->SetModuleOutputHandler(
        [this](std::string_view s) { output_.append(s.data(), s.size()); });
    link_->SetSearchReplyHandler([this](const Datagram& d) {
      if (auto dev = ParseSearchReply(d.data.data(), d.data.size()))
        call_.Tell([owner = &owner_, dev = *dev] { emit owner->searchReply(dev); });
    });
    // The lamp follows the port also while a job runs (and waits for a box). The module's
    // output stays for the job's end: it follows the job's result.
    link_->SetStateHandler([this] { SendState(); });
    link_->SetAbortFlag(stopping_);
    link_->SetActivity(owner_.activity_);
    tick_ = new QTimer(this);
    tick_->setInterval(kTickMs);
    connect(tick_, &QTimer::timeout, this, [this] { Tick(); });
    retry_ = new QTimer(this);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, [this] { Retry(); });
    // The adapters tell from their own notifiers (also inside a job's waits): the look follows
    // once the thread is back in its event loop.
    const bool port_tells = adapters_.port->SetReadableHandler([this] { Wake(); });
    const bool socket_tells = adapters_.socket->SetReadableHandler([this] { Wake(); });
    const bool list_tells = adapters_.ports->SetChangeHandler([this] {
      devices_changed_ = true;
      Wake();
    });
    polled_ = !(port_tells && socket_tells && list_tells);
    Arm();
  }

  void RunJob(const std::function<void(Link&)>& job, const std::function<void()>& done) {
    owner_.activity_->Note("a job runs");
    if (!*stopping_ && link_) job(*link_);
    owner_.activity_->Note("the last job ended; its result goes to the window");
    Send(true, done);
    if (link_) Arm();
  }

  // Looks once more when the thread is back in its event loop (several calls, one look).
  void Wake() {
    if (wake_posted_) return;
    wake_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          wake_posted_ = false;
          LookAround();
        },
        Qt::QueuedConnection);
  }

  void RefreshList() {
    if (*stopping_ || !link_) return;
    link_->RefreshPorts();
    LinkSnapshot s = Take();
    if (!s.SameLinkState(last_)) Send(false, {});
  }

  void Shutdown() {
    delete tick_;
    tick_ = nullptr;
    delete retry_;
    retry_ = nullptr;
    link_.reset();
    settings_.reset();
    ui_.reset();
    adapters_ = LinkAdapters{};
    QThread::currentThread()->quit();
  }

 private:
  // The module's output, arrived datagrams (search replies) and the watched ports' devices.
  void LookAround() {
    if (*stopping_ || !link_) return;
    // While the window has not taken what was sent, the module's output waits at the port:
    // a window that cannot keep up holds the line back instead of piling up its output.
    if (!OutputWanted())
      adapters_.port->BytesAvailable();  // an error (the far end gone) still closes the port
    else if (link_->PollModuleOutput())
      Wake();  // more waits: after the rest
    link_->PollDatagrams();
    const bool look = devices_changed_ || polled_;
    devices_changed_ = false;
    if (look && adapters_.ports->PollDeviceChange()) {
      link_->PortCheck();
      link_->RefreshPorts();
    }
    Settle();
  }

  // Every 100 ms while the UDP hold runs (always for adapters that cannot tell).
  void Tick() {
    if (*stopping_ || !link_) return;
    link_->UdpTimerTick();
    if (polled_)
      LookAround();
    else
      Settle();
  }

  // About once a second while another program holds the chosen port.
  void Retry() {
    if (*stopping_ || !link_) return;
    link_->RetryPortOpen();
    Settle();
  }

  // True while the window holds less than the limit of the module's output (sent or about to
  // be); else the window's next delivery wakes the link.
  bool OutputWanted() {
    auto held = [this] {
      return owner_.output_in_flight_ + output_.size() >= LinkWorker::kOutputInFlightLimit;
    };
    if (!held()) return true;
    owner_.wake_on_delivery_ = true;
    return !held();  // the window may have taken it meanwhile
  }

  // Hands a changed state and the output on; the output only once the window took the last
  // (one delivery at the window's pace, however often the port tells), and runs the timers
  // that are needed now.
  void Settle() {
    const bool changed = !Take().SameLinkState(last_);
    if (!output_.isEmpty() && !changed && owner_.output_in_flight_ > 0) {
      owner_.wake_on_delivery_ = true;
      if (owner_.output_in_flight_ > 0) {
        Arm();
        return;
      }
    }
    if (changed || !output_.isEmpty()) Send(false, {});
    Arm();
  }

  void Arm() {
    const bool tick = polled_ || link_->udp_timer_running();
    if (tick != tick_->isActive()) tick ? tick_->start() : tick_->stop();
    const bool retry = link_->PortOpenRetryWanted();
    if (retry != retry_->isActive()) retry ? retry_->start() : retry_->stop();
  }

  LinkSnapshot Take() const {
    LinkSnapshot s;
    s.com_state = link_->com_state();
    s.com_port = link_->com_port();
    s.interfaces = link_->eth_list();
    s.selected = link_->selected_entry();
    s.link_mode = link_->link_mode();
    s.hardware_type = link_->hardware_type();
    s.baud = link_->baud();
    s.eth_selected = link_->eth_device().has_value();
    s.serial_link_open = link_->IsSerialLinkOpen();
    s.port_problem = link_->port_problem();
    s.port_lent = link_->port_lent();
    s.port_opens = link_->port_opens();
    return s;
  }

  void SendState() {
    if (*stopping_ || !link_) return;
    last_ = Take();
    call_.Tell([owner = &owner_, s = last_] { owner->Deliver(s, false, {}, {}); });
  }

  void Send(bool job_done, const std::function<void()>& done) {
    LinkSnapshot s = link_ ? Take() : last_;
    last_ = s;
    QByteArray out = output_;
    output_.clear();
    owner_.output_in_flight_ += out.size();
    call_.Tell(
        [owner = &owner_, s, job_done, done, out] { owner->Deliver(s, job_done, done, out); });
  }

  LinkWorker& owner_;
  std::shared_ptr<std::atomic<bool>> stopping_;
  WindowCall call_;
  LinkAdapters adapters_;
  std::unique_ptr<BridgedUi> ui_;
  std::unique_ptr<BridgedSettings> settings_;
  std::unique_ptr<Link> link_;
  static constexpr int kTickMs = 100;
  static constexpr int kRetryMs = 1000;
  QTimer* tick_ = nullptr;
  QTimer* retry_ = nullptr;
  bool polled_ = false;           // an adapter cannot tell: looked at every tick
  bool wake_posted_ = false;      // a look is queued
  bool devices_changed_ = false;  // a watched port's folder changed since the last look
  QByteArray output_;
  LinkSnapshot last_;
};

LinkWorker::LinkWorker(LinkUi& ui, LinkSettingsStore& settings, LinkOptions options,
                       LinkAdapterFactory factory, QObject* parent)
    : QObject(parent),
      ui_(ui),
      settings_(settings),
      options_(options),
      factory_(std::move(factory)),
      stopping_(std::make_shared<std::atomic<bool>>(false)),
      activity_(std::make_shared<LinkActivity>()) {
  qRegisterMetaType<LinkSnapshot>();
  qRegisterMetaType<TEthDevice>();
}

LinkWorker::~LinkWorker() {
  Stop();
}

void LinkWorker::Start(bool init_link) {
  if (thread_) return;
  *stopping_ = false;
  thread_ = new QThread;
  thread_->setObjectName("link");
  core_ = new LinkWorkerCore(*this, stopping_);
  core_->moveToThread(thread_);
  thread_->start();
  QMetaObject::invokeMethod(
      core_, [core = core_] { core->Setup(); }, Qt::QueuedConnection);
  if (init_link) Post([](Link& link) { link.InitLink(); }, {}, JobKind::kLinkOwn);
}

void LinkWorker::Stop() {
  if (!thread_) return;
  *stopping_ = true;
  QMetaObject::invokeMethod(
      core_, [core = core_] { core->Shutdown(); }, Qt::QueuedConnection);
  thread_->wait();
  delete core_;
  core_ = nullptr;
  delete thread_;
  thread_ = nullptr;
  const bool was_busy = !pending_.empty();
  pending_.clear();
  aborting_ = false;
  snapshot_.busy = false;
  if (was_busy) emit busyChanged(false);
}

void LinkWorker::Abort() {
  if (!thread_ || pending_.empty() || *stopping_) return;
  aborting_ = true;
  *stopping_ = true;
}

void LinkWorker::Post(std::function<void(Link&)> job, std::function<void()> done, JobKind kind) {
  if (!thread_ || *stopping_) return;
  pending_.push_back(kind);
  if (pending_.size() == 1) {
    snapshot_.busy = true;
    emit busyChanged(true);
  }
  QMetaObject::invokeMethod(
      core_,
      [core = core_, job = std::move(job), done = std::move(done)] { core->RunJob(job, done); },
      Qt::QueuedConnection);
}

void LinkWorker::Deliver(const LinkSnapshot& snapshot, bool job_done,
                         const std::function<void()>& done, const QByteArray& output) {
  if (job_done && !pending_.empty()) pending_.pop_front();
  if (pending_.empty() && aborting_) {  // the stopped jobs are through: jobs are taken again
    aborting_ = false;
    *stopping_ = false;
  }
  snapshot_ = snapshot;
  snapshot_.busy = !pending_.empty();
  emit stateChanged(snapshot_);
  if (done) done();
  if (!output.isEmpty()) emit moduleOutput(output);
  // The link keeps the module's output (and, at the limit, the port) until the window took
  // what it was sent.
  if ((output_in_flight_ -= output.size()) == 0 && wake_on_delivery_.exchange(false) && core_)
    QMetaObject::invokeMethod(
        core_, [core = core_] { core->Wake(); }, Qt::QueuedConnection);
  // After the result: a job it posted keeps the worker busy without a flicker.
  if (job_done && pending_.empty()) emit busyChanged(false);
}

std::string LinkWorker::DescribeState() const {
  std::string kinds;
  for (JobKind k : pending_) kinds += k == JobKind::kUsers ? " user's" : " link's own";
  return FormatText(
      "%zu jobs wait or run (oldest first:%s); the link's thread: %s; module output with the "
      "window: %lld bytes%s",
      pending_.size(), kinds.c_str(), activity_->Describe().c_str(),
      static_cast<long long>(output_in_flight_.load()),
      wake_on_delivery_ ? ", the link waits for the window to take it" : "");
}

bool LinkWorker::WaitIdle(int timeout_ms) {
  QElapsedTimer t;
  t.start();
  while (!pending_.empty()) {
    if (t.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

void LinkWorker::SetLanguage(Language lang) {
  Post([lang](Link& link) { link.SetLanguage(lang); }, {}, JobKind::kLinkOwn);
}

void LinkWorker::ChooseInterface(size_t index) {
  Post([index](Link& link) { link.ChooseInterface(index); }, {}, JobKind::kLinkOwn);
}

void LinkWorker::ChooseTypedPort(const std::string& path) {
  Post(
      [path](Link& link) {
        link.RefreshPorts();
        link.SetComm(path);
      },
      {}, JobKind::kLinkOwn);
}

void LinkWorker::ToggleCOM() {
  Post([](Link& link) { link.ToggleCOM(); }, {}, JobKind::kLinkOwn);
}

void LinkWorker::RefreshPorts() {
  Post([](Link& link) { link.RefreshPorts(); }, {}, JobKind::kLinkOwn);
}

void LinkWorker::RefreshPortList() {
  if (!thread_ || *stopping_) return;
  QMetaObject::invokeMethod(
      core_, [core = core_] { core->RefreshList(); }, Qt::QueuedConnection);
}

}  // namespace tarn::link
