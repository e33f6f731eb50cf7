/*
 * Wraps the key store so that a TrsException while opening, saving or reading a value becomes a
 * message, a false or the caller's default. storage_ works on data_, which names the file. load()
 * or peek() fills the store, the read methods look values up in it, and save() has it written out;
 * the write methods let exceptions pass.
 */
#include "ide_settings.hpp"

#include "checked_file_writer.hpp"
#include "lang_table.hpp"
#include "regular_file_reader.hpp"
#include "trs_exception.hpp"

#include <QBuffer>
#include <QFile>

IdeSettings::IdeSettings() {
  TrsXMLData::ConfigureSettingsFile(data_);
  storage_.Options = 0;  // written when the main window closes, not by the destructor
  storage_.SetStorageData(&data_);
}

// data_ is declared after storage_ and so is destroyed first; detaching it here keeps storage_
// from holding a pointer to a dead object.
IdeSettings::~IdeSettings() {
  storage_.SetStorageData(nullptr);
}

QString IdeSettings::load() {
  try {
    storage_.Open();
    return QString();
  } catch (const TrsException& e) {
    storage_.ClearAll();
    const QString file = fileName();
    const QString bad = file + QStringLiteral(".bad");
    // Only a regular file is kept: a named pipe in its place would block the start.
    const tarn::storage::RegularFileRead damaged = tarn::storage::readRegularFile(file);
    // Nothing is written to the .bad file unless the damaged one was read.
    const bool kept = damaged.ok && tarn::storage::writeFileWhole(bad, damaged.bytes).ok;
    // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder.
    QString text =
        LangPick("Die Einstellungsdatei %1 ist beschädigt und wurde nicht geladen (%2). ",
                 "The settings file %1 is damaged and was not loaded (%2). ")
            .arg(file, e.Message());
    text +=
        kept ? LangPick("Sie wurde als %1 aufbewahrt; es gelten die Voreinstellungen.",
                        "It was kept as %1; the defaults apply.")
                   .arg(bad)
             : LangPick("Sie konnte nicht als %1 aufbewahrt werden.", "It could not be kept as %1.")
                   .arg(bad);
    return text;
  }
}

bool IdeSettings::peek() {
  try {
    storage_.Open();
    return true;
  } catch (const TrsException&) {
    storage_.ClearAll();
    return false;
  }
}

bool IdeSettings::save(QString* error) {
  try {
    storage_.Save();
    return true;
  } catch (const TrsException& e) {
    if (error) *error = e.Message();
    return false;
  }
}

int IdeSettings::readInteger(const QString& key, int def) {
  try {
    return storage_.ReadInteger(key, def);
  } catch (const TrsException&) {
    return def;
  }
}

bool IdeSettings::readBoolean(const QString& key, bool def) {
  try {
    return storage_.ReadBoolean(key, def);
  } catch (const TrsException&) {
    return def;
  }
}

QString IdeSettings::readString(const QString& key, const QString& def) {
  try {
    return storage_.ReadString(key, def);
  } catch (const TrsException&) {
    return def;
  }
}

QByteArray IdeSettings::readBinary(const QString& key) {
  try {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // A result of zero or less gives an empty array, so callers cannot tell a missing entry from
    // an empty one.
    if (storage_.ReadStream(key, buffer) <= 0) return {};
    return buffer.data();
  } catch (const TrsException&) {
    return {};
  }
}

void IdeSettings::writeInteger(const QString& key, int value) {
  storage_.WriteInteger(key, value);
}

void IdeSettings::writeBinary(const QString& key, const QByteArray& bytes) {
  QBuffer buffer;
  // The bytes must be set before opening: QBuffer ignores setData() while it is open.
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  storage_.WriteStream(key, buffer);
}
