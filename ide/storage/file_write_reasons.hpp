#pragma once
// Reasons of a refused or failed save that say more than the system's one word: which folder
// refused the new file and what it lacks, a disk too full for the second copy a save needs, a
// link that leads nowhere. In the active language.

#include <QString>

namespace tarn::storage {

// The folder lets the user create no file (its write permission is missing).
QString folderTakesNoNewFileReason(const QString& folder);
// The folder is sticky: only a file's owner (or the folder's) may replace the file.
QString stickyFolderReason(const QString& folder);
// The disk holding `folder` is full; tells how much is free there. second_copy: the save
// replaces a file, and has no room for the second copy it writes beside the old one.
QString diskFullReason(const QString& folder, bool second_copy = true);
// The symbolic link `link` names `target`, which does not exist.
QString danglingLinkReason(const QString& link, const QString& target);
// Written into the old file, the old content could not be put back: it is in `backup`.
QString backupKeptReason(const QString& backup);

}  // namespace tarn::storage
