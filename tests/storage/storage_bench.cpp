// Load and save times of the key store on large and deep files (ctest label bench).
// Usage: storage_bench [runs] [case-name-part]. Prints, per case, the median of the runs (and
// the fastest and slowest) of a load and of a save, in milliseconds.

#include "storage_test_util.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A settings file of `count` keys "<kN value="N"/>" directly under the root.
QByteArray flatKeys(int count) {
  QByteArray body;
  for (int i = 0; i < count; ++i) {
    const QByteArray n = QByteArray::number(i);
    body += "  <k" + n + " value=\"" + n + "\"/>\r\n";
  }
  return Document(body);
}

// `sections` sections under the root with `keys` keys each.
QByteArray sectionsWithKeys(int sections, int keys) {
  QByteArray body;
  for (int s = 0; s < sections; ++s) {
    body += "  <S" + QByteArray::number(s) + ">\r\n";
    for (int k = 0; k < keys; ++k) {
      const QByteArray n = QByteArray::number(k);
      body += "    <k" + n + " value=\"" + n + "\"/>\r\n";
    }
    body += "  </S" + QByteArray::number(s) + ">\r\n";
  }
  return Document(body);
}

// Sections nested `depth` deep with one key at the bottom.
QByteArray nestedSections(int depth) {
  QByteArray body;
  for (int i = 0; i < depth; ++i) body += "<S>";
  body += "<k value=\"1\"/>";
  for (int i = 0; i < depth; ++i) body += "</S>";
  return Document(body + "\r\n");
}

struct Timing {
  double median = 0, fastest = 0, slowest = 0;
  QString outcome;  // "" or the error text of the first run
};

Timing measure(int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  Timing t;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    try {
      work();
    } catch (const TrsException& e) {
      if (t.outcome.isEmpty()) t.outcome = QStringLiteral("refused: ") + e.Message();
    }
    const auto stop = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
  }
  std::sort(ms.begin(), ms.end());
  t.median = ms[ms.size() / 2];
  t.fastest = ms.front();
  t.slowest = ms.back();
  return t;
}

void report(const char* name, const char* step, const Timing& t) {
  std::printf("%-34s %-5s median %9.1f ms  (%.1f .. %.1f)%s%s\n", name, step, t.median, t.fastest,
              t.slowest, t.outcome.isEmpty() ? "" : "  ",
              t.outcome.left(100).toLocal8Bit().constData());
  std::fflush(stdout);
}

// Loads the text `runs` times and saves the loaded tree `runs` times.
void fileCase(const char* name, int runs, const QByteArray& text) {
  MemoryStore m(MemoryStore::Settings);
  report(name, "load", measure(runs, [&] { m.Load(text); }));
  report(name, "save", measure(runs, [&] { m.Save(); }));
  // What was saved loads and saves again to the same bytes (not timed).
  const QByteArray saved = m.output;
  MemoryStore again(MemoryStore::Settings);
  again.Load(saved);
  if (again.Save() != saved) std::printf("%-34s saved text does not save again the same\n", name);
}

// A tree `depth` sections deep with one key at the bottom, built through the tree's own
// operations, then saved.
void deepTreeCase(const char* name, int runs, int depth) {
  MemoryStore m(MemoryStore::Settings);
  report(name, "build", measure(1, [&] {
           int id = 0;
           for (int i = 0; i < depth; ++i) id = m.storage.AddChildSection(id, QStringLiteral("S"));
           m.storage.FindOrAddKey(id, QStringLiteral("k")).Value.SetInteger(1);
         }));
  report(name, "save", measure(runs, [&] { m.Save(); }));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string only = argc > 2 ? argv[2] : "";
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"20,000 keys", [&] { fileCase("20,000 keys", runs, flatKeys(20000)); }},
      {"25,000 keys", [&] { fileCase("25,000 keys", runs, flatKeys(25000)); }},
      {"200,000 keys", [&] { fileCase("200,000 keys", runs, flatKeys(200000)); }},
      {"20,000 sections x 10 keys",
       [&] { fileCase("20,000 sections x 10 keys", runs, sectionsWithKeys(20000, 10)); }},
      {"10,000 nested sections",
       [&] { fileCase("10,000 nested sections", runs, nestedSections(10000)); }},
      {"100,000 nested sections",
       [&] { fileCase("100,000 nested sections", runs, nestedSections(100000)); }},
      {"tree 100,000 deep (AddChildSection)",
       [&] { deepTreeCase("tree 100,000 deep (AddChildSection)", runs, 100000); }},
  };
  for (const Case& c : cases)
    if (only.empty() || std::string(c.name).find(only) != std::string::npos) c.run();
  return 0;
}
