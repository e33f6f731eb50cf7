#pragma once
// A small file system of its own (tmpfs with a size), for saves on a nearly full disk. Mounting
// needs root: mounted() is false elsewhere and the tests skip with a message.

#include <QByteArray>
#include <QFile>
#include <QDir>
#include <QString>

#include <cstdlib>

#include <sys/mount.h>
#include <unistd.h>

namespace tarn::testing {

class SmallTmpfs {
 public:
  explicit SmallTmpfs(int kilobytes) {
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tarn-small-disk-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    mounted_ = ::geteuid() == 0 &&
               ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    if (!folder_.isEmpty()) ::rmdir(folder_.constData());
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  QString path() const { return QFile::decodeName(folder_); }

 private:
  QByteArray folder_;
  bool mounted_ = false;
};

}  // namespace tarn::testing
