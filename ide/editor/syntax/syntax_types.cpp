/*
 * Both functions index a table laid out in the order of its enum, so a new enum value needs its
 * name at the same place; a number outside the table gives a null QString.
 */
#include "syntax_types.hpp"

#include <array>

namespace tarn::syntax {

QString tokenTypeName(int type) {
  static const std::array<const char*, kTokenTypeCount> names = {
      "Unknown",     "Comment",   "Identifier", "Symbol",     "String",      "Integer const",
      "Float const", "Hex const", "Bin const",  "Char const", "Preprocessor"};
  return type >= 0 && type < kTokenTypeCount ? QString::fromLatin1(names[type]) : QString();
}

// TarnLexer::description() returns this, so the empty result marks a style number that is not in
// use.
QString formatName(int format) {
  static const std::array<const char*, kFormatCount> names = {
      "Default",        "Symbol",         "Number",       "String",
      "Identifier",     "Reserved word",  "Comment",      "Preprocessor",
      "Line separator", "Sub background", "Marked block", "Library"};
  return format >= 0 && format < kFormatCount ? QString::fromLatin1(names[format]) : QString();
}

}  // namespace tarn::syntax
