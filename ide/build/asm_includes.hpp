// The ".include" lines of the project's assembler files, checked before the assembler runs: it
// would wait for ever on a named pipe and read a device such as /dev/zero without end.
#pragma once

#include <QString>
#include <QStringList>

namespace tarn::build {

// A message line "file(line) text" for every ".include" of the ".asm" files among sources (and
// of the regular files they include, in turn) that names a folder, pipe, device or socket, a
// link to one, or a file over the bound of a read. A name that is not there is left to the
// assembler, which reports it. Relative names are looked up in the project folder, where the
// assembler runs, and then beside the including file.
QStringList RefusedAsmIncludes(const QStringList& sources, const QString& project_folder,
                               bool german);

}  // namespace tarn::build
