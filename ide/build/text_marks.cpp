/*
 * Writes and undoes the two-character marks, kMark plus a code, that stand in for characters
 * hidden from the preprocessor. Restoring drops the difference between an open quote and a plain
 * one, so HoldsOpenQuote and EndOfTextIndices need the bytes before RestoreMarks runs on them.
 */
#include "text_marks.hpp"

namespace tarn::build {

namespace {

// What the code after a mark stands for; 0 for a mark that the build did not write.
char16_t restored(char16_t code) {
  switch (MarkCode(code)) {
    case MarkCode::OpenString:
    case MarkCode::Quote: return u'"';
    case MarkCode::OpenChar:
    case MarkCode::Apostrophe: return u'\'';
    case MarkCode::Slash: return u'/';
    case MarkCode::MarkByte: return char16_t(kMark);
    // The 0x1A byte comes back as a blank, not as itself.
    case MarkCode::EndOfText: return u' ';
  }
  return 0;
}

// Puts the marks back in place: unit gives each element of text as a UTF-16 code unit.
template <typename Text, typename Unit>
void restore(Text& text, Unit unit) {
  // Each mark shrinks from two units to one, so out never passes in and writing in place
  // overwrites nothing unread.
  qsizetype out = 0;
  for (qsizetype in = 0; in < text.size(); ++in) {
    if (unit(text[in]) == char16_t(kMark) && in + 1 < text.size()) {
      // An unknown code gives 0, and the mark is then copied as ordinary text.
      if (const char16_t back = restored(unit(text[in + 1]))) {
        text[out++] = typename Text::value_type(back);
        ++in;
        continue;
      }
    }
    text[out++] = text[in];
  }
  text.truncate(out);
}

}  // namespace

QString MarkText(MarkCode code) {
  const QChar pair[] = {QChar(kMark), QChar(char16_t(code))};
  return QString(pair, 2);
}

QString RestoreMarks(QString text) {
  if (text.contains(QChar(kMark))) restore(text, [](QChar c) { return c.unicode(); });
  return text;
}

void RestoreMarks(QByteArray& bytes) {
  if (bytes.contains(kMark)) restore(bytes, [](char c) { return char16_t(uchar(c)); });
}

bool HoldsOpenQuote(QByteArrayView bytes) {
  for (qsizetype at = bytes.indexOf(kMark); at >= 0 && at + 1 < bytes.size();
       at = bytes.indexOf(kMark, at + 1)) {
    const MarkCode code = MarkCode(bytes[at + 1]);
    if (code == MarkCode::OpenString || code == MarkCode::OpenChar) return true;
  }
  return false;
}

QList<qsizetype> EndOfTextIndices(QByteArrayView bytes) {
  QList<qsizetype> found;
  // Counts positions as they will be after restoring: for a Quote mark, "a" and an EndOfText mark,
  // the index found is 2, not 3.
  qsizetype restored_index = 0;
  for (qsizetype in = 0; in < bytes.size(); ++in, ++restored_index) {
    if (bytes[in] != kMark || in + 1 == bytes.size() || !restored(char16_t(uchar(bytes[in + 1]))))
      continue;
    if (MarkCode(bytes[in + 1]) == MarkCode::EndOfText) found.append(restored_index);
    ++in;
  }
  return found;
}

}  // namespace tarn::build
