// A mixed project (golden/: TarnC with a header that includes another, TarnBasic, and two
// assembler files that make one routine) built with the real preprocessor, compiler and
// assembler; its byte code is compared byte for byte with the checked-in golden/mixed.bc.
//
// When the compiler's or the assembler's output changes on purpose, regenerate the file and
// look at the difference before committing it:
//   TARN_WRITE_GOLDEN=1 build/tests/build/build_tests --gtest_filter='BuildGolden.*'
#include "build_driver.hpp"
#include "build_texts.hpp"
#include "golden_project.hpp"
#include "real_tools.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::build {
namespace {

constexpr int kEnglish = 2;

TEST(BuildGolden, MixedProjectByteCodeMatchesByteForByte) {
  const BuildTools tools = RealTools();
  if (!HaveRealTools(tools)) GTEST_SKIP() << "gpp or avra missing";

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  BuildProject project;
  project.files = golden::SetUpProject(TARN_GOLDEN_DIR, dir.path());
  ASSERT_FALSE(project.files.isEmpty());
  project.chip = golden::kChip;
  project.options = golden::kOptions;
  project.language = kEnglish;
  project.folder = dir.filePath("prj");
  project.name = golden::kName;
  project.program_folder = dir.filePath("prog");

  MessageLog log;
  BuildDriver driver(log, tools);
  driver.setClock(golden::Clock);
  const BuildResult result = driver.run(project);
  const std::string lines = log.lines().join("\n").toStdString();
  ASSERT_TRUE(result.finished && result.box.isEmpty()) << result.box.toStdString() << lines;
  ASSERT_EQ(log.lines().last(), BuildText("IDS_86", kEnglish)) << lines;

  const QByteArray built = golden::ReadAll(dir.filePath("prj/mixed.bc"));
  const QString golden_file = golden::GoldenFile(TARN_GOLDEN_DIR);
  if (qEnvironmentVariableIsSet("TARN_WRITE_GOLDEN")) {
    QFile out(golden_file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(built);
    GTEST_SKIP() << "wrote " << golden_file.toStdString();
  }
  const QByteArray expected = golden::ReadAll(golden_file);
  ASSERT_FALSE(expected.isEmpty()) << "missing " << golden_file.toStdString();
  EXPECT_EQ(golden::FirstDifference(built, expected), -1)
      << "built " << built.size() << " bytes, expected " << expected.size();
}

}  // namespace
}  // namespace tarn::build
