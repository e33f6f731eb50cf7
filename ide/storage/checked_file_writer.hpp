#pragma once
// Writing a file whole or not at all. The bytes go to a temporary file in the target's folder;
// every write and the final sync are checked, and only a complete file replaces the target
// (a rename, so a reader sees the old file or the new one, never a part). On any failure the
// temporary file is removed, the target is left as it was, and errorString() holds the
// system's reason ("No space left on device", "File too large", ...).
//
// A file the user may not write is refused. A replaced file keeps its permission bits and its
// group; a new file gets the usual ones (0666 less the umask). Where a new file could not keep
// what the old one carries (another owner, a second hard link, an ACL or other extended
// attributes, a group the user cannot give), the bytes go into the old file itself, after a
// copy of its content has been made beside it: a failed write puts that content back.
//
// A symbolic link stays a link: its target is replaced. A link that leads nowhere (a loop, a
// target that does not exist) is refused. A hidden file left by an earlier save of the same file
// that was killed part-way is removed (see save_leftovers.hpp); a copy of old content that such a
// save left is not: the next open of the file offers it back (see cut_off_save.hpp).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <ctime>

#include <sys/stat.h>

namespace tarn::storage {

// The file written, as it was the moment it was complete: taken from the file itself, not by a
// new look at its name, so that a file another program puts there afterwards tells apart.
struct WrittenFile {
  std::int64_t modified_ns = 0;  // modification time, nanoseconds since the epoch
  std::int64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// Whether commit() waits until the file is on the disk. Scratch files that only the next tool
// of a build reads need not survive a power cut; everything the user keeps does. A scratch
// file's old version is removed just before the new one takes its name, so that the file system
// does not write the new one out at once as it does for a file renamed over another.
enum class FileSync { ToDisk, None };

// What a symbolic link at the path means. A file the user keeps is replaced where the link
// points. A build's scratch files and outputs are never written through a link that someone
// may have planted in a shared folder: the write fails (ELOOP) and the link stays as it was.
enum class FileLinks { WriteTarget, Refuse };

class CheckedFileWriter {
 public:
  explicit CheckedFileWriter(const QString& path, FileSync sync = FileSync::ToDisk,
                             FileLinks links = FileLinks::WriteTarget);
  ~CheckedFileWriter();  // cancels a file not committed
  CheckedFileWriter(const CheckedFileWriter&) = delete;
  CheckedFileWriter& operator=(const CheckedFileWriter&) = delete;

  // Creates the temporary file. False (with the reason) when the folder takes no new file.
  bool open();
  // Appends all of `bytes`; false after any failure (also an earlier one).
  bool write(QByteArrayView bytes);
  // Syncs, closes and puts the new file in place. False (temporary removed, target untouched)
  // when anything before or in it failed.
  bool commit();
  // Drops the temporary file; the target stays as it was.
  void cancel();

  bool isOpen() const { return fd_ >= 0; }
  // The file that commit() replaces: the given path, or a link's target.
  const QString& targetPath() const { return target_; }
  // The reason of the first failure (the system's, or one naming the folder or the link);
  // empty while none happened.
  const QString& errorString() const { return error_; }
  // The file as commit() left it; valid after a commit that succeeded.
  const WrittenFile& written() const { return written_; }

 private:
  bool fail(int error_number);
  bool failWith(const QString& reason);
  // A failure to create or write a file in the target's folder, told with the folder's name
  // where the folder or its disk is the cause.
  bool failInFolder(int error_number);
  // A failed write: a full disk is told with the folder and the room left there.
  bool failWriting(int error_number);
  bool openTemporary(const struct stat* old);
  bool openInPlace(const struct stat& old);
  bool commitTemporary();
  bool commitInPlace();
  bool noteWritten();
  // The set-user-ID and set-group-ID bits go with every write into a file (the system drops
  // them): they are set again once the bytes are written.
  void keepSpecialBits(const struct stat& old);
  bool setSpecialBits();
  void restoreOldContent();
  void closeAndRemove();
  QString folder() const;

  QString path_;
  QString target_;
  int link_error_ = 0;  // why a link could not be followed
  FileSync sync_;
  FileLinks links_;
  QByteArray temp_path_;
  int fd_ = -1;
  bool failed_ = false;
  QString error_;
  WrittenFile written_;
  std::int64_t bytes_written_ = 0;
  mode_t special_mode_ = 0;  // the old file's mode when it carries those bits
  // Writing into the old file: the copy of its old content, and what to put back.
  bool in_place_ = false;
  bool replacing_ = false;  // an old file is at the target: the save holds a second copy
  QByteArray backup_path_;
  int backup_fd_ = -1;
  std::int64_t old_size_ = 0;
  timespec old_times_[2]{};
};

struct FileWriteResult {
  bool ok = false;
  QString error;        // the reason when not ok
  WrittenFile written;  // the file written when ok
};

// The whole file in one go: open, write, commit.
FileWriteResult writeFileWhole(const QString& path, QByteArrayView bytes,
                               FileSync sync = FileSync::ToDisk,
                               FileLinks links = FileLinks::WriteTarget);

}  // namespace tarn::storage
