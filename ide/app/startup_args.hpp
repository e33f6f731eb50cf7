#pragma once
// The files named on tarnide's command line that start-up opens.

#include <QStringList>

// Arguments (the program name excluded) whose extension, lower-cased, is ".tprj", ".tc" or
// ".tbas", in their order; every other argument is ignored.
QStringList StartupFiles(const QStringList& arguments);
// True when the path is opened as a project: its extension is exactly ".tprj".
bool IsProjectPath(const QString& path);
