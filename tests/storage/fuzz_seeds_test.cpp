// The seeds of the reader's fuzz target: each reaches the shape it is there for (many keys and
// sections, nesting at and over the limit, long names and values), loads or is refused with
// the store's own error, and what loads saves to a text that loads and saves the same again.
// Each stays a few kilobytes, so that the fuzzer runs hundreds of inputs a second.

#include "storage_test_util.hpp"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QByteArray readSeed(const QString& name) {
  QFile f(QStringLiteral(TARN_STORAGE_FUZZ_SEEDS_DIR "/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct SeedCase {
  const char* file;
  const char* error;  // empty: loads
  int minKeys;
  int minSections;
};

TEST(StorageFuzzSeeds, EachSeedLoadsOrIsRefusedAndSavesStably) {
  const SeedCase cases[] = {
      {"many_keys.cfg", "", 100, 0},
      {"many_sections.cfg", "", 90, 24},
      {"deep_at_limit.cfg", "", 1, TrsXMLData::kMaxSectionDepth},
      {"deep_over_limit.cfg",
       "TrsXMLData parser error: Sections nested deeper than 256 levels in line 259.", 0, 0},
      {"long_names_values.cfg", "", 4, 1},
      {"project.tprj", "", 14, 2},
  };
  EXPECT_EQ(QDir(QStringLiteral(TARN_STORAGE_FUZZ_SEEDS_DIR)).entryList(QDir::Files).size(),
            qsizetype(std::size(cases)))
      << "every seed is listed here";
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray text = readSeed(QLatin1String(c.file));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(text.size(), 8192) << "the fuzzer's inputs are capped at 8 KB";
    for (MemoryStore::Kind kind : {MemoryStore::Settings, MemoryStore::Project}) {
      MemoryStore m(kind);
      QString error;
      try {
        m.Load(text);
      } catch (const TrsException& e) {
        error = e.Message();
      }
      EXPECT_EQ(error, QLatin1String(c.error));
      EXPECT_GE(int(m.storage.Keys().size()), c.minKeys);
      EXPECT_GE(int(m.storage.Sections().size()), c.minSections);
      const QByteArray saved = m.Save();
      MemoryStore again(kind);
      again.Load(saved);
      EXPECT_EQ(again.Save(), saved);
    }
  }
}

}  // namespace
