#pragma once
// The hidden files a save writes beside its file, and the removal of those that an earlier save
// of the same file left when it was killed part-way.
//
// A save of "main.tc" writes ".main.tc.saving-XXXXXX" (six random letters or digits) and holds
// an exclusive lock on it while it is open; a save that writes into the old file keeps a copy of
// the old content in ".main.tc.before-save-XXXXXX" until it is done. The marks in the names keep
// these apart from any hidden file of the user's own. A save holds a lock on either file while it
// runs.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarn::storage {

// The mkostemp pattern of the new file's hidden copy, in `folder` for the file `file_name`.
QByteArray savingFilePattern(const QString& folder, const QString& file_name);
// The mkostemp pattern of the copy of the old content kept while writing into the old file.
QByteArray backupFilePattern(const QString& folder, const QString& file_name);

// Removes the ".saving-" files of `file_name` in `folder` that no running save holds: only
// regular files of this user with one name, matching the pattern exactly. Copies of old content
// are never removed here (after a killed save they may be the only whole copy).
void removeSaveLeftovers(const QString& folder, const QString& file_name);

// The ".before-save-" copies of `file_name` in `folder` that no running save holds (the same
// checks as above), newest first: each is the old content of a save into the file that was
// killed before it was done.
QStringList abandonedOldContentCopies(const QString& folder, const QString& file_name);

}  // namespace tarn::storage
