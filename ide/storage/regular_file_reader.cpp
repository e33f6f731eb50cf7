/*
 * Gives Qt callers the std::string-based file reader: paths are encoded for the file system, and
 * fromRead() turns the returned status into flags plus either the bytes or a refusal text.
 */
#include "regular_file_reader.hpp"

#include "active_language.hpp"

#include <QDir>
#include <QFile>

namespace tarn::storage {

namespace {

RegularFileRead fromRead(const QString& path, regular_file_read&& read) {
  RegularFileRead result;
  result.ok = read.status == regular_file_read::OK;
  // A missing file is still not ok, so it gets a reason too; a caller that accepts absence must
  // test this flag.
  result.missing = read.status == regular_file_read::MISSING;
  if (result.ok) {
    result.bytes = QByteArray(read.bytes.data(), qsizetype(read.bytes.size()));
  } else {
    const bool german = LangDispatcher::instance().activeLanguage() == kLangGerman;
    result.reason = QString::fromStdString(read_refusal_text(
        QDir::toNativeSeparators(path).toLocal8Bit().toStdString(), read, german));
  }
  return result;
}

}  // namespace

RegularFileRead readRegularFile(const QString& path, quint64 max_bytes) {
  return fromRead(path, read_regular_file(QFile::encodeName(path).toStdString(), max_bytes));
}

RegularFileRead checkRegularFile(const QString& path, quint64 max_bytes) {
  return fromRead(path, check_regular_file(QFile::encodeName(path).toStdString(), max_bytes));
}

}  // namespace tarn::storage
