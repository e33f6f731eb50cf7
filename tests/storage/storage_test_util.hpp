#pragma once
// Helpers of the key-store tests: golden files and a storage with its XML back end in memory.

#include "trs_storage.hpp"
#include "trs_xml_data.hpp"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

inline QString GoldenPath(const char* name) {
  return QStringLiteral(TARN_STORAGE_GOLDEN_DIR "/") + QLatin1String(name);
}

inline QByteArray ReadGolden(const char* name) {
  QFile f(GoldenPath(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// A storage configured like one of the environment's two instances, whose load and save go
// through the back end's stream hooks instead of a file.
struct MemoryStore {
  enum Kind { Project, Settings };

  explicit MemoryStore(Kind kind = Project,
                       const TrsFormatSettings& fs = TrsFormatSettings::German()) {
    if (kind == Settings) {
      TrsXMLData::ConfigureSettingsFile(data);
      storage.Options = soSaveOnClose | soSaveEmptySection;
    } else {
      TrsXMLData::ConfigureProjectFile(data);
      storage.Options = 0;
    }
    storage.FormatSettings = fs;
    storage.SetStorageData(&data);
    data.OnLoadFromStream = [this](TrsStreamData&, QByteArray& out) {
      out = input;
      return true;
    };
    data.OnSaveToStream = [this](TrsStreamData&, const QByteArray& bytes) {
      output = bytes;
      return true;
    };
  }

  void Load(const QByteArray& bytes) {
    input = bytes;
    storage.Load();
  }
  void Merge(const QByteArray& bytes) {
    input = bytes;
    storage.Merge();
  }
  QByteArray Save() {
    storage.Save();
    return output;
  }

  TrsXMLData data;
  TrsStorage storage;
  QByteArray input;
  QByteArray output;
};

// "<?xml ...?>" and the root element around the given body lines (CR LF line ends).
inline QByteArray Document(const QByteArray& body) {
  return "<?xml version=\"1.0\" ?>\r\n<DOCUMENT>\r\n" + body + "</DOCUMENT>\r\n";
}

#include <ostream>

// Readable failure output for byte and text comparisons.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"';
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r')
      *os << "\\r";
    else if (c == '\n')
      *os << "\\n\"\n\"";
    else if (u < 0x20 || u >= 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      *os << "\\x" << hex[u >> 4] << hex[u & 15];
    } else
      *os << c;
  }
  *os << '"';
}

inline void PrintTo(const QString& text, std::ostream* os) {
  PrintTo(text.toUtf8(), os);
}
