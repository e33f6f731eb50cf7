#include "sim_transports.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace tarn::sim {
namespace {

using Clock = std::chrono::steady_clock;

int BaudOf(speed_t s) {
  switch (s) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
        continue;
      }
      return;
    }
    done += static_cast<size_t>(n);
  }
}

std::mutex g_inject_mu;

}  // namespace

PtyModule::PtyModule(ModuleSim& module) : module_(module) {
  if (OpenPty()) thread_ = std::thread([this] { Run(); });
}

PtyModule::PtyModule(ModuleSim& module, std::string link_path)
    : module_(module), link_path_(std::move(link_path)) {
  if (!OpenPty()) return;
  path_ = link_path_;
  thread_ = std::thread([this] { Run(); });
}

bool PtyModule::OpenPty() {
  std::lock_guard lock(g_inject_mu);
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return false;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ::close(master);
    return false;
  }
  const std::string pty_path = ::ptsname(master);
  slave_ = ::open(pty_path.c_str(), O_RDWR | O_NOCTTY);
  termios t{};
  if (slave_ >= 0 && ::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B115200);
    ::cfsetospeed(&t, B115200);
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  if (::tcgetattr(master, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(master, TCSANOW, &t);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  master_ = master;
  if (link_path_.empty()) {
    path_ = pty_path;
  } else {
    ::unlink(link_path_.c_str());
    if (::symlink(pty_path.c_str(), link_path_.c_str()) != 0) return false;
  }
  return true;
}

void PtyModule::ClosePty() {
  std::lock_guard lock(g_inject_mu);
  if (!link_path_.empty()) ::unlink(link_path_.c_str());
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = -1;
  master_ = -1;
}

void PtyModule::Unplug() {
  request_ = 1;
}

void PtyModule::Replug() {
  request_ = 2;
}

PtyModule::~PtyModule() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ClosePty();
}

void PtyModule::Pace(size_t bytes) {
  const int baud = LineBaud();
  if (!paced_ || baud <= 0) return;
  std::this_thread::sleep_for(
      std::chrono::microseconds(static_cast<int64_t>(bytes) * 10 * 1000000 / baud));
}

int PtyModule::LineBaud() const {
  termios t{};
  if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return 0;
  return BaudOf(::cfgetospeed(&t));
}

