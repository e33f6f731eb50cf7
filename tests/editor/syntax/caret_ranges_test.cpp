// The marks around a caret and the growing selection, over whole texts: which Sub is shaded,
// which bounds are highlighted, where separators stand.

#include "caret_ranges.hpp"

#include <gtest/gtest.h>

namespace tarn::syntax {
namespace {

const QString kTarnC = QStringLiteral(
    "#if DEBUG\nint x;\n#endif\n"
    "void main(void)\n{\n  if (x) {\n    x = 0;\n  }\n}\n"
    "int ~dtor() { return 0; }\n"
    "void open() {\n  x = 1;\n");

struct Fixture {
  explicit Fixture(const LexerDefinition& d, const QString& t)
      : tokenizer(d), text(t), ranges(findRanges(tokenizer, text)) {}
  Tokenizer tokenizer;
  QString text;
  std::vector<SyntaxRange> ranges;

  int at(const char* what, int plus = 0) const {
    return int(text.indexOf(QLatin1StringView(what))) + plus;
  }
  // The texts of the highlighted bounds with the caret at `caret`.
  QStringList bounds(int caret) const {
    QStringList out;
    for (const TextSpan& s : caretMarks(ranges, text, caret).bounds)
      out << text.mid(s.start, s.end - s.start);
    return out;
  }
};

TEST(CaretMarks, TarnCBoundsOfTheRangesAroundTheCaret) {
  const Fixture f(tarnCDefinition(), kTarnC);
  struct Case {
    const char* where;
    int plus;
    QStringList bounds;
  };
  const Case cases[] = {
      {"int x", 0, {"#if DEBUG", "#endif"}},
      {"#if", 0, {"#if DEBUG", "#endif"}},  // at the range's first character
      {"void main", 0, {}},
      // In the function's head: its name and closing brace.
      {"(void)", 1, {"main", "}"}},
      // Directly in the body: the function's own braces too.
      {"\n{\n", 2, {"main", "{", "}"}},
      // In the inner block: that block's braces and the function's bounds.
      {"x = 0", 0, {"main", "{", "}", "}"}},
      {"int ~dtor", 6, {"~dtor", "}"}},
      // A range never closed runs to the end of the text.
      {"x = 1", 0, {"open", "{"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.bounds(f.at(c.where, c.plus)), c.bounds) << c.where;
    EXPECT_FALSE(caretMarks(f.ranges, f.text, f.at(c.where, c.plus)).shaded) << c.where;
  }
  // The inner block's braces are the "{" of "if (x) {" and the "}" two lines below it.
  const CaretMarks inner = caretMarks(f.ranges, f.text, f.at("x = 0"));
  EXPECT_EQ(inner.bounds[1].start, f.at("{\n    x"));
  EXPECT_EQ(inner.bounds[2].start, f.at("}\n}"));
}

TEST(CaretMarks, TarnBasicShadesTheSubAroundTheCaret) {
  const Fixture f(tarnBasicDefinition(),
                  QStringLiteral("Dim a As Integer\nSub main()\n  a = 1\nEnd Sub\n' after\n"
                                 "Sub open()\n  a = 2\n"));
  const TextSpan main_sub{f.at("Sub main"), f.at("End Sub", 7)};
  EXPECT_EQ(caretMarks(f.ranges, f.text, f.at("a = 1")).shaded, main_sub);
  EXPECT_EQ(caretMarks(f.ranges, f.text, f.at("Sub main")).shaded, main_sub);
  EXPECT_EQ(caretMarks(f.ranges, f.text, f.at("End Sub", 7)).shaded, main_sub);
  EXPECT_FALSE(caretMarks(f.ranges, f.text, f.at("' after")).shaded);
  EXPECT_FALSE(caretMarks(f.ranges, f.text, 0).shaded);
  const TextSpan open_sub{f.at("Sub open"), int(f.text.size())};
  EXPECT_EQ(caretMarks(f.ranges, f.text, f.at("a = 2")).shaded, open_sub);
  EXPECT_TRUE(caretMarks(f.ranges, f.text, f.at("a = 2")).bounds.empty());
  EXPECT_EQ(routineStarts(f.ranges), (std::vector<int>{f.at("Sub main"), f.at("Sub open")}));
}

TEST(GrownSelection, FromTheInnermostRangeOutwards) {
  const Fixture f(tarnCDefinition(), kTarnC);
  auto grown = [&](int from, int to) {
    const std::optional<TextSpan> s = grownSelection(f.ranges, from, to);
    return s ? f.text.mid(s->start, s->end - s->start) : QStringLiteral("(none)");
  };
  const int caret = f.at("x = 0");
  const QString inner = QStringLiteral("{\n    x = 0;\n  }");
  const QString body = QStringLiteral("{\n  if (x) {\n    x = 0;\n  }\n}");
  EXPECT_EQ(grown(caret, caret), inner);
  EXPECT_EQ(grown(f.at("{\n    x"), f.at("}\n}") + 1), body);  // a whole block grows too
  EXPECT_EQ(grown(f.at("\n{\n", 1), f.at("}\n}", 3)), QStringLiteral("main(void)\n") + body);
  EXPECT_EQ(grown(f.at("main"), f.at("}\n}", 3)), QStringLiteral("(none)"));
  EXPECT_EQ(grown(f.at("x;"), f.at("x;")), QStringLiteral("#if DEBUG\nint x;\n#endif"));
}

}  // namespace
}  // namespace tarn::syntax
