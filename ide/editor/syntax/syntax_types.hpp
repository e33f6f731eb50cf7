#pragma once
// Names and numbers shared by the tokenizer, the range finder and the editor's lexers.

#include <QString>

namespace tarn::syntax {

enum class Language { TarnBasic, TarnC };

// Token types; the same numbers in both languages. Preprocessor lines have type 9 in both, and
// TarnC character literals type 8: the range rules rely on these numbers.
enum TokenType : int {
  kTokUnknown = 0,
  kTokComment = 1,
  kTokIdentifier = 2,
  kTokSymbol = 3,
  kTokString = 4,
  kTokInteger = 5,
  kTokFloat = 6,
  kTokHex = 7,
  kTokBin = 8,
  kTokChar = 9,
  kTokPreprocessor = 10,
};
inline constexpr int kTokenTypeCount = 11;
QString tokenTypeName(int type);  // "Unknown", "Comment", ... "Preprocessor"

// Formats, in this order in both lexers; also the style numbers of the editor's lexers.
enum Format : int {
  kFmtDefault = 0,
  kFmtSymbol = 1,
  kFmtNumber = 2,
  kFmtString = 3,
  kFmtIdentifier = 4,
  kFmtReservedWord = 5,
  kFmtComment = 6,
  kFmtPreprocessor = 7,
  kFmtLineSeparator = 8,
  kFmtSubBackground = 9,
  kFmtMarkedBlock = 10,
  kFmtLibrary = 11,
};
inline constexpr int kFormatCount = 12;
QString formatName(int format);  // "Default", "Symbol", ... "Library"

}  // namespace tarn::syntax
