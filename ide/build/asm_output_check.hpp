// Whether the assembler's outputs are whole. The assembler ends with status 0 also when the disk
// took only part of what it wrote: a cut HEX file reads as fewer bytes of code, a cut map as
// missing routines, a cut listing as a short one. Each of its files has a known last line.
#pragma once

#include <QString>

#include <optional>

namespace tarn::build {

struct CutAsmOutput {
  QString path;
  QString reason;  // the disk is full, or the file ends before its last line
};

// The first of the assembler's files that exists but does not end as the assembler ends it
// (the HEX file with its end record, the map with an empty line, the listing with its summary)
// because the disk is full, or the listing when it is not whole for another reason (the HEX
// file and the map are read and their faults told then). A file that is not there is none.
std::optional<CutAsmOutput> FindCutAsmOutput(const QString& hex, const QString& map,
                                             const QString& listing, int language = 2);

}  // namespace tarn::build
