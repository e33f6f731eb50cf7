#pragma once
// The data of one language's highlighter: its token rules in order, its word rules and the
// facts the editor shows (name, file extension, line comment marker).

#include "syntax_types.hpp"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace tarn::syntax {

struct TokenRule {
  // The hand scan of a long token: its end when it starts at `start`.
  using Extent = qsizetype (*)(QStringView text, qsizetype start);

  TokenRule(QString rule_name, int rule_format, int rule_type, QString rule_pattern,
            QString rule_opener = {}, Extent rule_extent = nullptr)
      : name(std::move(rule_name)),
        format(rule_format),
        type(rule_type),
        pattern(std::move(rule_pattern)),
        opener(std::move(rule_opener)),
        extent(rule_extent) {}

  QString name;
  int format = kFmtDefault;
  int type = kTokUnknown;
  // As written: free spacing, without regard to case unless it says "(?-i)"; "\h" is a hex
  // digit, "\Z" the end of the text, "$" the end of a line.
  QString pattern;
  // A token that may run over any length is found by its opening alone, `opener` (a pattern
  // that matches wherever `pattern` does), and ended by the hand scan `extent`, which gives the
  // end `pattern` would.
  QString opener;
  Extent extent = nullptr;
};

struct LexerDefinition {
  Language language = Language::TarnC;
  QString name;            // "Tarn Basic", "TarnC"
  QStringList extensions;  // without dot: "tbas", "tc"
  QString line_comment;    // "'", "//"
  std::vector<TokenRule> rules;
  // Identifier tokens equal (with regard to case) to a word of these take the format.
  const QStringList* keywords = nullptr;  // "Reserved word"
  const QStringList* library = nullptr;   // "Library"
};

const LexerDefinition& tarnBasicDefinition();
const LexerDefinition& tarnCDefinition();

// The definition for a file by its extension (without regard to case; TarnBasic is asked
// first), or nullptr for plain text.
const LexerDefinition* definitionForFile(const QString& file_name);

// The pattern as the regular-expression engine takes it: "\h" becomes a hex digit class and
// "\Z" the very end of the text.
QString enginePattern(const QString& pattern);

}  // namespace tarn::syntax
