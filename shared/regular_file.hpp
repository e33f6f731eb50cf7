#pragma once
// Reading a file that must be a regular file, whole and with a bound on its size. Every file the
// programs read on a user's behalf (project, settings, sources, symbol file, search) comes
// through here: a named pipe would block the reader for ever, a device such as /dev/zero or a
// link to one would be read without end, a folder reads as nothing. Such a file is refused at
// once with a text that names it and says what it is; one larger than the bound is refused with
// its size before a byte of it is read.

#include <cstdint>
#include <string>

// The largest file read whole: far beyond any source, project or symbol file of a module (their
// programs hold at most a few hundred kilobytes of text), and small enough that the copies a
// reader keeps (bytes, decoded text, an editor's own) stay well below a gigabyte.
inline constexpr uint64_t MAX_READ_FILE_BYTES = 32ull * 1024 * 1024;

struct regular_file_read {
  enum status_kind {
    OK,           // bytes holds the whole file
    MISSING,      // there is no file of that name (or a link that leads nowhere)
    NOT_REGULAR,  // a folder, named pipe, device or socket, or a link to one
    TOO_LARGE,    // a regular file larger than the bound; size holds its size
    FAILED,       // it could not be opened or read; error holds the system's errno
  };
  status_kind status = FAILED;
  std::string bytes;
  uint64_t size = 0;
  uint64_t limit = 0;     // the bound the file was read with
  uint32_t mode = 0;      // NOT_REGULAR: the file type bits (S_IFMT) of what the name leads to
  bool via_link = false;  // the name is a symbolic link
  int error = 0;
};

// Reads path whole when it names a regular file (or a link to one) of at most max_bytes.
// Never blocks on a pipe or device: the type is checked before the open, the open does not wait,
// and the opened file is checked again.
regular_file_read read_regular_file(const std::string& path,
                                    uint64_t max_bytes = MAX_READ_FILE_BYTES);

// Checks path as read_regular_file does without reading it: OK for a regular file of at most
// max_bytes (bytes stays empty).
regular_file_read check_regular_file(const std::string& path,
                                     uint64_t max_bytes = MAX_READ_FILE_BYTES);

// What the file is, in words ("a named pipe (FIFO)", "a folder"; German when german is set).
std::string file_kind_text(uint32_t mode, bool german);

// Why the read failed, one sentence naming path, for a message line or box; empty for OK.
std::string read_refusal_text(const std::string& path, const regular_file_read& read, bool german);
