#pragma once
// The update control file on the update server and the rules for what it may name.
//
// The file is UTF-8 text, one "key=value" per line; blank lines and lines starting with "#" are
// skipped, a CR before the line end is dropped:
//
//   format=1
//   version=2.32.0
//   file=tarnissetupide.exe;4718592;<SHA-256 of the file, 64 hex digits>
//
// "version" (dotted numbers) is the version on offer; every "file" line names one file to fetch
// from the control file's folder on the server, with its exact size in bytes and its SHA-256.
// A detached Ed25519 signature of the whole file lies beside it, at the control address
// followed by ".sig" (the 64 raw signature bytes).

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tarn::update {

struct UpdateFile {
  QString name;  // plain file name (IsPlainFileName)
  qint64 size = 0;
  QByteArray sha256;  // 32 raw bytes
};

struct UpdateControl {
  QString version;
  QList<UpdateFile> files;
};

// Largest control file and signature the check reads.
inline constexpr qint64 kMaxControlSize = 64 * 1024;
inline constexpr qint64 kMaxSignatureSize = 1024;

// Reads a control file; nothing (and a short English reason in `error`) when it is malformed:
// an unknown format, no or a bad version, no file, a bad file line, a file name that is not
// plain, a file named twice.
std::optional<UpdateControl> ParseUpdateControl(const QByteArray& text, QString* error = nullptr);

// A name that can only mean a file directly inside the download folder: letters, digits, ".",
// "_" and "-", not made of dots alone, at most 128 characters.
bool IsPlainFileName(const QString& name);

// Compares dotted version numbers ("2.31" < "2.31.1" < "2.32"); missing parts count as 0.
// A text that is no version compares below every version.
int CompareVersions(const QString& a, const QString& b);
bool IsVersionText(const QString& text);

}  // namespace tarn::update
