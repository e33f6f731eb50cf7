/*
 * Replaces or removes output files while keeping the compiler's input out of reach. The input is
 * remembered by device and inode in one file-wide record, which both writing and removing consult
 * first, so protect_input_file has to run before them to have any effect. Content then passes
 * through a temporary file that is renamed over the target.
 */
#include "output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct file_id {
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

file_id protected_input;

// stat follows symbolic links, so a link or another spelling of a path gives the same pair. When
// stat fails, known stays false.
file_id identify(const std::string& path) {
  file_id id;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  return id;
}

bool is_protected_input(const std::string& path) {
  if (!protected_input.known) return false;
  const file_id id = identify(path);
  return id.known && id.dev == protected_input.dev && id.ino == protected_input.ino;
}

// Opens a temporary file in path's folder; returns its descriptor or -1. Its name is short and
// does not grow with the target's, so any name the folder allows for the target can be written.
int open_temporary(const std::string& path, std::string& tmp) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = folder + ".tarncomp" + std::to_string(getpid()) + "_" + std::to_string(attempt) + ".tmp";
    // O_EXCL makes a taken name fail with EEXIST, the one error that moves on to the next number.
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// write may accept only part: if it takes 4 of 10 bytes, p advances by 4 and the loop retries with
// 6.
bool write_all(int fd, const char* p, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

output_file_result write_output_file(const std::string& path, const void* data, size_t len) {
  if (is_protected_input(path)) return OUTPUT_CANNOT_CREATE;
  std::string tmp;
  int fd = open_temporary(path, tmp);
  if (fd < 0) return OUTPUT_CANNOT_CREATE;
  bool written = write_all(fd, static_cast<const char*>(data), len);
  int reason = written ? 0 : errno;
  // close can report a delayed write error; after a failed write, the earlier reason is kept.
  if (close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (!written) {
    unlink(tmp.c_str());
    // The reason of the write that failed, for the message.
    errno = reason;
    return OUTPUT_SHORT_WRITE;
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return OUTPUT_CANNOT_CREATE;
  }
  return OUTPUT_WRITTEN;
}

bool remove_output_file(const std::string& path) {
  if (is_protected_input(path)) return false;
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

void protect_input_file(const std::string& path) {
  protected_input = identify(path);
}
