// Any prefix of a valid file either loads or raises TrsException; the reader never crashes.

#include "storage_test_util.hpp"

#include <gtest/gtest.h>

namespace {

TEST(StorageLoadPrefixes, EveryPrefixOfTheGoldenFiles) {
  for (const char* name : {"settings.cfg", "project_hex.tprj", "project_files.tprj", "empty.xml"}) {
    const QByteArray file = ReadGolden(name);
    ASSERT_FALSE(file.isEmpty()) << name;
    int loaded = 0;
    for (qsizetype n = 0; n <= file.size(); ++n) {
      MemoryStore m(MemoryStore::Settings);
      try {
        m.Load(file.left(n));
        ++loaded;
      } catch (const TrsException&) {}
      EXPECT_EQ(m.storage.RootSection(), QString());
    }
    EXPECT_GT(loaded, 0) << name;
  }
}

}  // namespace
