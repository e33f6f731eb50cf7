#pragma once
// A small file system of its own (tmpfs with a size) under the temporary folder, without Qt, for
// writes on a nearly full disk. Mounting needs root: mounted() is false elsewhere and the tests
// skip with a message.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

namespace tarn::testing {

class TmpfsMount {
 public:
  explicit TmpfsMount(int kilobytes) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarn-small-disk-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
    mounted_ =
        ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!folder_.empty()) ::rmdir(folder_.c_str());
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return folder_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace tarn::testing
