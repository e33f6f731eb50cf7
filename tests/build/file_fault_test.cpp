// A syntax error stays in the file that holds it, with the real preprocessor and compiler:
// the next project file is read in its own dialect with its own name and lines, so one fault
// gives one located message, at a line of its own file.
#include "build_driver.hpp"

#include "real_tools.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarn::build {
namespace {

using Files = std::vector<std::pair<QString, QByteArray>>;

class FileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = RealTools();
    if (!HaveRealTools(tools_)) GTEST_SKIP() << "gpp or avra missing";
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("prog/Interpreter"));
    QFile image(dir_.filePath("prog/Interpreter/interp_kaldo.bin"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(4096, 'x'));
  }

  // Builds a project of the given files, all of them project files, in this order.
  void build(const Files& files) {
    QDir prj(dir_.filePath("prj"));
    prj.removeRecursively();
    ASSERT_TRUE(prj.mkpath("."));
    BuildProject project;
    project.chip = 1;
    project.language = 2;
    project.folder = prj.path();
    project.name = "demo";
    project.program_folder = dir_.filePath("prog");
    for (const auto& [name, text] : files) {
      QFile f(prj.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
      if (!name.endsWith(".h")) project.files << prj.filePath(name);
    }
    log_.clear();
    BuildDriver driver(log_, tools_);
    driver.run(project);
  }

  // Each located message as "<file>:<line>", the file relative to the project folder.
  QStringList locations() const {
    QStringList out;
    for (int i = 0; i < log_.size(); ++i)
      if (const std::optional<MessageLocation> loc = log_.location(i))
        out << QString("%1:%2")
                   .arg(QDir(dir_.filePath("prj")).relativeFilePath(loc->path))
                   .arg(loc->line);
    return out;
  }
  QString dump() const { return log_.lines().join("\n"); }

  QTemporaryDir dir_;
  BuildTools tools_;
  MessageLog log_;
};

const QByteArray kTarnCFault = "void main(void)\n{\nint x;\nx = 1\n}\n";
const QByteArray kTarnCClean = "int c;\nvoid helper(void)\n{\n    c = 2;\n}\n";
const QByteArray kBasicFault =
    "Dim y As Integer\nSub Foo()\n    If y = 2 Then\n        y = 3\nEnd Sub\n";
const QByteArray kBasicClean = "Dim z As Integer\nSub Bar()\n    z = 2\nEnd Sub\n";

struct FaultCase {
  const char* what;
  Files files;
  QStringList locations;
};

TEST_F(FileFaultTest, OneFaultOneMessageInItsOwnFile) {
  const FaultCase cases[] = {
      {"a TarnC fault, then TarnBasic",
       {{"a.tc", kTarnCFault}, {"b.tbas", "Dim y As Integer\nSub Foo()\n    y = 2\nEnd Sub\n"}},
       {"a.tc:5"}},
      {"a TarnC fault, then TarnC", {{"a.tc", kTarnCFault}, {"c.tc", kTarnCClean}}, {"a.tc:5"}},
      {"a TarnBasic fault, then TarnC",
       {{"b.tbas", kBasicFault}, {"c.tc", kTarnCClean}},
       {"b.tbas:5"}},
      {"a TarnBasic fault, then TarnBasic",
       {{"b.tbas", kBasicFault}, {"d.tbas", kBasicClean}},
       {"b.tbas:5"}},
      {"a TarnC file that ends inside its function",
       {{"a.tc", "void main(void)\n{\n    int x;\n    x = 1;\n\n"}, {"d.tbas", kBasicClean}},
       {"a.tc:4"}},
      {"a TarnBasic file that ends inside its Sub",
       {{"b.tbas", "Sub Foo()\n    Dim y As Integer\n    y = 2\n' the end\n"},
        {"c.tc", kTarnCClean}},
       {"b.tbas:3"}},
      {"a header that ends inside a declaration",
       {{"a.tc", "#include \"h.h\"\nint a;\nvoid main(void)\n{\n    a = 1;\n}\n"},
        {"h.h", "int h1;\nint h2\n"},
        {"d.tbas", kBasicClean}},
       {"h.h:2"}},
      {"a fault in each file",
       {{"a.tc", kTarnCFault}, {"b.tbas", kBasicFault}, {"c.tc", "int c;\nint d = ;\n"}},
       {"a.tc:5", "b.tbas:5", "c.tc:2"}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.files);
    EXPECT_EQ(locations(), c.locations) << dump().toStdString();
  }
}

}  // namespace
}  // namespace tarn::build
