#pragma once
// The name of a new, untitled editor window.

#include <QString>

#include <functional>

// The first of format(1), format(2), ... ("Unnamed%1"-style text with %d replaced by n) that
// `taken` refuses. The caller's test covers window captions and file names alike, so a window
// captioned "Unnamed1 *" still keeps Unnamed1 for itself.
QString NextUntitledName(const QString& format, const std::function<bool(const QString&)>& taken);
