/*
 * Turns facts the caller has already gathered into display lines, partly in the language LangPick
 * selects; nothing is queried here.
 */
#include "version_lines.hpp"

#include "lang_table.hpp"

QStringList VersionLines(const VersionFacts& f) {
  QStringList lines;
  lines << QStringLiteral("Tarnis IDE Version:%1").arg(f.ide_version)
        << QStringLiteral("Tarn-C Compiler Version:%1").arg(f.compiler_version);
  // With a module the list has nine lines, without one six, so the position of the later lines is
  // not fixed.
  if (f.module) {
    const ModuleVersionTexts& m = *f.module;
    lines << QStringLiteral("Bootloader Version:%1   Interpreter Version:%2")
                 .arg(m.bootloader, m.interpreter)
          << QStringLiteral("Hardware:%1   Hardware Rev:%2").arg(m.hardware, m.hardware_rev)
          << LangPick("Verbindungsart:%1", "Connection Type:%1").arg(m.connection);
  }
  // Each chained arg() fills the lowest-numbered marker left, so the values must follow the order
  // of the numbers.
  lines << LangPick("Gesamtspeicher: %1  Freier Speicher: %2", "Total Mem: %1  Free mem: %2")
               .arg(f.memory.total)
               .arg(f.memory.available)
        << QStringLiteral("%1 %2").arg(f.os_name, f.os_detail)
        << QStringLiteral("Build: %1 - Arch: %2").arg(f.kernel_version, f.architecture)
        << LangPick("Bildschirmauflösung: %1x%2  Bits pro Pixel: %3",
                    "Screen Resolution: %1x%2  BitsperPixel: %3")
               .arg(f.screen_width)
               .arg(f.screen_height)
               .arg(f.screen_depth);
  return lines;
}
