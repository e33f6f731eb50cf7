#include "output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Opens a temporary file in path's folder; returns its descriptor or -1. Its name is short and
// does not grow with the target's, so any name the folder allows for the target can be written.
int open_temporary(const std::string& path, std::string& tmp) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = folder + ".tarncomp" + std::to_string(getpid()) + "_" + std::to_string(attempt) + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool write_all(int fd, const char* p, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

output_file_result write_output_file(const std::string& path, const void* data, size_t len) {
  std::string tmp;
  int fd = open_temporary(path, tmp);
  if (fd < 0) return OUTPUT_CANNOT_CREATE;
  bool written = write_all(fd, static_cast<const char*>(data), len);
  if (close(fd) != 0) written = false;
  if (!written) {
    unlink(tmp.c_str());
    return OUTPUT_SHORT_WRITE;
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return OUTPUT_CANNOT_CREATE;
  }
  return OUTPUT_WRITTEN;
}

bool remove_output_file(const std::string& path) {
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}
