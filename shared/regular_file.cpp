/*
 * Judges a path by its metadata, then opens it and judges the descriptor again, so the bytes come
 * from the very object that passed the second check. One result record travels through these steps
 * and gathers the facts the text functions need later: type bits, size, bound and errno. Both
 * public entry points begin with the same path check, and only the reading one goes on to open the
 * file.
 */
#include "regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Starts from a fresh record, so a read that fails halfway hands no partial bytes to the caller.
regular_file_read refuse(regular_file_read::status_kind status, int error = 0) {
  regular_file_read r;
  r.status = status;
  r.error = error;
  return r;
}

// The type and size of what path leads to, judged before it is opened: opening a device can
// have effects of its own, and opening a pipe waits for a writer.
regular_file_read judge(const std::string& path, uint64_t max_bytes) {
  struct stat link_info {};
  // lstat describes the name itself and so reveals a link; stat would follow it silently.
  if (::lstat(path.c_str(), &link_info) != 0)
    return refuse(errno == ENOENT || errno == ENOTDIR ? regular_file_read::MISSING
                                                      : regular_file_read::FAILED,
                  errno);
  regular_file_read r;
  r.limit = max_bytes;
  r.via_link = S_ISLNK(link_info.st_mode);
  struct stat info = link_info;
  // A link whose target is gone gives ENOENT here and counts as missing. For anything but a link
  // the first answer already describes the target.
  if (r.via_link && ::stat(path.c_str(), &info) != 0) {
    r.status = errno == ENOENT ? regular_file_read::MISSING : regular_file_read::FAILED;
    r.error = errno;
    return r;
  }
  if (!S_ISREG(info.st_mode)) {
    r.status = regular_file_read::NOT_REGULAR;
    r.mode = uint32_t(info.st_mode & S_IFMT);
    return r;
  }
  r.size = uint64_t(info.st_size);
  // The bound itself still passes: with max_bytes 100, a size of 100 is OK and 101 is TOO_LARGE.
  r.status = r.size > max_bytes ? regular_file_read::TOO_LARGE : regular_file_read::OK;
  return r;
}

// Owns one descriptor and closes it on every return from the reader. Copying is deleted because
// two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

regular_file_read check_regular_file(const std::string& path, uint64_t max_bytes) {
  return judge(path, max_bytes);
}

regular_file_read read_regular_file(const std::string& path, uint64_t max_bytes) {
  regular_file_read r = judge(path, max_bytes);
  if (r.status != regular_file_read::OK) return r;
  // The name may have been replaced since: the open never waits, and what was opened is
  // judged again.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0)
    return refuse(errno == ENOENT ? regular_file_read::MISSING : regular_file_read::FAILED, errno);
  // fstat asks about the open descriptor, so replacing the name from here on no longer changes the
  // answer.
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return refuse(regular_file_read::FAILED, errno);
  if (!S_ISREG(info.st_mode)) {
    r.status = regular_file_read::NOT_REGULAR;
    r.mode = uint32_t(info.st_mode & S_IFMT);
    return r;
  }
  // The size of the opened file replaces the one found by path; limit and via_link stay from the
  // first check.
  r.size = uint64_t(info.st_size);
  if (r.size > max_bytes) {
    r.status = regular_file_read::TOO_LARGE;
    return r;
  }
  // A file that grows while it is read is read up to one byte beyond the bound, and refused
  // when it gets there.
  r.bytes.resize(size_t(r.size));
  size_t have = 0;
  for (;;) {
    // The buffer starts at the reported size, so it must grow once it is full: only a read with
    // room left can return 0 for the end. This also serves files that report size 0 but have
    // content, as under /proc.
    if (have == r.bytes.size()) {
      if (have > max_bytes) {
        r.bytes.clear();
        r.size = have;
        r.status = regular_file_read::TOO_LARGE;
        return r;
      }
      // With max_bytes 100 and 40 bytes read, the buffer grows to min(101, 40 + 65536) = 101. Byte
      // 101 is the one that reveals a file beyond the bound.
      r.bytes.resize(std::min<size_t>(size_t(max_bytes) + 1, have + 64 * 1024));
    }
    const ssize_t n = ::read(fd.get(), r.bytes.data() + have, r.bytes.size() - have);
    if (n < 0) {
      // A signal interrupted the call before any byte arrived; have is unchanged, so the same read
      // is repeated.
      if (errno == EINTR) continue;
      return refuse(regular_file_read::FAILED, errno);
    }
    if (n == 0) break;
    have += size_t(n);
  }
  // Cuts off the unfilled tail; a file that shrank in the meantime also ends up with its real
  // length.
  r.bytes.resize(have);
  r.size = have;
  r.status = regular_file_read::OK;
  return r;
}

std::string file_kind_text(uint32_t mode, bool german) {
  // The type is one value within the mask and not a set of flags, so it is compared whole.
  switch (mode & S_IFMT) {
    case S_IFDIR: return german ? "ein Ordner" : "a folder";
    case S_IFIFO: return german ? "eine benannte Pipe (FIFO)" : "a named pipe (FIFO)";
    case S_IFCHR: return german ? "ein zeichenorientiertes Gerät" : "a character device";
    case S_IFBLK: return german ? "ein blockorientiertes Gerät" : "a block device";
    case S_IFSOCK: return german ? "ein Socket" : "a socket";
    case S_IFREG: return german ? "eine Datei" : "a file";
    default: return german ? "keine gewöhnliche Datei" : "not a regular file";
  }
}

std::string read_refusal_text(const std::string& path, const regular_file_read& read, bool german) {
  const std::string quoted = "\"" + path + "\"";
  switch (read.status) {
    case regular_file_read::OK: return {};
    case regular_file_read::MISSING:
      return german ? "Die Datei " + quoted + " gibt es nicht."
                    : "The file " + quoted + " does not exist.";
    case regular_file_read::NOT_REGULAR: {
      const std::string kind = file_kind_text(read.mode, german);
      if (read.via_link)
        return german ? quoted + " ist eine symbolische Verknüpfung auf " + kind +
                            ", keine gewöhnliche Datei; sie wird nicht gelesen."
                      : quoted + " is a symbolic link to " + kind +
                            ", not a regular file; it is not read.";
      return german ? quoted + " ist " + kind + ", keine gewöhnliche Datei; sie wird nicht gelesen."
                    : quoted + " is " + kind + ", not a regular file; it is not read.";
    }
    case regular_file_read::TOO_LARGE:
      return german ? "Die Datei " + quoted + " ist " + std::to_string(read.size) +
                          " Bytes groß; Dateien über " + std::to_string(read.limit) +
                          " Bytes werden nicht gelesen."
                    : "The file " + quoted + " is " + std::to_string(read.size) +
                          " bytes large; files over " + std::to_string(read.limit) +
                          " bytes are not read.";
    case regular_file_read::FAILED:
      return german ? "Die Datei " + quoted +
                          " kann nicht gelesen werden: " + std::strerror(read.error)
                    : "The file " + quoted + " cannot be read: " + std::strerror(read.error);
  }
  // Reached only by a status outside the enumeration, since the switch returns for each named one.
  return {};
}
