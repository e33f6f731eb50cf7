#pragma once
// The 8-bit code page of the key-store files: Windows-1252, taken from the system's iconv.
// The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// characters of the same code, so every byte reads as a character and writes back unchanged.

#include <QByteArray>
#include <QString>

#include <optional>

namespace trs {

QString DecodeCodePage(const QByteArray& bytes);
// The byte of one character, or nothing when the code page lacks it.
std::optional<unsigned char> EncodeCodePageChar(char16_t ch);

}  // namespace trs