bool PtyModule::HeldByLink() const {
  int exclusive = 0;
  return ::ioctl(slave_, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

void PtyModule::AwaitAnswerTaken() {
  // Closing the pseudo-terminal hangs up the link's end and drops what it has not read yet, so
  // the unit stays until the link is done with its answer: it has let go of the port (it does so
  // to wait for the unit to come back) or has read everything that was sent. The bytes written
  // reach the link's queue a little later, so an empty queue counts only once it held them.
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(10);
  bool delivered = false;
  while (HeldByLink() && Clock::now() < give_up) {
    int unread = 0;
    if (::ioctl(slave_, FIONREAD, &unread) != 0) break;
    if (unread > 0)
      delivered = true;
    else if (delivered)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PtyModule::Inject(const std::string& bytes) {
  std::lock_guard lock(g_inject_mu);
  if (master_ >= 0) WriteAll(master_, bytes);
}

void PtyModule::Run() {
  std::deque<std::pair<Clock::time_point, std::string>> due;
  char buf[4096];
  int seen_reenumerations = module_.reenumerations();
  std::optional<Clock::time_point> replug_at;
  while (!stop_) {
    if (int req = request_.exchange(0); req == 1 && master_ >= 0) {
      due.clear();
      ClosePty();
      replug_at.reset();
    } else if (req == 2 && master_ < 0) {
      OpenPty();
    }
    // A re-enumerating unit leaves once its answer is out and comes back 300 ms later.
    if (!link_path_.empty() && master_ >= 0 && due.empty() &&
        module_.reenumerations() != seen_reenumerations) {
      seen_reenumerations = module_.reenumerations();
      AwaitAnswerTaken();
      ClosePty();
      replug_at = Clock::now() + std::chrono::milliseconds(300);
    }
    if (master_ < 0) {
      if (replug_at && Clock::now() >= *replug_at) {
        replug_at.reset();
        OpenPty();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    int wait_ms = 5;
    if (!due.empty()) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(due.front().first - Clock::now())
              .count();
      wait_ms = static_cast<int>(std::max<long long>(0, std::min<long long>(left, 5)));
    }
    pollfd p{master_, POLLIN, 0};
    int r = ::poll(&p, 1, wait_ms);
    if (r > 0 && (p.revents & POLLIN)) {
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) {
        bytes_in_ += static_cast<uint64_t>(n);
        Pace(static_cast<size_t>(n));
        auto emissions = module_.OnSerialBytes(reinterpret_cast<const uint8_t*>(buf),
                                               static_cast<size_t>(n), LineBaud());
        Clock::time_point t = Clock::now();
        for (const Emission& e : emissions) {
          t += std::chrono::milliseconds(e.delay_ms);
          due.emplace_back(t, e.bytes);
        }
        std::stable_sort(due.begin(), due.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
      }
    }
    while (!due.empty() && due.front().first <= Clock::now()) {
      // Paced, the last byte reaches the far end only after the bytes' time on the line.
      Pace(due.front().second.size());
      Inject(due.front().second);
      bytes_out_ += due.front().second.size();
      due.pop_front();
    }
  }
}

namespace {

sockaddr_in Inet(const std::array<uint8_t, 4>& a, uint16_t port) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = htonl((uint32_t{a[0]} << 24) | (uint32_t{a[1]} << 16) |
                            (uint32_t{a[2]} << 8) | uint32_t{a[3]});
  s.sin_port = htons(port);
  return s;
}

// A UDP socket bound to `at`, sharing its port with the other units'; -1 on failure.
int BoundSocket(sockaddr_in at) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Receives one datagram with its source and the address it was sent to.
ssize_t ReceiveFrom(int fd, std::vector<uint8_t>& buf, sockaddr_in& from, in_addr& to) {
  iovec io{buf.data(), buf.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  msghdr m{};
  m.msg_name = &from;
  m.msg_namelen = sizeof from;
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  ssize_t n = ::recvmsg(fd, &m, 0);
  to.s_addr = htonl(INADDR_ANY);
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); n > 0 && c; c = CMSG_NXTHDR(&m, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
      to = reinterpret_cast<const in_pktinfo*>(CMSG_DATA(c))->ipi_addr;
  }
  return n;
}

}  // namespace

UdpModule::UdpModule(ModuleSim& module) : UdpModule(module, {127, 0, 0, 1}, 0) {}

UdpModule::UdpModule(ModuleSim& module, const std::array<uint8_t, 4>& address, uint16_t port)
    : module_(module), address_(address) {
  fd_ = BoundSocket(Inet(address, port));
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &len) != 0) return;
  port_ = ntohs(bound.sin_port);
  // Loopback broadcasts reach only a socket bound to any address (or the broadcast address);
  // this one also sees unicasts to loopback addresses no unit owns, which it drops.
  broadcast_fd_ = BoundSocket(Inet({0, 0, 0, 0}, port_));
  if (broadcast_fd_ < 0) return;
  int one = 1;
  ::setsockopt(broadcast_fd_, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
  // Another loopback address of this unit's own, for replies that come from elsewhere.
  std::array<uint8_t, 4> other = address;
  other[3] ^= 0x80;
  other_fd_ = BoundSocket(Inet(other, 0));
  thread_ = std::thread([this] { Run(); });
}

UdpModule::~UdpModule() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (int fd : {fd_, broadcast_fd_, other_fd_})
    if (fd >= 0) ::close(fd);
}

void UdpModule::Run() {
  struct Due {
    Clock::time_point at;
    std::vector<uint8_t> data;
    bool other;
    sockaddr_in to;
  };
  std::deque<Due> due;
  std::vector<uint8_t> buf(65536);
  while (!stop_) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {broadcast_fd_, POLLIN, 0}};
    int r = ::poll(p, 2, due.empty() ? 5 : 1);
    for (int k = 0; r > 0 && k < 2; ++k) {
      if (!(p[k].revents & POLLIN)) continue;
      sockaddr_in from{};
      in_addr to{};
      ssize_t n = ReceiveFrom(p[k].fd, buf, from, to);
      if (n <= 0) continue;
      // On the shared socket only broadcasts count: a unicast there was meant for no unit.
      if (k == 1 && (ntohl(to.s_addr) & 0xFF) != 0xFF) continue;
      ++datagrams_in_;
      std::vector<uint8_t> req(buf.begin(), buf.begin() + n);
      Clock::time_point t = Clock::now();
      for (const UdpReply& rep : module_.OnDatagram(req)) {
        t += std::chrono::milliseconds(rep.delay_ms);
        due.push_back({t, rep.data, rep.from_other_address, from});
      }
      std::stable_sort(due.begin(), due.end(),
                       [](const Due& a, const Due& b) { return a.at < b.at; });
    }
    while (!due.empty() && due.front().at <= Clock::now()) {
      const Due& d = due.front();
      int fd = d.other && other_fd_ >= 0 ? other_fd_ : fd_;
      ::sendto(fd, d.data.data(), d.data.size(), 0, reinterpret_cast<const sockaddr*>(&d.to),
               sizeof d.to);
      ++datagrams_out_;
      due.pop_front();
    }
  }
}

}  // namespace tarn::sim
