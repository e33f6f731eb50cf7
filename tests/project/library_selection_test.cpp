// The library selection: names as the list keeps them, defaults, the update from the settings,
// and the saver that moves a selection between stores.

#include "library_selection.hpp"
#include "trs_storage.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tarn::project {
namespace {

// Gives each test a fresh temporary folder with two places a library can live: "prog/Libraries",
// where a file is known by its bare name, and "elsewhere", which needs a full path. The files are
// empty, since the tests only look at names and at whether a file exists. Everything is deleted
// with the fixture.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    program = dir.path() + QStringLiteral("/prog/");
    QDir().mkpath(program + QStringLiteral("Libraries"));
    QDir().mkpath(dir.path() + QStringLiteral("/elsewhere"));
    touch(program + QStringLiteral("Libraries/IntFunc_Lib.tc"));
    touch(program + QStringLiteral("Libraries/LCD_Lib.tc"));
    touch(dir.path() + QStringLiteral("/elsewhere/Mine.tc"));
  }
  // ASSERT_TRUE returns from the function it stands in, so this helper must return void. Opening
  // for writing creates the file, and the QFile destructor closes it.
  static void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QTemporaryDir dir;
  // Ends in "/", so the tests append "Libraries/..." to it directly.
  QString program;
};

TEST_F(LibraryTest, NormalizePath) {
  struct Case {
    QString name;
    QString stored;
    bool exists;
  };
  const QString other = dir.path() + QStringLiteral("/elsewhere/Mine.tc");
  const Case cases[] = {
      {QStringLiteral("IntFunc_Lib.tc"), QStringLiteral("IntFunc_Lib.tc"), true},
      {QStringLiteral("Missing.tc"), QStringLiteral("Missing.tc"), false},
      // A full path into the library folder is kept by its bare name.
      {program + QStringLiteral("Libraries/LCD_Lib.tc"), QStringLiteral("LCD_Lib.tc"), true},
      {program + QStringLiteral("Libraries/../Libraries/LCD_Lib.tc"), QStringLiteral("LCD_Lib.tc"),
       true},
      {other, other, true},
      // Only "/" separates folders: a name with "\" in it is a bare name in the library folder.
      {QString(other).replace('/', '\\'), QString(other).replace('/', '\\'), false},
      {QString(), QString(), false},
  };
  // The stored name and the existence check are separate results: "Missing.tc" keeps its name
  // although no such file was made.
  for (const Case& c : cases) {
    const NormalizedLibrary n = NormalizeLibraryPath(c.name, program);
    EXPECT_EQ(n.stored, c.stored) << c.name.toStdString();
    EXPECT_EQ(n.exists, c.exists) << c.name.toStdString();
  }
  // The full path is built without asking whether the file is there: X.tc was never created.
  EXPECT_EQ(LibraryFullPath(QStringLiteral("X.tc"), program), program + "Libraries/X.tc");
}

// A relative path with a folder resolves against the program folder, not against the folder the
// program happened to be started in.
TEST_F(LibraryTest, RelativePathResolvesAgainstTheProgramFolder) {
  ASSERT_TRUE(QDir().mkpath(program + "mine"));
  QFile file(program + "mine/Rel.tc");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QTemporaryDir elsewhere;
  const QString started_in = QDir::currentPath();
  // The current folder belongs to the whole process, so it is changed only around the call and put
  // back before the checks. The empty folder has no "mine/Rel.tc", so a lookup against it would
  // give exists as false.
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  const NormalizedLibrary n = NormalizeLibraryPath(QStringLiteral("mine/Rel.tc"), program);
  QDir::setCurrent(started_in);
  EXPECT_EQ(n.full_path, QDir::cleanPath(program + "mine/Rel.tc"));
  EXPECT_TRUE(n.exists);
}

TEST_F(LibraryTest, DefaultsAreSortedWithIntFuncSelected) {
  LibrarySelection s;
  EXPECT_TRUE(FillDefaults(s));
  EXPECT_EQ(s.items, QStringList({"DCF_Lib.tc", "IntFunc_Lib.tc", "Key_Lib.tc", "LCD_Lib.tc",
                                  "String_Lib.tc"}));
  EXPECT_EQ(s.flags, QStringList({"0", "1", "0", "0", "0"}));
  // The second call returns false because the selection is already filled.
  EXPECT_FALSE(FillDefaults(s));
  EXPECT_EQ(SelectedLibraryPaths(s, program), QStringList{program + "Libraries/IntFunc_Lib.tc"});
}

