#pragma once
// A small file system of its own (tmpfs with a size), for saves on a nearly full disk. Mounting
// needs root: mounted() is false elsewhere and the tests skip with a message.

#include "tmpfs_mount.hpp"

#include <QFile>
#include <QString>

namespace tarn::testing {

class SmallTmpfs {
 public:
  explicit SmallTmpfs(int kilobytes) : mount_(kilobytes) {}

  bool mounted() const { return mount_.mounted(); }
  QString path() const { return QFile::decodeName(mount_.path().c_str()); }

 private:
  TmpfsMount mount_;
};

}  // namespace tarn::testing
