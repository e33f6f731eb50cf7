#pragma once
// Splits a text into tokens by a language's rules: at each position the rules are tried in
// order and the first that matches there makes the token; text that no rule matches is left
// between tokens (drawn in the default format). One combined expression does the work, so a
// scan costs one engine call per token.

#include "lexer_definition.hpp"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

namespace tarn::syntax {

struct Token {
  int start = 0;  // UTF-16 offset in the text
  int length = 0;
  int type = kTokUnknown;
  int format = kFmtDefault;  // the rule's format, or the word rule's for a listed identifier
  int rule = -1;             // index of the token rule
  int end() const { return start + length; }
};

class Tokenizer {
 public:
  explicit Tokenizer(const LexerDefinition& definition);
  ~Tokenizer();
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  const LexerDefinition& definition() const { return definition_; }

  // Calls sink for each token that starts at or after from, in order, scanning from from;
  // stops after the first token that reaches to or beyond stop (stop < 0: the end of the text)
  // or when sink returns false.
  void scan(const QString& text, int from, int stop,
            const std::function<bool(const Token&)>& sink) const;
  // All tokens of the text.
  std::vector<Token> tokenize(const QString& text) const;

  // The format of an identifier by the word rules (kFmtIdentifier when in no list).
  int wordFormat(QStringView word) const;

 private:
  struct Words;
  const LexerDefinition& definition_;
  QRegularExpression combined_;
  std::vector<int> group_of_rule_;  // capture group number of each rule
  std::unique_ptr<Words> words_;
};

}  // namespace tarn::syntax
