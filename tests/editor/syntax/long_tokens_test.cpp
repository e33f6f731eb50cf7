// The hand scans of the long tokens end each token where the rule's written pattern ends it:
// both are run over the same short texts and must agree.
#include "lexer_definition.hpp"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tarn::syntax {
namespace {

const TokenRule& ruleNamed(const LexerDefinition& d, const char* name) {
  for (const TokenRule& r : d.rules)
    if (r.name == QLatin1String(name)) return r;
  ADD_FAILURE() << "no rule " << name;
  return d.rules.front();
}

// Where the written pattern ends a token that starts at 0, as the tokenizer's engine reads it.
qsizetype patternEnd(const TokenRule& rule, const QString& text) {
  const QRegularExpression re(
      QStringLiteral("(?:") + enginePattern(rule.pattern) + QStringLiteral("\n)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::ExtendedPatternSyntaxOption |
          QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = re.match(text, 0, QRegularExpression::NormalMatch,
                                             QRegularExpression::AnchorAtOffsetMatchOption);
  EXPECT_TRUE(m.hasMatch()) << text.toStdString();
  return m.capturedEnd(0);
}

TEST(LongTokens, HandScansEndWhereThePatternsDo) {
  const struct {
    const char* rule;
    const LexerDefinition& definition;
    std::vector<const char*> texts;
  } cases[] = {
      {"String",
       tarnCDefinition(),
       {"\"abc\" x", "\"a\\\"b\" x", "\"open\nnext", "\"open \\\nnext", "\"end\\", "\"",
        "\"\\\\\" x", "\"a\\nb\"", "\"cr\r\nx", "\"a\\\r\nb\"", "\"\"\""}},
      {"Preprocessor",
       tarnBasicDefinition(),
       {"#define a 1\nb", "#define a \\\n  1\nb", "#define a \\  \t\n1\nb", "#a \\\n\n\n  b\nc",
        "#a \\ b\nc", "#a \\\n", "#a \\", "#\\\nx\ny", "#a \\\r\n b\r\nc", "#", "#a\\\n\\\nb\nc"}},
  };
  for (const auto& c : cases) {
    const TokenRule& rule = ruleNamed(c.definition, c.rule);
    ASSERT_TRUE(rule.extent) << c.rule;
    for (const char* t : c.texts) {
      const QString text = QString::fromUtf8(t);
      EXPECT_EQ(rule.extent(text, 0), patternEnd(rule, text)) << c.rule << ": " << t;
    }
  }
}

}  // namespace
}  // namespace tarn::syntax
