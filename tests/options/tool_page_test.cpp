/*
 * Runs short sequences of user actions on the external-tools page and compares the tool list, the
 * selected index and the three edit fields afterwards. The page works directly on the caller's
 * flat string list, in which tool n takes the entries from 3n on: name, path, parameters. The
 * table covers refused input, the selection after a deletion and lists whose length is no multiple
 * of three.
 */
#include "tool_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::options {
namespace {

// A run of page actions from a starting list: the list, the choice and the fields afterwards.
struct ToolStep {
  char action;  // 'a' add, 'c' change, 'd' delete, 's' select, 'f' fill
  const char* name = "";
  const char* path = "";
  const char* param = "";
  // Comes last, so a select step has to write three empty strings before its index.
  int index = 0;
};

// `selected` is -1 when the list holds no tool.
struct ToolCase {
  const char* title;
  QStringList start;
  std::vector<ToolStep> steps;
  QStringList list;
  int selected;
  QStringList fields;  // name, path, parameters
};

class ToolPageTest : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolPageTest, Rules) {
  const ToolCase& c = GetParam();
  QStringList list = c.start;
  ToolPage page(list);
  // Selects the first tool, if there is one, and loads its fields. Cases can therefore delete or
  // change without a select step.
  page.Fill();
  for (const ToolStep& s : c.steps) {
    // Only add and change take typed input. After the other actions the fields show what the page
    // itself put there.
    if (s.action == 'a' || s.action == 'c') {
      page.name = s.name;
      page.path = s.path;
      page.param = s.param;
    }
    switch (s.action) {
      case 'a': page.Add(); break;
      case 'c': page.Change(); break;
      case 'd': page.Delete(); break;
      case 's': page.Select(s.index); break;
      case 'f': page.Fill(); break;
    }
  }
  EXPECT_EQ(list, c.list) << c.title;
  EXPECT_EQ(page.selected(), c.selected) << c.title;
  EXPECT_EQ(QStringList({page.name, page.path, page.param}), c.fields) << c.title;
}

// Deleting index 1 of three tools removes entries 3 to 5, so C moves up to index 1. Four entries
// count as two tools: the missing path and parameters read as empty and the list is not padded.
// Adding behind two entries pads them to three first, so B starts at entry 3. A refused add leaves
// the typed fields as they are.
const ToolCase kToolCases[] = {
    {"add to an empty list",
     {},
     {{'a', "Calc", "/usr/bin/calc", "-x"}},
     {"Calc", "/usr/bin/calc", "-x"},
     0,
     {"Calc", "/usr/bin/calc", "-x"}},
    {"add without a name", {}, {{'a', "", "/usr/bin/calc"}}, {}, -1, {"", "/usr/bin/calc", ""}},
    {"add without a path", {"A", "/a", ""}, {{'a', "B", ""}}, {"A", "/a", ""}, 0, {"B", "", ""}},
    {"add selects the new tool",
     {"A", "/a", "1"},
     {{'a', "B", "/b", "2"}},
     {"A", "/a", "1", "B", "/b", "2"},
     1,
     {"B", "/b", "2"}},
    {"change the chosen tool",
     {"A", "/a", "1", "B", "/b", "2"},
     {{'s', "", "", "", 1}, {'c', "C", "/c", "3"}},
     {"A", "/a", "1", "C", "/c", "3"},
     1,
     {"C", "/c", "3"}},
    {"change with no tool does nothing", {}, {{'c', "C", "/c", "3"}}, {}, -1, {"C", "/c", "3"}},
    {"delete keeps the index",
     {"A", "/a", "", "B", "/b", "", "C", "/c", ""},
     {{'s', "", "", "", 1}, {'d'}},
     {"A", "/a", "", "C", "/c", ""},
     1,
     {"C", "/c", ""}},
    {"delete the last goes back one",
     {"A", "/a", "", "B", "/b", ""},
     {{'s', "", "", "", 1}, {'d'}},
     {"A", "/a", ""},
     0,
     {"A", "/a", ""}},
    {"delete the only tool empties the fields", {"A", "/a", "p"}, {{'d'}}, {}, -1, {"", "", ""}},
    {"select is clamped",
     {"A", "/a", "", "B", "/b", ""},
     {{'s', "", "", "", 7}},
     {"A", "/a", "", "B", "/b", ""},
     1,
     {"B", "/b", ""}},
    {"select without tools", {}, {{'s', "", "", "", 0}}, {}, -1, {"", "", ""}},
    {"a stored list cut short",
     {"A", "/a", "", "B"},
     {{'s', "", "", "", 1}},
     {"A", "/a", "", "B"},
     1,
     {"B", "", ""}},
    {"adding behind a list cut short",
     {"A", "/a"},
     {{'a', "B", "/b", ""}},
     {"A", "/a", "", "B", "/b", ""},
     1,
     {"B", "/b", ""}},
};

INSTANTIATE_TEST_SUITE_P(Tools, ToolPageTest, ::testing::ValuesIn(kToolCases));

TEST(ToolPageNamesTest, EveryThirdEntry) {
  QStringList list = {"A", "/a", "", "B", "/b", "-v"};
  // Takes entries 0 and 3. The names come straight from the list, so no Fill is needed before.
  EXPECT_EQ(ToolPage(list).names(), QStringList({"A", "B"}));
}

}  // namespace
}  // namespace tarn::options
