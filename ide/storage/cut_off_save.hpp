#pragma once
// A save into the old file (kept for another owner, hard links, ACLs or attributes) that was
// killed part-way leaves the file with part of the new text and the old content in a hidden
// copy beside it (see save_leftovers.hpp). The next open of the file finds such a copy and lets
// the user choose: the old content back, or the file as it is. Either way the copies go, so
// that they do not pile up.

#include "checked_file_writer.hpp"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::storage {

struct CutOffSave {
  QString file;        // the file the killed save wrote into (a link's target)
  QStringList copies;  // its copies of old content, newest first: the first is offered
};

// The cut-off save of `path`, if copies of its old content are left that no running save holds.
std::optional<CutOffSave> findCutOffSave(const QString& path);

// Writes the newest copy's content into the file (a checked save, which keeps the file's owner,
// links and rights) and then removes every copy. A failure leaves the copies where they are.
FileWriteResult putOldContentBack(const CutOffSave& save);

// Removes every copy; the file stays as it is.
void dropOldContentCopies(const CutOffSave& save);

}  // namespace tarn::storage
