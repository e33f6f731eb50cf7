// libFuzzer target over the reader of the key-store files: any input either loads or raises
// TrsException; whatever loaded saves to a text that loads again.

#include "storage_test_util.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (MemoryStore::Kind kind : {MemoryStore::Settings, MemoryStore::Project}) {
    MemoryStore m(kind, TrsFormatSettings::German());
    try {
      m.Load(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const TrsException&) {
      // Parsed up to the fault; what was read is still a tree that must save.
    }
    const QByteArray saved = m.Save();
    MemoryStore again(kind, TrsFormatSettings::German());
    try {
      again.Load(saved);
    } catch (const TrsException& e) {
      std::fprintf(stderr, "saved text does not load again: %s\n", e.what());
      std::abort();
    }
  }
  return 0;
}
