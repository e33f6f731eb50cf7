#pragma once
// The program's own folders: everything the environment ships lives beside tarnide.

#include <QString>

// Folder of the running program, with a trailing separator.
QString ProgramFolder();
// The compiler the environment runs: <program folder>bin/tarncomp.
QString CompilerProgram(const QString& program_folder);
// The user's own runtime folder (of the single-instance lock): $XDG_RUNTIME_DIR, else a private
// per-user folder.
QString RuntimeFolder();
