#pragma once
// Writing a file whole or not at all. The bytes go to a temporary file in the target's folder;
// every write and the final sync are checked, and only a complete file replaces the target
// (a rename, so a reader sees the old file or the new one, never a part). On any failure the
// temporary file is removed, the target is left as it was, and errorString() holds the
// system's reason ("No space left on device", "File too large", ...).
//
// A replaced file keeps its permission bits (and its group where the user may set it); a new
// file gets the usual ones (0666 less the umask). A symbolic link stays a link: its target is
// replaced.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tarn::storage {

// Whether commit() waits until the file is on the disk. Scratch files that only the next tool
// of a build reads need not survive a power cut; everything the user keeps does. A scratch
// file's old version is removed just before the new one takes its name, so that the file system
// does not write the new one out at once as it does for a file renamed over another.
enum class FileSync { ToDisk, None };

class CheckedFileWriter {
 public:
  explicit CheckedFileWriter(const QString& path, FileSync sync = FileSync::ToDisk);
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
  // The system's reason of the first failure; empty while none happened.
  const QString& errorString() const { return error_; }

 private:
  bool fail(int error_number);
  void closeAndRemove();

  QString target_;
  FileSync sync_;
  QByteArray temp_path_;
  int fd_ = -1;
  bool failed_ = false;
  QString error_;
};

struct FileWriteResult {
  bool ok = false;
  QString error;  // the system's reason when not ok
};

// The whole file in one go: open, write, commit.
FileWriteResult writeFileWhole(const QString& path, QByteArrayView bytes,
                               FileSync sync = FileSync::ToDisk);

}  // namespace tarn::storage
