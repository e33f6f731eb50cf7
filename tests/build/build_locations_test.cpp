// F9 on projects written the way C users write them, with the real preprocessor and compiler:
// every located message names the file, line and column it is about, as the message list
// locates it and the editor's caret lands on it; and the symbol file's line table counts the
// lines the same way.
#include "build_driver.hpp"

#include "real_tools.hpp"
#include "symbol_file.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace tarn::build {
namespace {

using Files = std::vector<std::pair<QString, QByteArray>>;

class BuildLocationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = RealTools();
    if (!HaveRealTools(tools_)) GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    QDir root(dir_.path());
    ASSERT_TRUE(root.mkpath("prog/Interpreter") && root.mkpath("prj"));
    write("prog/Interpreter/interp_kaldo.bin", QByteArray(4096, 'x'));
  }
  void write(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QFileInfo(name).path()));
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString file(const QString& name) const { return QDir::cleanPath(dir_.filePath("prj/" + name)); }

  // Builds a project of the given files in a fresh project folder; sources are the project's
  // files (the rest are headers).
  BuildResult build(const Files& files, const QStringList& sources, int options = 0) {
    QDir(dir_.filePath("prj")).removeRecursively();
    for (const auto& [name, text] : files) write("prj/" + name, text);
    BuildProject project;
    project.chip = 1;
    project.options = options;
    project.language = 2;
    project.folder = dir_.filePath("prj");
    project.name = "demo";
    project.program_folder = dir_.filePath("prog");
    for (const QString& s : sources) project.files << file(s);
    log_.clear();
    BuildDriver driver(log_, tools_);
    return driver.run(project);
  }

  // Each located message as "<file>:<line>@<index> <character>": the file relative to the
  // project folder, the line, and the character the caret lands on in that line (its index).
  QStringList carets() const {
    QStringList out;
    for (int i = 0; i < log_.size(); ++i) {
      const std::optional<MessageLocation> loc = log_.location(i);
      if (!loc) continue;
      QFile f(loc->path);
      EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << loc->path.toStdString();
      const QList<QByteArray> lines = f.readAll().split('\n');
      const QString text = QString::fromUtf8(lines.value(loc->line - 1));
      const int index = ColumnIndex(text, loc->column);
      out << QString("%1:%2@%3 %4")
                 .arg(QDir(dir_.filePath("prj")).relativeFilePath(loc->path))
                 .arg(loc->line)
                 .arg(index)
                 .arg(text.mid(index, 1));
    }
    return out;
  }
  QString dump() const { return log_.lines().join("\n"); }

  QTemporaryDir dir_;
  BuildTools tools_;
  MessageLog log_;
};

struct LocationCase {
  const char* what;
  Files files;
  QStringList sources;
  QStringList carets;
};

