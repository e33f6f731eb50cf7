#pragma once
// Empties the settings folder a window test runs with. The folder comes from XDG_CONFIG_HOME,
// which ctest sets for each test; a test started by hand without it stops here instead of
// emptying the folder it was started in.

#include <QDir>
#include <QtGlobal>

inline void ResetTestSettingsFolder() {
  const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (folder.isEmpty()) qFatal("XDG_CONFIG_HOME is not set: run this test through ctest");
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
}
