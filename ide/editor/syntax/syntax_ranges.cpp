/*
 * Finds foldable and shadable ranges by feeding tokens one by one to a small state machine.
 * RangeTracker packs everything it remembers into one 32-bit state and reports for each token
 * whether a range opens or closes. findRanges() runs it over a whole text, keeps a stack of open
 * ranges and adds their positions and texts. shadingRangeAt() then searches that result for the
 * range to shade around a position.
 */
#include "syntax_ranges.hpp"

namespace tarn::syntax {
namespace {

// State bits. TarnC: brace depth, the depth at which the open function's "{" stands (plus
// one; 0 when outside functions), the "#if" depth and the function-head matcher. TarnBasic:
// inside a Sub and the "Sub name (" / "End Sub" matcher.
constexpr uint32_t kDepthMask = 0x3ff;
// Bits 0-9 hold the brace depth, 10-19 the function's depth, 20-25 the "#if" depth and 26-28 the
// flags. Just inside a top-level function both depths are 1, which makes the state 1 + 1024 =
// 1025.
constexpr int kFuncShift = 10;
constexpr int kIfShift = 20;
constexpr uint32_t kIfMask = 0x3f;
constexpr uint32_t kHeadDone = 1u << 26;        // "name ( ... )" seen, comments may follow
constexpr uint32_t kParenAfterName = 1u << 27;  // the nearest "(" stands behind an identifier
constexpr uint32_t kPrevIdentifier = 1u << 28;

constexpr uint32_t kInSub = 0x1;
constexpr uint32_t kSawSub = 0x2;   // "Sub"
constexpr uint32_t kSawName = 0x4;  // "Sub" and a name
constexpr uint32_t kSawEnd = 0x8;   // "End"

bool isSymbol(const Token& t, QStringView text, const char* s) {
  return t.type == kTokSymbol && text == QLatin1StringView(s);
}

}  // namespace

// Blocks inside a function add nothing: a function body within two "#if" lines has depth 3,
// however many braces are open in it.
int RangeTracker::foldDepth() const {
  if (language_ == Language::TarnBasic) return (state_ & kInSub) ? 1 : 0;
  const int in_function = ((state_ >> kFuncShift) & kDepthMask) != 0 ? 1 : 0;
  return in_function + static_cast<int>((state_ >> kIfShift) & kIfMask);
}

RangeTracker::Step RangeTracker::feed(const Token& token, QStringView text) {
  Step step;
  if (language_ == Language::TarnBasic) {
    const bool ident = token.type == kTokIdentifier;
    const uint32_t was = state_;
    // The matcher bits last for one token, so "Sub", the name and the parenthesis must come
    // directly after one another; just kInSub is carried on.
    state_ &= kInSub;
    // Tested before the plain "Sub", or the "Sub" of "End Sub" would begin a new head.
    if (ident && text == u"Sub" && (was & kSawEnd)) {
      if (state_ & kInSub) {
        state_ &= ~kInSub;
        step.closed = true;
        step.closed_kind = RangeKind::Sub;
      }
    } else if (ident && text == u"Sub") {
      state_ |= kSawSub;
    } else if (ident && (was & kSawSub)) {
      state_ |= kSawName;
    } else if ((was & kSawName) && (isSymbol(token, text, "(") || isSymbol(token, text, "()"))) {
      if (!(state_ & kInSub)) {  // not nested in another Sub
        state_ |= kInSub;
        step.opened = true;
        step.opened_kind = RangeKind::Sub;
      }
    } else if (ident && text == u"End") {
      state_ |= kSawEnd;
    }
    return step;
  }

  uint32_t depth = state_ & kDepthMask;
  uint32_t func = (state_ >> kFuncShift) & kDepthMask;
  uint32_t ifs = (state_ >> kIfShift) & kIfMask;
  uint32_t flags = state_ & (kHeadDone | kParenAfterName);
  const bool prev_ident = state_ & kPrevIdentifier;

  if (token.type == kPreprocessorLineType) {
    if (text.startsWith(u"#endif", Qt::CaseInsensitive)) {
      if (ifs > 0) {
        --ifs;
        step.closed = true;
        step.closed_kind = RangeKind::PreprocessorIf;
      }
    } else if (text.startsWith(u"#if", Qt::CaseInsensitive)) {
      // "#ifdef" and "#ifndef" start with "#if" and count as well. The count stops at 63 so that
      // it cannot run into the flag bits.
      if (ifs < kIfMask) ++ifs;
      step.opened = true;
      step.opened_kind = RangeKind::PreprocessorIf;
    }
    // kParenAfterName is kept, so a directive between the parentheses of a head does not spoil the
    // match.
    flags &= ~kHeadDone;
  } else if (token.type == kTokComment) {
    // Comments may stand between the head and its "{".
    if (text.contains(u'\n')) {
      step.comment_fold = true;
    }
  } else if (isSymbol(token, text, "(")) {
    flags = prev_ident ? kParenAfterName : 0;
  } else if (isSymbol(token, text, ")")) {
    flags = (flags & kParenAfterName) ? kHeadDone : 0;
  } else if (isSymbol(token, text, "{")) {
    // A function cannot open inside another one: with func already set, the same head and brace
    // make a block.
    if ((flags & kHeadDone) && func == 0) {
      func = depth + 1;
      step.opened = true;
      step.opened_kind = RangeKind::Function;
    } else {
      step.opened = true;
      step.opened_kind = RangeKind::Block;
    }
    if (depth < kDepthMask) ++depth;
    flags = 0;
  } else if (isSymbol(token, text, "}")) {
    if (depth > 0) {
      --depth;
      step.closed = true;
      // In "f(a) { { } }" the first brace sets func to 1 and the second raises depth to 2. The
      // first "}" leaves depth 1, and 1 + 1 is not 1, so a block closes; the next leaves 0, and 0
      // + 1 matches the function.
      if (func != 0 && depth + 1 == func) {
        func = 0;
        step.closed_kind = RangeKind::Function;
      } else {
        step.closed_kind = RangeKind::Block;
      }
    }
    flags = 0;
  } else {
    flags &= ~kHeadDone;
  }
  state_ = depth | (func << kFuncShift) | (ifs << kIfShift) | flags |
           (token.type == kTokIdentifier ? kPrevIdentifier : 0);
  return step;
}

std::vector<SyntaxRange> findRanges(const Tokenizer& tokenizer, const QString& text) {
  const Language language = tokenizer.definition().language;
  std::vector<SyntaxRange> ranges;
  // Indexes rather than pointers, because ranges may move its elements as it grows.
  std::vector<size_t> open;  // indexes of open ranges, innermost last
  RangeTracker tracker(language);
  const QStringView view(text);
  // Remembered for the range texts.
  int last_ident = -1, name_start = -1, name_end = -1;
  int head_start = -1, head_end = -1, sub_start = -1;

  // Takes the innermost open range of the same kind, which need not be the last one: "#if" ranges
  // and braces may overlap, so the entry can come out of the middle.
  auto closeInnermost = [&](RangeKind kind, const Token& t) {
    for (size_t i = open.size(); i-- > 0;) {
      SyntaxRange& r = ranges[open[i]];
      if (r.kind == kind) {
        r.end = t.end();
        r.close_start = t.start;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  };

  Token previous;
  tokenizer.scan(text, 0, -1, [&](const Token& t) {
    const QStringView tt = view.mid(t.start, t.length);
    // Positions the range texts need.
    if (language == Language::TarnBasic) {
      if (t.type == kTokIdentifier && tt == u"Sub") {
        sub_start = t.start;
      } else if (t.type == kTokIdentifier && previous.type == kTokIdentifier &&
                 sub_start == previous.start) {
        name_start = t.start;
        name_end = t.end();
      }
    } else if (t.type == kTokSymbol && tt == u"(") {
      head_start = previous.type == kTokIdentifier ? last_ident : -1;
    } else if (t.type == kTokSymbol && tt == u")") {
      head_end = t.end();
    }
    if (t.type == kTokIdentifier) last_ident = t.start;

    const RangeTracker::Step step = tracker.feed(t, tt);
    if (step.closed) closeInnermost(step.closed_kind, t);
    if (step.opened || step.comment_fold) {
      SyntaxRange r;
      r.kind = step.comment_fold ? RangeKind::Comment : step.opened_kind;
      r.start = t.start;
      r.open_end = t.end();
      // Holds for a range that is still open at the end of the text; closeInnermost() replaces it
      // otherwise.
      r.end = static_cast<int>(text.size());
      r.depth = static_cast<int>(open.size());
      switch (r.kind) {
        case RangeKind::Sub:
          // The tracker reports a Sub at its parenthesis, so the start moves back to the keyword.
          // "Sub Main()" at offset 0 starts at 0, has its name at 4 to 8 and the tree text
          // "Main()".
          r.start = sub_start;
          r.tree_text =
              view.mid(name_start, name_end - name_start).toString() + QStringLiteral("()");
          r.folded_text = QStringLiteral("()");
          break;
        case RangeKind::Function:
          // Moves the start from the "{" back to the name before the parenthesis: "f(a) {" gives
          // the text "f(a)", without a return type.
          if (head_start >= 0) r.start = head_start;
          r.tree_text = view.mid(r.start, head_end - r.start).toString();
          r.folded_text = r.tree_text;
          break;
        case RangeKind::PreprocessorIf: r.folded_text = tt.toString(); break;
        case RangeKind::Comment:
        case RangeKind::Block: r.folded_text = QStringLiteral("{ ... }"); break;
      }
      // A comment is complete in one token, so it is not put on the stack and does not deepen the
      // ranges after it.
      if (r.kind == RangeKind::Comment) {
        r.end = t.end();
        r.close_start = t.start;
        ranges.push_back(r);
      } else {
        open.push_back(ranges.size());
        ranges.push_back(r);
      }
    }
    previous = t;
    return true;
  });
  return ranges;
}

const SyntaxRange* shadingRangeAt(const std::vector<SyntaxRange>& ranges, int pos) {
  const SyntaxRange* best = nullptr;
  for (const SyntaxRange& r : ranges) {
    if (r.kind != RangeKind::Sub && r.kind != RangeKind::Block) continue;
    if (pos < r.start || pos > r.end) continue;
    // Both ends count as inside, so two touching blocks can hold the same position; with equal
    // depth the later one wins. The result is null when no Sub or block holds it.
    if (!best || r.depth >= best->depth) best = &r;
  }
  return best;
}

}  // namespace tarn::syntax
