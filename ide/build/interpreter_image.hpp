// The interpreter image of a module type: its file, its length and, for the ORSKA module, its
// id. The compile input tells the compiler how much room the interpreter takes.
#pragma once

#include <QString>
#include <QtGlobal>

namespace tarn::build {

// Model word of a chip number 1 to 4 ("KALDO", "VIRNA", "VIRNANET", "ORSKA"); empty otherwise.
QString ChipModelWord(int chip);
// File name of the chip's interpreter image in the "Interpreter" folder; empty for no chip.
QString InterpreterFileName(int chip);

// Length of the file in bytes, or a negative number when it cannot be opened.
qint64 GetFileLength(const QString& path);

// Length of the ORSKA image and its id (its first two bytes, low byte first), or a negative
// number when it cannot be opened or holds fewer than the two id bytes. id is set only on
// success.
qint64 ReadInterpreterId(const QString& path, quint16& id);

// Code bytes of an ORSKA image of the given length: two id bytes, then blocks of 532 bytes
// that each carry 512 bytes of code. 0 for an image without a whole block.
qint64 GetOrskaIPLen(qint64 file_length);

}  // namespace tarn::build
