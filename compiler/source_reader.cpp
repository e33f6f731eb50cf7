/*
 * Reads a whole file in 64 KiB chunks and filters it only after reading has succeeded, so the
 * caller's text is untouched on failure.
 */
#include "source_reader.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string text_mode_filter(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (char c : raw) {
    // The bytes a, CR, LF, b, 0x1A, c become a, LF, b.
    if (c == '\x1a') break;
    if (c != '\r') text += c;
  }
  return text;
}

bool read_source_text(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A directory can be opened read-only, so it is refused here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string raw;
  char chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    raw.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return false;
  text = text_mode_filter(raw);
  return true;
}