TEST_F(BuildLocationsTest, MessagesPointAtTheTrueFileLineAndColumn) {
  const LocationCase cases[] = {
      {"an include beside its includer at the third level",
       {{"main.tc", "#include \"inc/outer.h\"\nvoid main(void) {\n  deep = 1;\n}\n"},
        {"inc/outer.h", "#include \"sub/inner.h\"\n"},
        {"inc/sub/inner.h", "#include \"deep.h\"\n"},
        {"inc/sub/deep.h", "int deep;\nvoid f(void) {\n  deep = = 2;\n}\n"}},
       {"main.tc"},
       {"inc/sub/deep.h:3@9 ="}},
      {"a source in a subfolder finds its neighbour first, then the project folder",
       {{"src/app.tc",
         "#include \"app.h\"\n#include \"common.h\"\nvoid main(void) {\n  a = c;\n  a = = 1;\n}\n"},
        {"src/app.h", "int a;\n"},
        {"app.h", "int a = = 0;\n"},
        {"common.h", "int c;\n"}},
       {"src/app.tc"},
       {"src/app.tc:5@6 ="}},
      {"an include found nowhere is named",
       {{"main.tc", "#include \"inc/outer.h\"\nvoid main(void) {}\n"},
        {"inc/outer.h", "int o;\n#include \"gone.h\"\n"}},
       {"main.tc"},
       {"inc/outer.h:2@0 #"}},
      {"comments that span lines on directive lines",
       {{"main.tc",
         "#define LIMIT 1\n#ifdef LIMIT /* a comment\n   on two lines */\nint a;\n#endif\n"
         "#include \"a.h\" /* and\n   more */\nvoid main(void) {\n  a = b;\n  a = = 1;\n}\n"},
        {"a.h",
         "#ifndef A_H /* a guard\n   */\n#define A_H\nint b;\nvoid g(void) {\n  b = = 2;\n}\n"
         "#endif\n"}},
       {"main.tc"},
       {"a.h:6@6 =", "main.tc:10@6 ="}},
      {"guarded headers that include each other",
       {{"main.tc", "#include \"a.h\"\n#include \"b.h\"\nvoid main(void) {}\n"},
        {"a.h",
         "#ifndef A_H\n#define A_H\n#include \"b.h\"\nint a;\nvoid fa(void) { a = = 1; }\n"
         "#endif\n"},
        {"b.h",
         "#ifndef B_H\n#define B_H\n#include \"a.h\"\nint b;\nvoid fb(void) { b = = 1; }\n"
         "#endif\n"}},
       {"main.tc"},
       {"b.h:5@20 =", "a.h:5@20 ="}},
      {"columns after comments",
       {{"main.tc",
         "int a;\nvoid f1(void) {\n  a = /* x */ = 1;\n}\nvoid f2(void) {\n\ta /* a\ttab */ = = "
         "2;\n}\n"
         "void f3(void) {\n  /* spans\n     lines */ a = = 3;\n}\n"}},
       {"main.tc"},
       {"main.tc:3@14 =", "main.tc:6@17 =", "main.tc:10@18 ="}},
      {"TarnBasic: comments on directive lines and before the error",
       {{"prog.tbas",
         "' it's a comment\n#ifdef BASIC ' a note\n#endif /* spans\n   lines */\n"
         "Sub helper(v As Integer) As Integer\n    v = /* x */ = v\n    Return v * 2\nEnd Sub\n"}},
       {"prog.tbas"},
       {"prog.tbas:6@16 ="}},
  };
  for (const LocationCase& c : cases) {
    const BuildResult r = build(c.files, c.sources);
    EXPECT_TRUE(r.finished) << c.what;
    EXPECT_EQ(carets().join(" | ").toStdString(), c.carets.join(" | ").toStdString())
        << c.what << "\n"
        << dump().toStdString();
    // F9 opens the first of them.
    EXPECT_EQ(r.first_location, log_.FindMessageLocation(0, +1)) << c.what;
  }
}

TEST_F(BuildLocationsTest, AMissingIncludeIsNamedInItsMessage) {
  build({{"main.tc", "#include \"inc/outer.h\"\nvoid main(void) {}\n"},
         {"inc/outer.h", "int o;\n#include \"gone.h\"\n"}},
        {"main.tc"});
  const int at = log_.FindMessageLocation(0, +1);
  ASSERT_NE(at, -1) << dump().toStdString();
  EXPECT_TRUE(log_.line(at).endsWith("include file not found: gone.h")) << dump().toStdString();
}

TEST_F(BuildLocationsTest, LineTableCountsTheLinesOfTheSource) {
  // The statements stand on lines 9 and 10 (0-based 8 and 9), after two comments that span
  // lines on directive lines.
  const BuildResult r =
      build({{"main.tc",
              "#define LIMIT 1\n#ifdef LIMIT /* a comment\n   on two lines */\nint a;\n#endif\n"
              "#include \"a.h\" /* and\n   more */\nvoid main(void) {\n  a = 1;\n  b = 2;\n}\n"},
             {"a.h", "int b;\n"}},
            {"main.tc"}, 1);
  ASSERT_TRUE(r.succeeded) << dump().toStdString();
  symbol_file symbols;
  std::string error;
  ASSERT_TRUE(load_symbol_file(file("demo.tcsym").toStdString(), symbols, &error)) << error;
  ASSERT_TRUE(symbols.has_lines);
  int main_index = -1;
  for (size_t i = 0; i < symbols.files.size(); ++i)
    if (QString::fromStdString(symbols.files[i]) == file("main.tc")) main_index = int(i);
  ASSERT_NE(main_index, -1);
  std::set<int> lines;
  for (const TLineEntry& entry : symbols.lines)
    if (entry.file_index == main_index) lines.insert(entry.line);
  EXPECT_TRUE(lines.count(8) && lines.count(9));
  // Nothing of main.tc is placed before the function's first line or after its last.
  EXPECT_GE(*lines.begin(), 7);
  EXPECT_LE(*lines.rbegin(), 10);
}

}  // namespace
}  // namespace tarn::build
