/*
 * Cuts a text into tokens with an ordered list of regular expressions, where the first rule that
 * matches at the current position gives the token, and blanks and characters that no rule takes
 * are passed over without one.
 */
#include "test_tokens.hpp"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace tarn::editor::testing_support {

TokenList simpleTokens(const QString& text, SourceLanguage language) {
  // Rules in order: (pattern, token type).
  std::vector<std::pair<QRegularExpression, int>> rules;
  const auto rule = [&rules](const char* pattern, int type) {
    rules.emplace_back(
        QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption),
        type);
  };
  // Must come before the symbol rules, which would take the slash. The lookahead holds $ to the
  // very end of the text, so an open comment runs that far.
  rule(R"((?s)/\*.*?(\*/|$(?![\s\S])))", 1);
  if (language == SourceLanguage::TarnBasic) {
    rule(R"('[^\n]*)", 1);
    rule(R"(#[^\n]*)", 9);
    rule(R"("[^"\n]*"?)", 4);
    rule(R"(\d+)", 5);
    rule(R"([/,\.;:\(\)=<>\+\-%\$]+)", 3);
  } else {
    rule(R"("(\\.|[^"\n])*"?)", 4);
    rule(R"(\d+)", 5);
    rule(R"(#[^\n]*)", 9);
    rule(R"(//[^\n]*)", 1);
    rule(R"([\+\-\*:=<>&/\|\^\.]+)", 3);
    rule(R"([\{\}\(\)\[\],;])", 3);
  }
  rule(R"([a-z_]\w*)", 2);
  TokenList tokens;
  int at = 0;
  while (at < text.size()) {
    if (text.at(at).isSpace()) {
      ++at;
      continue;
    }
    bool matched = false;
    for (const auto& [re, type] : rules) {
      // Without the anchor a rule could report a match further on, and its length would be applied
      // at this position.
      const auto m = re.match(text, at, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
      if (m.hasMatch() && m.capturedLength() > 0) {
        tokens.push_back({at, int(m.capturedLength()), type});
        at += int(m.capturedLength());
        matched = true;
        break;
      }
    }
    if (!matched) ++at;
  }
  return tokens;
}

}  // namespace tarn::editor::testing_support
