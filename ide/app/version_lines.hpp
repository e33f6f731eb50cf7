#pragma once
// The lines of the version dialog, in the order the dialog lists them.

#include "system_info.hpp"

#include <QString>
#include <QStringList>

#include <optional>

struct ModuleVersionTexts {
  QString bootloader, interpreter, hardware, hardware_rev, connection;
};

struct VersionFacts {
  QString ide_version;
  QString compiler_version;
  std::optional<ModuleVersionTexts> module;  // only while a module answers on the link
  MemoryInfo memory;
  QString os_name;         // product name of the system
  QString os_detail;       // its kernel
  QString kernel_version;  // build
  QString architecture;
  int screen_width = 0, screen_height = 0, screen_depth = 0;
};

QStringList VersionLines(const VersionFacts& facts);