// Flags belong to items by index, and an item beyond the end of the flag list counts as not
// selected.
TEST_F(LibraryTest, ShortFlagListMeansNotSelected) {
  LibrarySelection s;
  s.items = {"a.tc", "b.tc", "c.tc"};
  s.flags = {"0", "1"};
  EXPECT_FALSE(s.isSelected(0));
  EXPECT_TRUE(s.isSelected(1));
  EXPECT_FALSE(s.isSelected(2));
  // The order ignores case, so "B2.tc" lands at index 2, between "b.tc" and "c.tc". The insert
  // also fills the gap in the flags: "c.tc", which had none, gets its own "0".
  EXPECT_EQ(s.insertSorted("B2.tc", true), 2);
  EXPECT_EQ(s.items, QStringList({"a.tc", "b.tc", "B2.tc", "c.tc"}));
  EXPECT_EQ(s.flags, QStringList({"0", "1", "1", "0"}));
}

TEST_F(LibraryTest, SaverRoundTripAndSwitching) {
  TrsStorage settings;
  TrsStorage project;
  LibrarySelection s;
  FillDefaults(s);
  s.insertSorted(dir.path() + "/elsewhere/Mine.tc", true);
  SaveLibrarySelection(settings, s);
  // Five defaults and one added path make six lines, and the last one ends in "\r\n" too.
  EXPECT_EQ(settings.ReadString(LibraryItemsKey(), QString()).count("\r\n"), 6);
  EXPECT_EQ(LoadLibrarySelection(settings), s);
  // An empty store loads as an empty selection; the defaults are not put in here.
  EXPECT_EQ(LoadLibrarySelection(project), LibrarySelection());

  LibrarySelection live;
  // The saver works on "live" itself: loading fills it, and a later change to it is what gets
  // saved.
  LibrarySaver saver(live);
  saver.SetStorage(&settings);
  saver.LoadValues();
  EXPECT_EQ(live, s);
  ASSERT_EQ(live.items.at(1), "DCF_Lib.tc");  // a full path sorts first
  live.setSelected(1, true);
  // Switching the store leaves "live" as it is, so the flag set just before goes to the project
  // and the settings keep their old one.
  saver.SetStorage(&project);
  saver.SaveValues();
  EXPECT_TRUE(LoadLibrarySelection(project).isSelected(1));
  EXPECT_FALSE(LoadLibrarySelection(settings).isSelected(1));
}

TEST_F(LibraryTest, LoadSortsAndKeepsFlagsWithTheirNames) {
  TrsStorage store;
  store.WriteString(LibraryItemsKey(), "zeta.tc\r\n\r\nAlpha.tc\r\n");
  // The flags follow the stored order, so "1" belongs to "zeta.tc". Sorting the names alone would
  // hand it to "Alpha.tc"; the blank line gives no item.
  store.WriteString("\\LibraryForm.rsPropSaver1\\LMDStrList1.Items", "1\r\n0\r\n0\r\n");
  const LibrarySelection s = LoadLibrarySelection(store);
  EXPECT_EQ(s.items, QStringList({"Alpha.tc", "zeta.tc"}));
  EXPECT_EQ(s.flags, QStringList({"0", "1"}));
}

TEST_F(LibraryTest, UpdateAddsMissingNamesUnselected) {
  TrsStorage settings;
  settings.WriteString(LibraryItemsKey(),
                       "IntFunc_Lib.tc\r\nLCD_Lib.tc\r\n" + program + "Libraries/New.tc\r\n");
  LibrarySelection s;
  s.insertSorted("IntFunc_Lib.tc", true);
  // The result counts the names added: "IntFunc_Lib.tc" is already listed and keeps its "1", so
  // only two are new.
  EXPECT_EQ(UpdateFromSettings(s, settings, program), 2);
  EXPECT_EQ(s.items, QStringList({"IntFunc_Lib.tc", "LCD_Lib.tc", "New.tc"}));
  EXPECT_EQ(s.flags, QStringList({"1", "0", "0"}));
  // The full path to New.tc is recognised as the bare name now in the list, so a second update
  // adds nothing.
  EXPECT_EQ(UpdateFromSettings(s, settings, program), 0);
}

}  // namespace
}  // namespace tarn::project
