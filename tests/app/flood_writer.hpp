#pragma once
// A module that floods its line: numbered lines written as fast as the far end takes them, on a
// thread of their own, through a pseudo-terminal's master (or the simulator's output).
#include <poll.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

namespace linktest {

// "line <n> ..." lines from 0 up to at least `bytes` bytes, each ended by `line_end`; `last`
// gets the number of the last line.
inline QByteArray NumberedLines(qsizetype bytes, const char* line_end, int* last) {
  QByteArray text;
  text.reserve(bytes + 128);
  int n = 0;
  for (; text.size() < bytes; ++n)
    text +=
        "line " + QByteArray::number(n) + " of a program that prints as fast as it can" + line_end;
  *last = n - 1;
  return text;
}

// The number of a "line <n> ..." text, -1 for any other text.
inline int LineNumber(const QString& text) {
  if (!text.startsWith(QStringLiteral("line "))) return -1;
  bool ok = false;
  const int n = text.section(QLatin1Char(' '), 1, 1).toInt(&ok);
  return ok ? n : -1;
}

// Writes every byte to a non-blocking file descriptor, waiting while it is full.
inline void WriteAllTo(int fd, QByteArrayView bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0) {
      done += n;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 10);
    } else {
      return;
    }
  }
}

class FloodWriter {
 public:
  // Hands `text` to `write` in pieces of `piece` bytes until it is through or stopped.
  FloodWriter(std::function<void(QByteArrayView)> write, QByteArray text,
              qsizetype piece = 64 * 1024)
      : text_(std::move(text)), thread_([this, write = std::move(write), piece] {
          for (qsizetype at = 0; at < text_.size() && !stop_; at += piece) {
            write(QByteArrayView(text_).sliced(at, std::min(piece, text_.size() - at)));
            written_ = std::min(at + piece, text_.size());
          }
          done_ = true;
        }) {}
  // Stops after the piece being written; the window thread keeps serving its events meanwhile,
  // since the far end may wait for the window to take output before it reads more.
  ~FloodWriter() {
    stop_ = true;
    while (!done_) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread_.join();
  }
  FloodWriter(const FloodWriter&) = delete;
  FloodWriter& operator=(const FloodWriter&) = delete;

  bool done() const { return done_; }
  qsizetype written() const { return written_; }

 private:
  QByteArray text_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<qsizetype> written_{0};
  std::thread thread_;
};

}  // namespace linktest
