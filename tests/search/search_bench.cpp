// Project search over 1,000 generated source files of about 200 lines each, read from disk,
// with plain, whole-word and regular-expression searches, one of them with 200,000 result
// lines. Prints the clock and the processor time of each; fails when a search takes a second
// of processor time or more (the clock time depends on what else the machine runs).

#include "project_search.hpp"
#include "search_options.hpp"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class NoneOpen : public tarn::search::OpenDocuments {
 public:
  std::optional<QString> openText(const QString&) const override { return std::nullopt; }
};

}  // namespace

int main() {
  QTemporaryDir dir;
  if (!dir.isValid()) return 2;
  QStringList paths;
  for (int f = 0; f < 1000; ++f) {
    QByteArray text;
    for (int l = 0; l < 200; ++l)
      text += "  value_" + QByteArray::number(l) + " = compute(" + QByteArray::number(f * l) +
              (l % 10 == 0 ? ", counter);" : ", count_r);") + "  // line " + QByteArray::number(l) +
              "\r\n";
    if (f % 10 == 0) text += "needle here\r\n";
    const QString path = dir.filePath(QStringLiteral("file%1.tc").arg(f));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return 2;
    paths.append(path);
  }
  using namespace tarn::search;
  NoneOpen open;
  bool ok = true;
  const struct {
    const char* name;
    const char* text;
    unsigned options;
    qsizetype expected;
  } runs[] = {
      {"plain", "needle", 0, 100},
      {"whole words", "counter", kWholeWords | kCaseSensitive, 20000},
      {"plain, many", "count", 0, 200000},
      {"regex", "needle\\s+h[a-z]+", kRegularExpression, 100},
  };
  for (const auto& run : runs) {
    QElapsedTimer timer;
    timer.start();
    const double cpu_start = cpuSeconds();
    const ProjectSearchResult r = SearchFiles(SearchPattern(run.text, run.options), paths, open);
    const double cpu = cpuSeconds() - cpu_start;
    const qint64 ms = timer.elapsed();
    std::printf("project search (%s) over %d files: %lld ms clock, %.0f ms processor, %lld lines\n",
                run.name, int(paths.size()), static_cast<long long>(ms), cpu * 1000,
                static_cast<long long>(r.lines.size()));
    if (!r.ok() || r.lines.size() != run.expected || cpu >= 1.0) ok = false;
  }
  return ok ? 0 : 1;
}
