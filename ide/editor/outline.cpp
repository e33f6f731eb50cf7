/*
 * Finds the functions of a source text from its tokens, as titled ranges for an outline. The file
 * suffix gives the language and the language picks the scanner; each scanner walks the tokens once
 * and holds at most one open range. Token positions are offsets into the text, so both must belong
 * together. A range ends just past its last character.
 */
#include "outline.hpp"

#include <QFileInfo>

#include <optional>

namespace tarn::editor {

namespace {

// The view points into `text` without copying and is valid only as long as `text` is.
QStringView tokenText(const QString& text, const TokenSpan& t) {
  return QStringView(text).mid(t.start, t.length);
}

bool isToken(const QString& text, const TokenSpan& t, int type, QStringView word) {
  return t.type == type && tokenText(text, t) == word;
}

// A Sub runs from "Sub name(" (or "Sub name()") to "End Sub"; Subs do not nest.
std::vector<OutlineRange> basicOutline(const QString& text, const TokenList& tokens) {
  std::vector<OutlineRange> ranges;
  std::optional<OutlineRange> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TokenSpan& t = tokens[i];
    if (!open && i + 2 < tokens.size() && isToken(text, t, kIdentifierToken, u"Sub") &&
        tokens[i + 1].type == kIdentifierToken &&
        (isToken(text, tokens[i + 2], kSymbolToken, u"(") ||
         isToken(text, tokens[i + 2], kSymbolToken, u"()"))) {
      open = OutlineRange{tokenText(text, tokens[i + 1]).toString() + "()", t.start, 0};
      i += 2;
    } else if (open && i + 1 < tokens.size() && isToken(text, t, kIdentifierToken, u"End") &&
               isToken(text, tokens[i + 1], kIdentifierToken, u"Sub")) {
      // A closing "Sub" token at 40 with length 3 puts the end at 43.
      open->end = tokens[i + 1].start + tokens[i + 1].length;
      ranges.push_back(*open);
      open.reset();
      ++i;
    }
  }
  if (open) {
    // A Sub without its "End Sub" still gets a range, reaching to the end of the text.
    open->end = int(text.size());
    ranges.push_back(*open);
  }
  return ranges;
}

// The token before `i` that is no comment, or -1.
int previousCode(const TokenList& tokens, int i) {
  for (--i; i >= 0; --i)
    if (tokens[size_t(i)].type != kCommentToken) return i;
  return -1;
}

// A function starts at "name ( ... ) {" (comments allowed before the brace) outside any other
// function and ends at the brace that closes its own.
std::vector<OutlineRange> cOutline(const QString& text, const TokenList& tokens) {
  std::vector<OutlineRange> ranges;
  std::optional<OutlineRange> open;
  int depth = 0;
  int function_depth = 0;
  for (int i = 0; i < int(tokens.size()); ++i) {
    const TokenSpan& t = tokens[size_t(i)];
    if (isToken(text, t, kSymbolToken, u"{")) {
      ++depth;
      if (open) continue;
      const int close = previousCode(tokens, i);
      if (close < 0 || !isToken(text, tokens[size_t(close)], kSymbolToken, u")")) continue;
      // Walks back to the "(" that matches the last ")". For "f(int (*g)(int)) {" nesting runs 1,
      // 2, 1, 2, 1, 0 and stops at the "(" after f.
      int nesting = 0;
      int paren = close;
      for (; paren >= 0; --paren) {
        const TokenSpan& p = tokens[size_t(paren)];
        if (isToken(text, p, kSymbolToken, u")")) ++nesting;
        if (isToken(text, p, kSymbolToken, u"(") && --nesting == 0) break;
      }
      // Covers both no matching "(" (paren is -1) and nothing before it (paren is 0).
      if (paren < 1 || tokens[size_t(paren - 1)].type != kIdentifierToken) continue;
      const TokenSpan& name = tokens[size_t(paren - 1)];
      const TokenSpan& last = tokens[size_t(close)];
      // The title runs from the name to the last ")", with line breaks and runs of blanks reduced
      // to single blanks.
      const QString title =
          text.mid(name.start, last.start + last.length - name.start).simplified();
      open = OutlineRange{title, name.start, 0};
      function_depth = depth;
    } else if (isToken(text, t, kSymbolToken, u"}")) {
      // Compared before depth drops: in a function opened at depth 1, an inner block closes at
      // depth 2 and does not end it.
      if (open && depth == function_depth) {
        open->end = t.start + t.length;
        ranges.push_back(*open);
        open.reset();
      }
      // A stray "}" must not take the depth below 0, or later braces would be counted wrongly.
      if (depth > 0) --depth;
    }
  }
  if (open) {
    open->end = int(text.size());
    ranges.push_back(*open);
  }
  return ranges;
}

}  // namespace

SourceLanguage languageForFile(const QString& file_name) {
  // Only the part after the last dot counts, in any case: "a.b.TC" is TarnC.
  const QString suffix = QFileInfo(file_name).suffix().toLower();
  if (suffix == u"tc") return SourceLanguage::TarnC;
  if (suffix == u"tbas") return SourceLanguage::TarnBasic;
  return SourceLanguage::PlainText;
}

std::vector<OutlineRange> buildOutline(const QString& text, const TokenList& tokens,
                                       SourceLanguage language) {
  switch (language) {
    case SourceLanguage::TarnBasic: return basicOutline(text, tokens);
    case SourceLanguage::TarnC: return cOutline(text, tokens);
    case SourceLanguage::PlainText: break;
  }
  return {};
}

}  // namespace tarn::editor
