// Messages and the symbol file's line table of projects whose files include headers, built
// with the real preprocessor and compiler: every location names the file and line it came from,
// however many #include lines stand before it.
#include "build_driver.hpp"
#include "real_tools.hpp"
#include "symbol_file.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace tarn::build {
namespace {

constexpr int kEnglish = 2;

class IncludeLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = RealTools();
    if (!HaveRealTools(tools_)) GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prog/Interpreter") &&
                QDir(dir_.path()).mkpath("prj/sub"));
    write("prog/Interpreter/interp_kaldo.bin", QByteArray(4097, '\x5a'));
    project_.chip = 1;
    project_.language = kEnglish;
    project_.folder = dir_.filePath("prj");
    project_.name = "inc";
    project_.program_folder = dir_.filePath("prog");
  }
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QString file(const QString& name) const { return dir_.filePath("prj/" + name); }
  BuildResult build() {
    BuildDriver driver(log_, tools_);
    return driver.run(project_);
  }
  QString dump() const { return log_.lines().join("\n"); }
  // The located message lines as "<path relative to the project>:<line>", blank between.
  std::string locations() const {
    QStringList out;
    for (int i = 0; i < log_.size(); ++i)
      if (const std::optional<MessageLocation> loc = log_.location(i))
        out << QString("%1:%2")
                   .arg(QDir(project_.folder).relativeFilePath(loc->path))
                   .arg(loc->line);
    return out.join(' ').toStdString();
  }

  QTemporaryDir dir_;
  BuildTools tools_;
  BuildProject project_;
  MessageLog log_;
};

// A project of two TarnC files and a TarnBasic file. main.tc includes three headers, one of
// which includes two more and one of which lies in sub/ and includes a header beside it;
// second.tc and util.tbas include two each. "SLOT" lines are where the cases put a fault.
const std::map<QString, QByteArray> kSlotted = {
    {"main.tc",
     "int a;\n#include \"h1.h\"\nSLOT\n#include \"h2.h\"\nSLOT\n#include \"sub/h3.h\"\nSLOT\n"
     "void main(void) {\n  a = h1 + h2 + n1 + n2 + h3 + h4;\n}\n"},
    {"h1.h", "int h1;\nSLOT\n"},
    {"h2.h", "int h2;\n#include \"n1.h\"\nSLOT\n#include \"n2.h\"\nSLOT\n"},
    {"n1.h", "int n1;\nSLOT\n"},
    {"n2.h", "SLOT\nint n2;\n"},
    {"sub/h3.h", "int h3;\n#include \"h4.h\"\nSLOT\n"},
    {"sub/h4.h", "int h4;\nSLOT\n"},
    {"second.tc",
     "// the second file\n#include \"s1.h\"\nSLOT\n#include \"s2.h\"\nSLOT\n"
     "int second(int v) {\n  return v + s1 + s2;\n}\n"},
    {"s1.h", "int s1;\nSLOT\n"},
    {"s2.h", "int s2;\nSLOT\n"},
    {"util.tbas",
     "' TarnBasic helpers\n#include \"b1.tbas\"\nSLOT\n#include \"b2.tbas\"\nSLOT\n"
     "Sub twice(v As Integer) As Integer\n    Return v * 2 + b1 + b2\nEnd Sub\n"},
    {"b1.tbas", "Dim b1 As Integer\nSLOT\n"},
    {"b2.tbas", "Dim b2 As Integer\nSLOT\n"},
};

bool isBasic(const QString& name) {
  return name.endsWith(".tbas");
}

TEST_F(IncludeLinesTest, EveryFaultNamesItsFileAndLine) {
  // Writes the project with every slot empty (a comment) but one.
  const auto arrange = [&](const QString& faulty, int fault_line, const QByteArray& tc_fault,
                           const QByteArray& basic_fault) {
    for (const auto& [name, text] : kSlotted) {
      QList<QByteArray> lines = text.split('\n');
      for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] != "SLOT") continue;
        const bool here = name == faulty && i + 1 == fault_line;
        lines[i] = isBasic(name) ? (here ? basic_fault : "' slot") : (here ? tc_fault : "// slot");
      }
      write("prj/" + name, lines.join('\n'));
    }
  };
  project_.files = {file("main.tc"), file("second.tc"), file("util.tbas")};

  arrange({}, 0, {}, {});
  BuildResult r = build();
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.first_location, -1) << dump().toStdString();
  EXPECT_TRUE(QFileInfo::exists(file("inc.bc"))) << dump().toStdString();

  // Every slot: on the line after each #include, inside each header (also after its own
  // includes), in the second project file and in TarnBasic.
  for (const auto& [name, text] : kSlotted) {
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i] != "SLOT") continue;
      const std::string expected = QString("%1:%2").arg(name).arg(i + 1).toStdString();
      // The compiler's syntax error, and the preprocessor's own error for a missing header.
      arrange(name, i + 1, "int bad = ;", "Dim = 3");
      build();
      EXPECT_EQ(locations().substr(0, locations().find(' ')), expected) << "compiler\n"
                                                                        << dump().toStdString();
      arrange(name, i + 1, "#include \"nowhere.h\"", "#include \"nowhere.h\"");
      build();
      EXPECT_EQ(locations(), expected) << "preprocessor\n" << dump().toStdString();
      // A warning lets the preprocessor go on to the end.
      arrange(name, i + 1, "#warning careful", "#warning careful");
      build();
      EXPECT_EQ(locations(), expected) << "warning\n" << dump().toStdString();
    }
  }
}

