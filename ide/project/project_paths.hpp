#pragma once
// File paths of a project as the project file stores them: relative to the project folder with
// "/" between folders. Older files were written with "\", so reading takes both.

#include <QString>

namespace tarn::project {

// The folder of a file path with a trailing "/"; empty for an empty path.
QString FolderOf(const QString& path);
// The text stored for a file: its path relative to the project folder, "/" separated.
QString StoredFilePath(const QString& prj_folder, const QString& full_path);
// The full path of a stored text: "\" read as "/", an absolute text taken as it is, anything else
// joined behind the project folder; "." and ".." segments resolved.
QString FullFilePath(const QString& prj_folder, const QString& stored);
// The file name without its folder (either separator).
QString FileNameOf(const QString& path);

}  // namespace tarn::project
