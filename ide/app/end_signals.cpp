#include "end_signals.hpp"

#include "main_form.hpp"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0]: written by the handler, [1]: read by the window thread.
int g_signal_pipe[2] = {-1, -1};

// The loop level of the main event loop while it runs; 0 before and after.
int g_main_loop_level = 0;

extern "C" void onEndSignal(int signal_number) {
  const int saved = errno;
  const char byte = char(signal_number);
  // A full pipe already holds a request to end: losing this one changes nothing.
  [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe[0], &byte, 1);
  errno = saved;
}

}  // namespace

void EndSessionOnSignals(TMainForm& form) {
  if (g_signal_pipe[0] < 0 &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signal_pipe) != 0)
    return;  // without the pipe the signals keep their default action: the program ends
  auto* notifier = new QSocketNotifier(g_signal_pipe[1], QSocketNotifier::Read, &form);
  QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
    char bytes[16];
    while (::read(g_signal_pipe[1], bytes, sizeof bytes) > 0) {}
    form.EndSession();
  });
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal_number : {SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

int RunMainLoop() {
  g_main_loop_level = QThread::currentThread()->loopLevel() + 1;
  const int code = QApplication::exec();
  g_main_loop_level = 0;
  return code;
}

void LeaveProgram(int code) {
  if (g_main_loop_level != 0 && QThread::currentThread()->loopLevel() == g_main_loop_level) {
    QCoreApplication::exit(code);
    return;
  }
  std::fflush(nullptr);
  ::_exit(code);
}
