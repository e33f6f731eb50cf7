#include "tokenizer.hpp"

#include <QHash>

#include <unordered_map>

namespace tarn::syntax {

// The word rules: one table from word to format, looked up without copying the token text.
struct Tokenizer::Words {
  struct Hash {
    size_t operator()(QStringView v) const { return qHash(v); }
  };
  std::unordered_map<QStringView, int, Hash> formats;
};

Tokenizer::Tokenizer(const LexerDefinition& definition)
    : definition_(definition), words_(std::make_unique<Words>()) {
  // All rules as one alternation, each in a named group: the engine tries the alternatives in
  // order at each position and takes the leftmost position where one matches, which is
  // exactly "first rule that matches here, else skip one character". Option changes such as
  // "(?-i)" or "(?s)" stay inside their rule's group.
  QString combined;
  for (size_t i = 0; i < definition.rules.size(); ++i) {
    if (i > 0) combined += u'|';
    const TokenRule& rule = definition.rules[i];
    const QString& pattern = rule.extent ? rule.opener : rule.pattern;
    combined += QStringLiteral("(?<r%1>").arg(i) + enginePattern(pattern) + QStringLiteral("\n)");
  }
  combined_ = QRegularExpression(combined, QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::ExtendedPatternSyntaxOption |
                                               QRegularExpression::MultilineOption);
  combined_.optimize();
  const QStringList names = combined_.namedCaptureGroups();
  group_of_rule_.assign(definition.rules.size(), -1);
  for (qsizetype g = 0; g < names.size(); ++g) {
    const QString& name = names[g];
    if (name.startsWith(u'r')) {
      const int rule = name.mid(1).toInt();
      if (rule >= 0 && rule < static_cast<int>(group_of_rule_.size())) group_of_rule_[rule] = g;
    }
  }
  // Library first, keywords after: a word in both lists is a keyword.
  if (definition.library) {
    for (const QString& w : *definition.library) words_->formats[QStringView(w)] = kFmtLibrary;
  }
  if (definition.keywords) {
    for (const QString& w : *definition.keywords) {
      words_->formats[QStringView(w)] = kFmtReservedWord;
    }
  }
}

Tokenizer::~Tokenizer() = default;

int Tokenizer::wordFormat(QStringView word) const {
  const auto it = words_->formats.find(word);
  return it == words_->formats.end() ? kFmtIdentifier : it->second;
}

void Tokenizer::scan(const QString& text, int from, int stop,
                     const std::function<bool(const Token&)>& sink) const {
  const int size = static_cast<int>(text.size());
  if (stop < 0 || stop > size) stop = size;
  int pos = from;
  // The engine checks the whole subject on every call unless told not to, which makes a scan
  // quadratic; the check is done once here instead (a text with broken surrogates keeps it).
  const QRegularExpression::MatchOptions options =
      QStringView(text).isValidUtf16() ? QRegularExpression::DontCheckSubjectStringMatchOption
                                       : QRegularExpression::NoMatchOption;
  while (pos < size) {
    const QRegularExpressionMatch m =
        combined_.match(text, pos, QRegularExpression::NormalMatch, options);
    if (!m.hasMatch()) return;
    Token token;
    for (size_t rule = 0; rule < group_of_rule_.size(); ++rule) {
      const int g = group_of_rule_[rule];
      if (g >= 0 && m.capturedStart(g) >= 0) {
        token.rule = static_cast<int>(rule);
        break;
      }
    }
    token.start = static_cast<int>(m.capturedStart(0));
    token.length = static_cast<int>(m.capturedLength(0));
    if (token.rule >= 0 && definition_.rules[token.rule].extent)
      token.length =
          static_cast<int>(definition_.rules[token.rule].extent(text, token.start)) - token.start;
    if (token.length <= 0) {  // no rule matches empty text; guard the loop all the same
      pos = token.start + 1;
      continue;
    }
    const TokenRule& rule = definition_.rules[token.rule < 0 ? 0 : token.rule];
    token.type = rule.type;
    token.format = rule.format;
    if (token.type == kTokIdentifier) {
      token.format = wordFormat(QStringView(text).mid(token.start, token.length));
    }
    if (!sink(token)) return;
    pos = token.end();
    if (pos >= stop) return;
  }
}

std::vector<Token> Tokenizer::tokenize(const QString& text) const {
  std::vector<Token> tokens;
  scan(text, 0, -1, [&](const Token& t) {
    tokens.push_back(t);
    return true;
  });
  return tokens;
}

}  // namespace tarn::syntax
