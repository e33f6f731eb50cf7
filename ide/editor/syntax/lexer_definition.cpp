/*
 * Holds the token rules of TarnBasic and TarnC as data and finds the definition that fits a file
 * name. Each definition is built once, on first use, and handed out by reference or pointer. The
 * patterns are written in free spacing with a few escapes of their own, which enginePattern turns
 * into what the regular-expression engine understands. Several rules can match at the same place,
 * so their order in the list matters.
 */
#include "lexer_definition.hpp"

#include "long_tokens.hpp"
#include "word_lists.hpp"

#include <QFileInfo>

namespace tarn::syntax {
namespace {

// Shared number rules. The float rule takes a point and an exponent each on its own ("1e5",
// "1.5", "1.5e-3"): with an exponent the point is optional, without one it is required.
const QString kHexRule = QStringLiteral(R"(0x \h+ [uU]? [lL]? \b)");
const QString kBinaryRule = QStringLiteral(R"(0b [0-1]+ [uU]? [lL]? \b)");
const QString kFloatRule = QStringLiteral(R"(\d+ (\.\d*)? e [\+\-]? \d+ | \d+ \. \d+)");
// This also matches the "1" of "1.5", because \b holds before the point; both lists therefore need
// Float ahead of Integer.
const QString kIntegerRule = QStringLiteral(R"(\d+ [uU]? [lL]? \b)");
const QString kBlockCommentRule = QStringLiteral(R"((?s)/\*.*?(\*/|\Z))");

LexerDefinition makeBasic() {
  LexerDefinition d;
  d.language = Language::TarnBasic;
  d.name = QStringLiteral("Tarn Basic");
  d.extensions = {QStringLiteral("tbas")};
  d.line_comment = QStringLiteral("'");
  // A directive goes on over each line that ends in a backslash, with white space allowed behind
  // it, so "#define A \" and the line below form one token. A string or char that is not closed
  // ends with its line.
  d.rules = {
      {QStringLiteral("Comment 1"), kFmtComment, 1, kBlockCommentRule},
      {QStringLiteral("Comment 2"), kFmtComment, 1, QStringLiteral("'.*")},
      {QStringLiteral("Preprocessor"), kFmtPreprocessor, 9,
       QStringLiteral(R"((?-i)\#(.*\\\s*\n)*.*)"), QStringLiteral(R"(\#)"), continuedDirectiveEnd},
      {QStringLiteral("String"), kFmtString, 4, QStringLiteral(R"(".*?("|$))")},
      {QStringLiteral("HEX"), kFmtNumber, 7, QStringLiteral(R"(& [Hh] \h+ [uU]? [lL]? \b)")},
      {QStringLiteral("HEX 2"), kFmtNumber, 7, kHexRule},
      {QStringLiteral("Char"), kFmtString, 9, QStringLiteral(R"(&".*?("|$))")},
      {QStringLiteral("Binary"), kFmtNumber, 8, kBinaryRule},
      {QStringLiteral("Float"), kFmtNumber, 6, kFloatRule},
      {QStringLiteral("Integer"), kFmtNumber, 5, kIntegerRule},
      {QStringLiteral("Symbol"), kFmtSymbol, 3, QStringLiteral(R"([/,\.;:\(\)=<>\+\-%\$]+)")},
      {QStringLiteral("Identifier"), kFmtIdentifier, 2, QStringLiteral(R"([a-z_]\w*)")},
  };
  // Only the address is kept, so the word list has to outlive the definition.
  d.keywords = &keywords(Language::TarnBasic);
  d.library = &libraryNames(Language::TarnBasic);
  return d;
}

LexerDefinition makeC() {
  LexerDefinition d;
  d.language = Language::TarnC;
  d.name = QStringLiteral("TarnC");
  d.extensions = {QStringLiteral("tc")};
  d.line_comment = QStringLiteral("//");
  d.rules = {
      // A backslash takes the next character with it, so an escaped quote does not end the
      // string; the line end does.
      {QStringLiteral("String"), kFmtString, 4, QStringLiteral(R"(" (\\. | [^"\\\n])* \\? ("|$))"),
       QStringLiteral(R"(")"), tarnCStringEnd},
      {QStringLiteral("Hex"), kFmtNumber, 7, kHexRule},
      {QStringLiteral("Binary"), kFmtNumber, 8, kBinaryRule},
      {QStringLiteral("Float"), kFmtNumber, 6, kFloatRule},
      {QStringLiteral("Integer"), kFmtNumber, 5, kIntegerRule},
      {QStringLiteral("Preprocessor"), kFmtPreprocessor, 9, QStringLiteral(R"(\#.*)")},
      {QStringLiteral("Comment 1"), kFmtComment, 1, kBlockCommentRule},
      {QStringLiteral("Comment 2"), kFmtComment, 1, QStringLiteral("//.*")},
      {QStringLiteral("Symbol"), kFmtSymbol, 3, QStringLiteral(R"([/\+\-\*:=<>&/\|\^\.]+)")},
      {QStringLiteral("Single symbol"), kFmtSymbol, 3, QStringLiteral(R"([\{\}\(\)\[\],;])")},
      {QStringLiteral("Char"), kFmtString, 8, QStringLiteral(R"('.*?('|$))")},
      {QStringLiteral("Identifier"), kFmtIdentifier, 2, QStringLiteral(R"(\~?[a-z_]\w*)")},
  };
  d.keywords = &keywords(Language::TarnC);
  d.library = &libraryNames(Language::TarnC);
  return d;
}

}  // namespace

const LexerDefinition& tarnBasicDefinition() {
  static const LexerDefinition d = makeBasic();
  return d;
}

const LexerDefinition& tarnCDefinition() {
  static const LexerDefinition d = makeC();
  return d;
}

const LexerDefinition* definitionForFile(const QString& file_name) {
  // suffix() is the part behind the last point: "main.old.TBAS" gives "TBAS" and finds TarnBasic,
  // while "README" has none and is plain text.
  const QString suffix = QFileInfo(file_name).suffix();
  if (suffix.isEmpty()) return nullptr;
  for (const LexerDefinition* d : {&tarnBasicDefinition(), &tarnCDefinition()}) {
    for (const QString& ext : d->extensions) {
      if (suffix.compare(ext, Qt::CaseInsensitive) == 0) return d;
    }
  }
  return nullptr;
}

QString enginePattern(const QString& pattern) {
  QString out;
  out.reserve(pattern.size() + 16);
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // Ordinary characters are copied, and so is a lone backslash at the very end, which has no
    // partner to read.
    if (c != u'\\' || i + 1 == pattern.size()) {
      out += c;
      continue;
    }
    // Taking the pair in one step keeps escaped backslashes whole: in "\\h" the first two
    // characters belong together, and the "h" stays a plain letter.
    const QChar next = pattern[++i];
    if (next == u'h') {
      // In Perl-compatible syntax "\h" means horizontal white space, so it cannot be passed on
      // unchanged.
      out += QStringLiteral("[0-9A-Fa-f]");
    } else if (next == u'Z') {
      // "\Z" would also match before a final line break and so end an unclosed comment one
      // character early; "\z" matches at the very end only.
      out += QStringLiteral("\\z");
    } else {
      out += c;
      out += next;
    }
  }
  return out;
}

}  // namespace tarn::syntax
