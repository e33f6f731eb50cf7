#pragma once
// Whether a project name may be used in a file name. The build names its files after the project
// (name.inc, name.tmp, name.tcsym, ...) in the project folder, and deletes some of them again, so
// a name that holds a folder separator, a quote, a control character or that is "." or ".." would
// write and delete files outside that folder.

#include <QString>

namespace tarn::project {

// True for a name that is not empty, holds no "/", "\", quote or control character and is neither
// "." nor "..".
bool IsPlainProjectName(const QString& name);

}  // namespace tarn::project
