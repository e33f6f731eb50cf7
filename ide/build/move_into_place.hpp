// Puts a file that the build made in its private folder at its name in the project folder.
#pragma once

#include <QString>

#include <optional>

namespace tarn::build {

// Renames from (in the build's private folder) to `to`, in the same file system. Whatever is at
// `to` is replaced as a name, never written: a symbolic link or a hard link there is replaced,
// and the file it leads to stays as it was. The system's reason when the rename fails.
std::optional<QString> MoveIntoPlace(const QString& from, const QString& to);

}  // namespace tarn::build
