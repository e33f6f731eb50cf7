// The inputs the reader's fuzz target once failed on (tests/storage/fuzz-regressions/): each
// loads or is refused with the store's own error, and what loaded saves to a text that loads
// again and saves the same.

#include "storage_test_util.hpp"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(StorageFuzzRegressions, EachInputSavesToATextThatLoadsAgain) {
  const QDir folder(QStringLiteral(TARN_STORAGE_FUZZ_REGRESSIONS_DIR));
  const QStringList inputs = folder.entryList(QDir::Files);
  EXPECT_FALSE(inputs.isEmpty());
  for (const QString& name : inputs) {
    SCOPED_TRACE(name.toStdString());
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (MemoryStore::Kind kind : {MemoryStore::Settings, MemoryStore::Project}) {
      MemoryStore m(kind);
      try {
        m.Load(text);
      } catch (const TrsException&) {
        // Read up to the fault; what was read must still save.
      }
      const QByteArray saved = m.Save();
      MemoryStore again(kind);
      EXPECT_NO_THROW(again.Load(saved)) << "saved text: " << saved.toStdString();
      EXPECT_EQ(again.Save(), saved);
    }
  }
}

}  // namespace
