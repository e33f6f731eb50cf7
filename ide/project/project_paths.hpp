#pragma once
// File paths of a project as the project file stores them: relative to the project folder with
// "/" between folders. Only "/" separates folders here; a "\" is part of a name. Project files
// written on Windows have "\" between folders, so reading a stored entry takes those too.

#include <QString>

namespace tarn::project {

// The folder of a file path with a trailing "/"; empty for an empty path.
QString FolderOf(const QString& path);
// The text stored for a file: its path relative to the project folder, "/" separated.
QString StoredFilePath(const QString& prj_folder, const QString& full_path);
// The full path of a stored text: an absolute text taken as it is, anything else joined behind
// the project folder; "." and ".." segments resolved. A text without "/" whose file is not there
// by that exact name is one written on Windows: its "\" are read as "/".
QString FullFilePath(const QString& prj_folder, const QString& stored);
// The file name without its folder.
QString FileNameOf(const QString& path);

}  // namespace tarn::project
