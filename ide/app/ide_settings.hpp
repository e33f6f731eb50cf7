#pragma once
// The environment's settings file IDE.cfg (the main window's key store) and the safe reads
// start-up makes from it. A damaged file never stops start-up: a value of the wrong kind counts
// as missing, and a file that does not parse is first copied to IDE.cfg.bad, so the save at
// closing cannot destroy what the user had.

#include "trs_storage.hpp"
#include "trs_xml_data.hpp"

#include <QByteArray>
#include <QString>

class IdeSettings {
 public:
  IdeSettings();
  ~IdeSettings();
  IdeSettings(const IdeSettings&) = delete;
  IdeSettings& operator=(const IdeSettings&) = delete;

  // Reads the file. Returns an empty text, or, when it could not be read, what the user is told
  // (the file is then kept as IDE.cfg.bad and the settings start empty).
  QString load();
  // Reads the file and changes nothing on disk: false when it cannot be read (the settings are
  // then empty). For a look before the real load.
  bool peek();
  // Writes the file; false (with the reason in `error`) when it cannot be written.
  bool save(QString* error = nullptr);

  TrsStorage& storage() { return storage_; }
  QString fileName() const { return data_.FullFileName(); }

  int readInteger(const QString& key, int def);
  bool readBoolean(const QString& key, bool def);
  QString readString(const QString& key, const QString& def);
  QByteArray readBinary(const QString& key);

  void writeInteger(const QString& key, int value);
  void writeBinary(const QString& key, const QByteArray& bytes);

 private:
  TrsStorage storage_;
  TrsXMLData data_;
};
