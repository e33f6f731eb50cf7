// The rules of the project's file list: adding, removing, moving and renaming files and the
// project.

#include "project.hpp"
#include "project_test_host.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tarn::project {
namespace {

using testing::ReadFile;
using testing::RecordingHost;
using testing::WriteFile;

// Starts each test with an open project "p" holding four real files in a known order. Every file
// contains its own name, so after a rename the content tells which file it was. The project is
// left modified, so a test that wants to see whether a call changes it first sets prj_state to 1.
class ProjectListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    host.new_file = root + "p.tprj";
    ASSERT_TRUE(project.NewProject("p"));
    for (const char* f : {"a.tc", "b.tc", "c.tc", "d.tc"}) {
      WriteFile(root + f, f);
      ASSERT_EQ(project.AddFileToProject(root + f), kAdded);
    }
    // Messages from the setup are dropped, so the counts in the tests start at zero.
    host.messages.clear();
  }
  // The list as bare file names, so that order can be compared without the temporary root.
  QStringList names() const {
    QStringList out;
    for (const QString& f : project.prj_files) out << QFileInfo(f).fileName();
    return out;
  }

  QTemporaryDir dir;
  QString root;
  // Must stay above the project, which points to it and is destroyed first.
  RecordingHost host;
  Project project{&host};
};

TEST_F(ProjectListTest, AddRefusesACaseVariantDuplicate) {
  project.prj_state = 1;
  // Paths are compared without regard to case and after cleaning, so "B.TC" and "./b.tc" both
  // match "b.tc". Each refusal is told and leaves the project unmodified.
  EXPECT_EQ(project.AddFileToProject(root + "B.TC"), kAlreadyInProject);
  EXPECT_EQ(project.AddFileToProject(root + "./b.tc"), kAlreadyInProject);
  EXPECT_EQ(host.messages.size(), 2);
  EXPECT_EQ(project.prj_state, 1);
  EXPECT_EQ(project.prj_files.size(), 4);
}

TEST_F(ProjectListTest, RemoveThenAddLandsLast) {
  project.prj_state = 1;
  ASSERT_TRUE(project.RemoveFile(0));
  EXPECT_EQ(project.prj_state, 2);
  // The removed file can be added again but does not get its old place back; it goes to the end.
  EXPECT_EQ(project.AddFileToProject(root + "a.tc"), kAdded);
  EXPECT_EQ(names(), QStringList({"b.tc", "c.tc", "d.tc", "a.tc"}));
  EXPECT_FALSE(project.RemoveFile(-1));
  // Four files have indexes 0 to 3, so 4 is just past the end.
  EXPECT_FALSE(project.RemoveFile(4));
  EXPECT_TRUE(QFileInfo::exists(root + "a.tc"));  // the file on disk stays
}

TEST_F(ProjectListTest, MoveLimits) {
  struct Case {
    int index;
    bool up;
    // The file's new index, or -1 when it cannot move: {2, false} moves "c.tc" down past "d.tc"
    // and gives 3.
    int result;
    QStringList order;
  };
  const Case cases[] = {
      {0, true, -1, {"a.tc", "b.tc", "c.tc", "d.tc"}},
      {3, false, -1, {"a.tc", "b.tc", "c.tc", "d.tc"}},
      {2, false, 3, {"a.tc", "b.tc", "d.tc", "c.tc"}},
      {1, true, 0, {"b.tc", "a.tc", "c.tc", "d.tc"}},
      {-1, true, -1, {"a.tc", "b.tc", "c.tc", "d.tc"}},
      {4, true, -1, {"a.tc", "b.tc", "c.tc", "d.tc"}},
  };
  const QStringList start = project.prj_files;
  for (const Case& c : cases) {
    // Each case starts from the original order and an unmodified project. Otherwise a successful
    // move would change what the next index means.
    project.prj_files = start;
    project.prj_state = 1;
    EXPECT_EQ(project.MoveProjectFile(c.index, c.up), c.result) << c.index << c.up;
    EXPECT_EQ(names(), c.order) << c.index << c.up;
    // Only a move that happens marks the project modified.
    EXPECT_EQ(project.prj_state, c.result < 0 ? 1 : 2);
  }
}

TEST_F(ProjectListTest, RenameFile) {
  WriteFile(root + "taken.tc", "x");
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"sub/x.tc", false}, {"..\\x.tc", false}, {"taken.tc", false},
      {"", false},         {"..", false},       {"renamed.tc", true},
  };
  // The cases act on the same entry in turn. The refused names leave "b.tc" in place, so the valid
  // one at the end still finds it.
  for (const Case& c : cases) {
    host.messages.clear();
    EXPECT_EQ(project.RenameFile(1, QString::fromUtf8(c.name)), c.ok) << c.name;
    EXPECT_EQ(host.messages.size(), c.ok ? 0 : 1) << c.name;
  }
  EXPECT_EQ(names(), QStringList({"a.tc", "renamed.tc", "c.tc", "d.tc"}));
  // The content is still "b.tc", so the file itself was moved and not created anew.
  EXPECT_EQ(ReadFile(root + "renamed.tc"), "b.tc");
  EXPECT_FALSE(QFileInfo::exists(root + "b.tc"));
  EXPECT_EQ(ReadFile(root + "taken.tc"), "x");
  // The host is told both paths, the old one and the new one.
  EXPECT_EQ(host.renamed, QStringList{root + "b.tc -> " + root + "renamed.tc"});
  // The rename saved the project.
  EXPECT_TRUE(ReadFile(root + "p.tprj").contains("renamed.tc"));
  // A file missing on disk cannot be renamed.
  QFile::remove(root + "c.tc");
  EXPECT_FALSE(project.RenameFile(2, "z.tc"));
  // A failed rename leaves the list entry as it was.
  EXPECT_EQ(names().at(2), "c.tc");
}

TEST_F(ProjectListTest, RenameProject) {
  ASSERT_TRUE(project.SaveProject());
  // A project name follows the same rule as a file name: no separators.
  EXPECT_FALSE(project.RenameProject("a/b"));
  EXPECT_EQ(project.prj_name, "p");
  ASSERT_TRUE(project.RenameProject("q"));
  EXPECT_EQ(project.prj_name, "q");
  EXPECT_EQ(project.prj_path, root + "p.tprj");  // the file keeps its name
  // Nothing is saved by hand after the rename, so the new name in the file comes from
  // RenameProject.
  const QByteArray text = ReadFile(root + "p.tprj");
  EXPECT_TRUE(text.contains("<PrjName value=\"q\"/>")) << text.constData();
  EXPECT_TRUE(text.contains("d.tc"));
}

TEST_F(ProjectListTest, NothingWithoutAProject) {
  // Marked unchanged so that the close has nothing to save.
  project.prj_state = 1;
  ASSERT_TRUE(project.CloseProject());
  // After the close every change is refused with its own failure value: kNoProject, false or -1.
  EXPECT_EQ(project.AddFileToProject(root + "a.tc"), kNoProject);
  EXPECT_FALSE(project.RemoveFile(0));
  EXPECT_EQ(project.MoveProjectFile(0, false), -1);
  EXPECT_FALSE(project.RenameProject("x"));
}

}  // namespace
}  // namespace tarn::project
