// Pieces of the assembler step: the joined assembler source, the assembler's Intel HEX and map
// files, the compiler's assembler call list, and the assembler's error lines put back in terms
// of the project's assembler files.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::build {

// Flash of the larger device: the image the HEX file is read into.
inline constexpr qint64 kAsmImageSize = 131072;
// Interpreter and byte code together must stay below this.
inline constexpr qint64 kAsmMaxCodeStart = 0x1FFFF;

// One assembler file of the joined source.
struct AsmFile {
  QString path;
  int lines = 0;
};

// The assembler's device name for a chip ("ATmega32", "ATmega128"); empty for no chip.
QString AsmDevice(int chip);

// The joined assembler source: ".device", ".org" with the word address of code_start,
// ".include" of the definitions file, then the lines of every existing ".asm" file of sources
// in order (lines end in CR LF). files receives each joined file with its line count.
QByteArray JoinAsmSources(int chip, qint64 code_start, const QString& def_name,
                          const QStringList& sources, QList<AsmFile>& files);

struct HexImage {
  qint64 end = 0;         // one past the highest byte stored; 0 when no data record was stored
  bool overflow = false;  // a data record did not fit the image or was cut short
};

// Reads an Intel HEX file into image (filled with zeros first; its size is the limit). Records
// of type 1 and above 2 are ignored; type 2 moves the following data by segment * 16.
HexImage ReadIntelHex(QIODevice& file, QByteArray& image);

struct AsmSymbol {
  QString name;
  quint32 value = 0;
};

// The labels of the assembler's map file ("name", blanks or tabs, "L", blanks or tabs, a hex
// value); other lines are skipped. None when the file cannot be read.
std::optional<QList<AsmSymbol>> ReadAsmMap(const QString& path);

struct CallListResult {
  bool readable = true;
  QStringList missing;  // routines of the call list that the map lacks
  QStringList outside;  // "name offset" for operands whose two bytes lie outside the image
  bool failed() const { return !readable || !missing.isEmpty() || !outside.isEmpty(); }
};

// Writes each routine's word address (low 16 bits of its map value, low byte first) into the
// image at every offset the call list gives for it. Names are compared without regard to case.
CallListResult ApplyAsmCallList(const QString& path, QByteArray& image,
                                const QList<AsmSymbol>& map);

// An assembler message at line `line` of the joined source, as the assembler file and its line;
// none before the first file's lines or beyond the last file's.
std::optional<std::pair<QString, int>> MapAsmLine(const QList<AsmFile>& files, int line);

}  // namespace tarn::build
