// Message texts with "%s" places, filled in one pass so that a name holding "%s" or "%1" is
// shown as it is.
#pragma once

#include <QString>
#include <QStringList>

// `text` with each "%s" replaced by the next of `args` in turn.
QString FormatText(const QString& text, const QStringList& args);