// The project's sources with each #include line replaced by the header's text, recursively;
// origins[i] says where line i of the result came from.
struct Pasted {
  QByteArray text;
  QList<std::pair<QString, int>> origins;  // absolute path, 0-based line
};

void paste(const QString& path, Pasted& out) {
  static const QRegularExpression kInclude(R"re(^\s*#include\s+"([^"]+)"\s*$)re");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  const QList<QByteArray> lines = f.readAll().split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    if (i == lines.size() - 1 && lines[i].isEmpty()) break;
    const QRegularExpressionMatch m = kInclude.match(QString::fromUtf8(lines[i]));
    if (m.hasMatch()) {
      paste(QDir::cleanPath(QFileInfo(path).dir().filePath(m.captured(1))), out);
      continue;
    }
    out.text += lines[i] + '\n';
    out.origins.append({path, i});
  }
}

using LineKey = std::tuple<std::string, int, uint32_t>;  // file, line, address

std::vector<LineKey> lineTable(const QString& sym_path,
                               const std::map<std::string, Pasted>& pasted = {}) {
  symbol_file sym;
  std::string error;
  EXPECT_TRUE(load_symbol_file(sym_path.toStdString(), sym, &error)) << error;
  EXPECT_TRUE(sym.has_lines);
  std::vector<LineKey> out;
  for (const TLineEntry& e : sym.lines) {
    EXPECT_LT(e.file_index, sym.files.size());
    if (e.file_index >= sym.files.size()) continue;
    std::string name = sym.files[e.file_index];
    int line = e.line;
    if (const auto it = pasted.find(name); it != pasted.end()) {
      EXPECT_LT(line, it->second.origins.size()) << name;
      if (line >= it->second.origins.size()) continue;
      name = it->second.origins[line].first.toStdString();
      line = it->second.origins[line].second;
    }
    out.emplace_back(name, line, e.address);
  }
  return out;
}

TEST_F(IncludeLinesTest, LineTableEqualsThatOfThePastedSources) {
  const std::map<QString, QByteArray> sources = {
      {"main.tc",
       "int a;\n#include \"h1.h\"\nint b;\n#include \"h2.h\"\n\nint c;\n#include \"sub/h3.h\"\n"
       "void main(void) {\n  a = f1(1);\n  b = f2(a);\n  c = f3(b) + twice(c);\n"
       "  a = second(c);\n}\n"},
      {"h1.h", "int f1(int v) {\n  return v + 1;\n}\n"},
      {"h2.h",
       "#include \"n1.h\"\nint f2(int v) {\n  v = n1(v);\n#include \"n2.h\"\n  return v;\n}\n"},
      {"n1.h", "int n1(int v) {\n  return v * 3;\n}\n"},
      {"n2.h", "  v = v - 1;\n  v = v + 2;\n"},
      {"sub/h3.h", "#include \"h4.h\"\nint f3(int v) {\n  return f4(v) + 2;\n}\n"},
      {"sub/h4.h", "int f4(int v) {\n  return v - 5;\n}\n"},
      {"second.tc",
       "#include \"s1.h\"\n#include \"s2.h\"\nint second(int v) {\n  v = s1(v);\n"
       "  return s2(v);\n}\n"},
      {"s1.h", "int s1(int v) {\n  return v + 7;\n}\n"},
      {"s2.h", "int s2(int v) {\n  return v + 8;\n}\n"},
      {"util.tbas",
       "' helpers\n#include \"b1.tbas\"\n#include \"b2.tbas\"\nSub twice(v As Integer) As Integer\n"
       "    v = b1(v)\n    Return b2(v)\nEnd Sub\n"},
      {"b1.tbas", "Sub b1(v As Integer) As Integer\n    Return v + 1\nEnd Sub\n"},
      {"b2.tbas", "Sub b2(v As Integer) As Integer\n    Return v * 2\nEnd Sub\n"},
  };
  const QStringList project_files = {"main.tc", "second.tc", "util.tbas"};
  for (const auto& [name, text] : sources) write("prj/" + name, text);
  project_.options = 1;  // debug: the symbol file carries the line table
  project_.files.clear();
  for (const QString& name : project_files) project_.files << file(name);
  BuildResult r = build();
  ASSERT_TRUE(r.finished) << r.box.toStdString();
  ASSERT_EQ(r.first_location, -1) << dump().toStdString();
  const std::vector<LineKey> included = lineTable(file("inc.tcsym"));
  ASSERT_FALSE(included.empty());

  // The same program with every header pasted in, in a folder of its own.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("flat"));
  std::map<std::string, Pasted> pasted;
  BuildProject flat = project_;
  flat.folder = dir_.filePath("flat");
  flat.files.clear();
  for (const QString& name : project_files) {
    Pasted p;
    paste(file(name), p);
    const QString path = dir_.filePath("flat/" + name);
    write("flat/" + name, p.text);
    ASSERT_FALSE(p.text.contains("#include"));
    pasted[path.toStdString()] = p;
    flat.files << path;
  }
  MessageLog flat_log;
  BuildDriver driver(flat_log, tools_);
  r = driver.run(flat);
  ASSERT_TRUE(r.finished) << r.box.toStdString();
  ASSERT_EQ(r.first_location, -1) << flat_log.lines().join("\n").toStdString();
  EXPECT_EQ(included, lineTable(dir_.filePath("flat/inc.tcsym"), pasted));
}

}  // namespace
}  // namespace tarn::build
