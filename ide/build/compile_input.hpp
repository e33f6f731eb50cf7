// The compile input "<project>.inc": header lines that describe the target, then each library
// and each TarnC and TarnBasic source with the lines that switch the preprocessor and the
// compiler to its language and a line marker naming it. The preprocessor turns it into the
// single source the compiler reads.
#pragma once

#include "gpp_sources.hpp"
#include "include_markers.hpp"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::build {

inline constexpr int kOptDebug = 1;    // options bit 0
inline constexpr int kOptMapFile = 4;  // options bit 2

struct CompileInputSpec {
  int chip = 0;            // 1 to 4
  int options = 0;         // the project's options word
  int language = 0;        // 1 German, 2 English messages; else no language line
  QString program_folder;  // holds "Libraries"
  QStringList libraries;   // the checked libraries in list order: a bare name or a path
  QStringList sources;     // the project's files in project order, full paths
  // Prepares each library and source for the preprocessor; none: their lines go in as read.
  GppSources* gpp_sources = nullptr;
};

struct InterpreterSize {
  qint64 ip_len = 0;          // code bytes the interpreter takes
  std::optional<quint16> id;  // the ORSKA image's id
};

// The lines the preprocessor and the compiler need before a source of the given lower-case
// extension (".tc" or ".tbas"); none for another extension.
QStringList LanguageLines(const QString& extension);

// A library entry as a path: a bare name lies in the "Libraries" folder of program_folder.
QString LibraryPath(const QString& entry, const QString& program_folder);

struct CompileInput {
  QByteArray bytes;           // the file's content, lines ending in CR LF
  QString refused;            // a path the input cannot name (it holds a double quote, CR or LF)
  QList<SourceMarker> marks;  // where each library and source begins in the input
};

// Builds the compile input. now is the local time of the build's start. Missing files and files
// of another kind are left out. When a path cannot be written into a marker line, refused names
// it and bytes is empty.
CompileInput BuildCompileInput(const CompileInputSpec& spec, const InterpreterSize& interpreter,
                               const QDateTime& now);

}  // namespace tarn::build
