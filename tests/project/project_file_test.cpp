// The project file through real files: every key, the file list's order and separators, the
// migration of older files, damaged and missing files, and the lifecycle around them.

#include "library_selection.hpp"
#include "project.hpp"
#include "project_paths.hpp"
#include "project_test_host.hpp"
#include "todo_stream.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tarn::project {
namespace {

using testing::ReadFile;
using testing::RecordingHost;
using testing::WriteFile;

// Runs a Project against real files in a temporary folder, with a recording host in place of the
// user interface. Tests set the host's answers beforehand, such as new_file, and afterwards read
// what it was asked to do, such as messages, opened or symbol_files.
class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The canonical path has symbolic links resolved, so a temporary folder reached through a link
    // cannot make equal paths differ in the literal comparisons below.
    root = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
    QDir().mkpath(root + "prj/src");
    QDir().mkpath(root + "lib");
  }
  QString path(const char* rel) const { return root + QLatin1String(rel); }
  // Returns the full path, ready for LoadProject. The folder must exist already, which is why
  // SetUp makes "prj/src" and "lib".
  QString writeProject(const char* rel, const QByteArray& text) {
    WriteFile(path(rel), text);
    return path(rel);
  }

  QTemporaryDir dir;
  QString root;
  // Declared before the project, which holds a pointer to it: members are destroyed in reverse
  // order, so the host outlives the project.
  RecordingHost host;
  Project project{&host};
};

TEST_F(ProjectFileTest, EveryKeyRoundTrips) {
  host.new_file = path("prj/demo.tprj");
  // The host's answers for options and CPU become the new project's values.
  host.new_options = 0x11;
  host.new_cpu = 3;
  ASSERT_TRUE(project.NewProject("demo"));
  // prj_state is 0 with no project open, 1 when it is open and unchanged, and 2 when it has
  // changes to save. A new project starts at 2, as nothing has been written yet.
  EXPECT_EQ(project.prj_state, 2);
  EXPECT_EQ(project.prj_options, 0x11);
  EXPECT_EQ(project.prj_chip, 3);
  project.ide_version = 0x0136;
  // Twelve files take the entry numbers to two digits. Read back in text order, "10" and "11"
  // would come before "2", and the comparison with the list kept below would fail.
  for (int i = 0; i < 12; ++i)
    ASSERT_EQ(project.AddFileToProject(path("prj/src/f") + QString::number(i) + ".tc"), kAdded);
  ASSERT_EQ(project.AddFileToProject(path("lib/x.tc")), kAdded);
  TodoItem item;
  item.Subject = "check";
  item.Notes = {"one", "two"};
  // The second item is empty on purpose: it must still count as an entry after the load.
  project.todo_items = {item, TodoItem()};
  // A value written straight into the project's storage, outside the keys Project fills from its
  // own fields, must travel with the file as well.
  project.rsProjStorage.WriteString("\\PrjOptionForm.rsPropSaver1\\LMDEdit1.Text", "Author");
  ASSERT_TRUE(project.SaveProjectIfModified());
  EXPECT_EQ(project.prj_state, 1);
  EXPECT_EQ(project.prj_folder, path("prj/"));
  // A copy is needed because closing empties prj_files.
  const QStringList files = project.prj_files;

  const QByteArray text = ReadFile(path("prj/demo.tprj"));
  // Files are stored relative to the project file's folder, with "../" for those outside it. The
  // temporary root must not appear anywhere in the text, so the project can be moved as a whole.
  EXPECT_TRUE(text.contains("src/f11.tc")) << text.constData();
  EXPECT_TRUE(text.contains("../lib/x.tc"));
  EXPECT_FALSE(text.contains(root.toUtf8()));
  EXPECT_TRUE(text.contains("IDEVersion"));

  ASSERT_TRUE(project.CloseProject());
  EXPECT_EQ(project.prj_state, 0);
  EXPECT_TRUE(project.prj_files.isEmpty());
  EXPECT_TRUE(project.todo_items.empty());

  ASSERT_EQ(project.LoadProject(path("prj/demo.tprj")), LoadResult::Opened);
  EXPECT_EQ(project.prj_state, 1);
  EXPECT_EQ(project.prj_name, "demo");
  EXPECT_EQ(project.prj_options, 0x11);
  EXPECT_EQ(project.prj_chip, 3);
  EXPECT_EQ(project.prj_files, files);
  ASSERT_EQ(project.todo_items.size(), 2u);
  EXPECT_EQ(project.todo_items[0], item);
  EXPECT_EQ(project.rsProjStorage.ReadString("\\PrjOptionForm.rsPropSaver1\\LMDEdit1.Text", ""),
            "Author");
  // The symbol file lies in the project folder and takes the project's name with the suffix
  // ".tcsym".
  EXPECT_EQ(host.symbol_files, QStringList{path("prj/demo.tcsym")});
}

// Relative entries are resolved against the folder of the project file and then cleaned, so
// "./src/../c.tc" becomes "prj/c.tc". None of the files exists, which is why "src\a.tc" and
// "..\lib\x.tc" are read as Windows entries with folders in them.
TEST_F(ProjectFileTest, StoredPathsWithEitherSeparatorAbsoluteAndParent) {
  const QByteArray text =
      "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n"
      "<PrjName value=\"p\"/>\n<Files>\n"
      "<0 value=\"src\\a.tc\"/>\n<1 value=\"src/b.tbas\"/>\n<2 value=\"..\\lib\\x.tc\"/>\n"
      "<3 value=\"" +
      path("lib/abs.asm").toUtf8() +
      "\"/>\n<4 value=\"./src/../c.tc\"/>\n"
      "</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n";
  const QString file = writeProject("prj/p.tprj", text);
  ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
  EXPECT_EQ(project.prj_files,
            QStringList({path("prj/src/a.tc"), path("prj/src/b.tbas"), path("lib/x.tc"),
                         path("lib/abs.asm"), path("prj/c.tc")}));
  // With no PrjOptions or PrjChip in the file, the options are 0 and the chip is 1.
  EXPECT_EQ(project.prj_options, 0);
  EXPECT_EQ(project.prj_chip, 1);
  // The first source is opened only when it exists.
  EXPECT_TRUE(host.opened.isEmpty());
}

// Only "/" separates folders: a folder named "back\slash" holds its own project, beside the
// project in "back/slash", and opening and saving the one never touches the other.
TEST_F(ProjectFileTest, ABackslashInTheFolderIsPartOfItsName) {
  QDir().mkpath(path("back\\slash"));
  QDir().mkpath(path("back/slash"));
  // The two projects share a file name but hold different project names and sources, so the checks
  // on prj_name and prj_files tell which one was really opened.
  const auto projectText = [](const char* name, const char* file) {
    return "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n<PrjName value=\"" +
           QByteArray(name) + "\"/>\n<Files>\n<0 value=\"" + QByteArray(file) +
           "\"/>\n</Files>\n</Proj1>\n</Projects>\n</DOCUMENT>\n";
  };
  const QString mine = writeProject("back\\slash/mine.tprj", projectText("mine", "main.tc"));
  const QString other = writeProject("back/slash/mine.tprj", projectText("other", "other.tc"));
  const QByteArray other_bytes = ReadFile(other);

  ASSERT_EQ(project.LoadProject(mine), LoadResult::Opened);
  EXPECT_EQ(project.prj_path, mine);
  EXPECT_EQ(project.prj_folder, path("back\\slash/"));
  EXPECT_EQ(project.prj_name, "mine");
  EXPECT_EQ(project.prj_files, QStringList{path("back\\slash/main.tc")});
  EXPECT_EQ(host.symbol_files, QStringList{path("back\\slash/mine.tcsym")});

  ASSERT_EQ(project.AddFileToProject(path("back\\slash/second.tc")), kAdded);
  ASSERT_TRUE(project.SaveProjectIfModified());
  EXPECT_TRUE(ReadFile(mine).contains("second.tc"));
  // Comparing all bytes shows that saving one project did not reach its neighbour.
  EXPECT_EQ(ReadFile(other), other_bytes);
  // A second Project starts with empty fields, so what it reports can only come from the file.
  Project again(&host);
  ASSERT_EQ(again.LoadProject(mine), LoadResult::Opened);
  EXPECT_EQ(again.prj_files,
            QStringList({path("back\\slash/main.tc"), path("back\\slash/second.tc")}));
}

// A "\" in a file's name stays in it through a save and a load. Only an entry without "/" whose
// file is not there by that name is one written on Windows, with "\" between its folders.
TEST_F(ProjectFileTest, ABackslashInAFileNameSurvivesSaveAndLoad) {
  // Two of the three files are created and the third is left out, because the load decides by
  // existence how to read a name with "\" in it.
  WriteFile(path("prj/with\\slash.tc"), "");
  WriteFile(path("prj/src/a\\b.tbas"), "");
  host.new_file = path("prj/p.tprj");
  ASSERT_TRUE(project.NewProject("p"));
  const QStringList files = {path("prj/with\\slash.tc"), path("prj/src/a\\b.tbas"),
                             path("prj/win\\missing.tc")};
  for (const QString& file : files) ASSERT_EQ(project.AddFileToProject(file), kAdded);
  ASSERT_TRUE(project.SaveProjectIfModified());
  const QByteArray text = ReadFile(path("prj/p.tprj"));
  // Saving writes "\" as it stands and does not turn it into "/".
  EXPECT_TRUE(text.contains("value=\"with\\slash.tc\"")) << text.toStdString();
  EXPECT_TRUE(text.contains("value=\"src/a\\b.tbas\"")) << text.toStdString();

  Project again(&host);
  ASSERT_EQ(again.LoadProject(path("prj/p.tprj")), LoadResult::Opened);
  // The missing file is read as a Windows entry: "win\missing.tc" in the folder "win".
  EXPECT_EQ(again.prj_files, QStringList({path("prj/with\\slash.tc"), path("prj/src/a\\b.tbas"),
                                          path("prj/win/missing.tc")}));
  // The file name is what follows the last "/", so the "\" stays part of it.
  EXPECT_EQ(FileNameOf(again.prj_files[0]), "with\\slash.tc");
}

// Assembler files are passed over when the source to open is chosen. "m.tbas" is the first other
// file that exists, and "n.tc" after it is not opened as well.
TEST_F(ProjectFileTest, FirstExistingSourceOpensEvenAfterAssemblerFiles) {
  WriteFile(path("prj/a.asm"), "");
  WriteFile(path("prj/m.tbas"), "");
  WriteFile(path("prj/n.tc"), "");
  host.new_file = path("prj/q.tprj");
  ASSERT_TRUE(project.NewProject("q"));
  for (const char* f : {"prj/a.asm", "prj/m.tbas", "prj/n.tc"}) project.AddFileToProject(path(f));
  ASSERT_TRUE(project.CloseProject());
  ASSERT_EQ(project.LoadProject(path("prj/q.tprj")), LoadResult::Opened);
  EXPECT_EQ(host.opened, QStringList{path("prj/m.tbas")});
}

TEST_F(ProjectFileTest, OlderSectionNameIsMigratedAndSavedAtOnce) {
  // The first round has only the old section name to migrate; the second adds keys that the
  // migration also removes.
  for (bool thread_data : {false, true}) {
    SCOPED_TRACE(thread_data);
    // Both rounds share one host, and the message count is checked for each round.
    host.messages.clear();
    const QByteArray extra = thread_data
                                 ? "<ThreadData value=\"1\"/>\n<FormPlacement value=\"x\"/>\n"
                                   "<LMDCheckBox1.Checked value=\"True\"/>\n"
                                 : "";
    const QString file =
        writeProject("prj/old.tprj",
                     "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Demo>\n"
                     "<PrjOptions value=\"5\"/>\n" +
                         extra +
                         "<Files>\n<0 value=\"main.tc\"/>\n</Files>\n</Demo>\n</Projects>\n"
                         "</DOCUMENT>\n");
    ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
    // The file has no PrjName, so the old section name "Demo" becomes the project's name before
    // the section is renamed to Proj1.
    EXPECT_EQ(project.prj_name, "Demo");
    EXPECT_EQ(project.prj_options, 5);
    EXPECT_EQ(project.prj_files, QStringList{path("prj/main.tc")});
    // The migration has already been saved, so the project does not count as modified.
    EXPECT_EQ(project.prj_state, 1);
    // Read before any close, so this text was written by LoadProject itself.
    const QByteArray saved = ReadFile(file);
    EXPECT_TRUE(saved.contains("<Proj1>")) << saved.constData();
    EXPECT_TRUE(saved.contains("<PrjName value=\"Demo\"/>"));
    EXPECT_FALSE(saved.contains("<Demo>"));
    EXPECT_FALSE(saved.contains("ThreadData"));
    EXPECT_FALSE(saved.contains("FormPlacement"));
    EXPECT_FALSE(saved.contains("LMDCheckBox1"));
    // Renaming the section is silent; removing the old keys is told in one message.
    EXPECT_EQ(host.messages.size(), thread_data ? 1 : 0);
    ASSERT_TRUE(project.CloseProject());
  }
}

// An older project written as UTF-8, named with characters the 8-bit code page lacks and holding
// such key and section names: its migration saves it at once, and every later open reads it
// again with each name kept (the save used to write "<??", which no open could read).
TEST_F(ProjectFileTest, AnOlderProjectWithNamesBeyondTheCodePageOpensAgainAfterItsMigration) {
  // The same two characters serve as the section name and as the start of a key, and another
  // section name begins with U+FEFF. This covers names both as tags and inside keys.
  const QString file = writeProject(
      "prj/wide.tprj",
      QStringLiteral("<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<\u4E2D\u6587>\n"
                     "<PrjOptions value=\"5\"/>\n<\u4E2D\u6587.Text value=\"x\"/>\n"
                     "<\uFEFFNotes>\n<K value=\"1\"/>\n</\uFEFFNotes>\n"
                     "<Files>\n<0 value=\"main.tc\"/>\n</Files>\n</\u4E2D\u6587>\n</Projects>\n"
                     "</DOCUMENT>\n")
          .toUtf8());
  ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
  EXPECT_EQ(project.prj_name, QStringLiteral("\u4E2D\u6587"));
  ASSERT_TRUE(project.CloseProject());
  // The first round reads the file the migration wrote, the second reads the one saved at the end
  // of the first. A name spoilt by either save would show here.
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    ASSERT_EQ(project.LoadProject(file), LoadResult::Opened)
        << host.messages.join("\n").toStdString();
    EXPECT_EQ(project.prj_name, QStringLiteral("\u4E2D\u6587"));
    EXPECT_EQ(project.prj_options, 5);
    EXPECT_EQ(project.prj_files, QStringList{path("prj/main.tc")});
    // Only the section was renamed to Proj1. The key that starts with the same characters keeps
    // its name.
    EXPECT_EQ(project.rsProjStorage.ReadString(
                  QStringLiteral("\\Projects\\Proj1\\\u4E2D\u6587.Text"), QString()),
              "x");
    EXPECT_EQ(
        project.rsProjStorage.ReadInteger(QStringLiteral("\\Projects\\Proj1\\\uFEFFNotes\\K"), 0),
        1);
    // Closing writes only a modified project, so without this mark the second round would read the
    // same file again.
    project.MarkModified();
    ASSERT_TRUE(project.CloseProject());  // saved again
  }
  EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join("\n").toStdString();
}

// Sections are kept in name order, so "Demo" (or "Alpha") comes before "Proj1": the project is
// still Proj1 and the other section is neither renamed onto it nor lost, through a save and a
// restart.
TEST_F(ProjectFileTest, AnExistingProj1IsUsedAndNoSectionIsWrittenOver) {
  // Each of these sorts before "Proj1" when case is ignored. "proj0" is the closest one: apart
  // from case, only its last character differs.
  for (const char* other : {"Demo", "Alpha", "proj0"}) {
    SCOPED_TRACE(other);
    const QByteArray o(other);
    const QString file = writeProject(
        "prj/two.tprj", "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<" + o +
                            ">\n<PrjName value=\"Old\"/>\n<PrjOptions value=\"7\"/>\n"
                            "<Files>\n<0 value=\"old.tc\"/>\n</Files>\n</" +
                            o +
                            ">\n<Proj1>\n<PrjName value=\"Mine\"/>\n<PrjChip value=\"3\"/>\n"
                            "<Files>\n<0 value=\"a.tc\"/>\n<1 value=\"b.tc\"/>\n</Files>\n"
                            "</Proj1>\n</Projects>\n</DOCUMENT>\n");
    const QByteArray before = ReadFile(file);
    ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
    EXPECT_EQ(project.prj_name, "Mine");
    EXPECT_EQ(project.prj_chip, 3);
    // Proj1 has no PrjOptions, so the value is 0. The 7 belongs to the other section and must not
    // leak into this one.
    EXPECT_EQ(project.prj_options, 0);
    EXPECT_EQ(project.prj_files, QStringList({path("prj/a.tc"), path("prj/b.tc")}));
    EXPECT_EQ(ReadFile(file), before);  // nothing to migrate: not written
    // The load wrote nothing, so the project is marked to make the close save it; only then is the
    // other section put to the test.
    project.MarkModified();
    ASSERT_TRUE(project.CloseProject());
    const QByteArray saved = ReadFile(file);
    EXPECT_TRUE(saved.contains("<" + o + ">")) << saved.constData();
    EXPECT_TRUE(saved.contains("old.tc"));
    EXPECT_TRUE(saved.contains("<PrjName value=\"Old\"/>"));
    ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
    EXPECT_EQ(project.prj_name, "Mine");
    EXPECT_EQ(project.prj_files, QStringList({path("prj/a.tc"), path("prj/b.tc")}));
    ASSERT_TRUE(project.CloseProject());
  }
}

// "Proj1" spelt in another case is the project section: its spelling is mended in place, and
// the name it holds stays.
TEST_F(ProjectFileTest, Proj1InAnotherCaseIsMendedInPlace) {
  const QString file = writeProject(
      "prj/case.tprj",
      "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Demo>\n<PrjOptions value=\"7\"/>\n"
      "</Demo>\n<proj1>\n<PrjName value=\"Mine\"/>\n<Files>\n<0 value=\"a.tc\"/>\n</Files>\n"
      "</proj1>\n</Projects>\n</DOCUMENT>\n");
  ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
  EXPECT_EQ(project.prj_name, "Mine");
  EXPECT_EQ(project.prj_files, QStringList{path("prj/a.tc")});
  // There is no close before this read, so the mended spelling was saved by the load.
  const QByteArray saved = ReadFile(file);
  EXPECT_TRUE(saved.contains("<Proj1>")) << saved.constData();
  // Demo comes first and has a value of its own, yet it stays as it was beside the mended section.
  EXPECT_TRUE(saved.contains("<Demo>"));
  EXPECT_TRUE(saved.contains("<PrjOptions value=\"7\"/>"));
}

TEST_F(ProjectFileTest, NoPrjNameGivesNil) {
  const QString file = writeProject(
      "prj/n.tprj",
      "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n<PrjChip value=\"4\"/>\n"
      "</Proj1>\n</Projects>\n</DOCUMENT>\n");
  ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
  // A Proj1 section without PrjName gives the text "NIL". Its section name is not used in its
  // place, as it is for an older section.
  EXPECT_EQ(project.prj_name, "NIL");
  EXPECT_EQ(project.prj_chip, 4);
  EXPECT_TRUE(project.prj_files.isEmpty());
}

// A file that is absent, one of zero bytes and one with an empty Projects section all give
// NoProject without a message. A file that cannot be read as XML gives Failed and is reported.
TEST_F(ProjectFileTest, MissingEmptyAndSectionlessFilesOpenNothing) {
  writeProject("prj/empty.tprj", "");
  writeProject("prj/bare.tprj",
               "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Other value=\"1\"/>\n<Projects>\n"
               "</Projects>\n</DOCUMENT>\n");
  for (const char* f : {"prj/missing.tprj", "prj/empty.tprj", "prj/bare.tprj"}) {
    EXPECT_EQ(project.LoadProject(path(f)), LoadResult::NoProject) << f;
    EXPECT_EQ(project.prj_state, 0);
    EXPECT_TRUE(host.messages.isEmpty());
  }
  // Trying to open a missing project must not create its file.
  EXPECT_FALSE(QFileInfo::exists(path("prj/missing.tprj")));
}

TEST_F(ProjectFileTest, DamagedFileIsReportedAndNeverSavedOver) {
  // The text breaks off inside a tag, so it cannot be read.
  const QByteArray damaged = "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1 <<<";
  const QString file = writeProject("prj/bad.tprj", damaged);
  EXPECT_EQ(project.LoadProject(file), LoadResult::Failed);
  ASSERT_EQ(host.messages.size(), 1);
  EXPECT_TRUE(host.messages[0].contains(file));
  EXPECT_EQ(project.prj_state, 0);
  // With nothing open, closing and saving both succeed, but neither may write to the path that
  // failed to load. The byte comparison proves it.
  EXPECT_TRUE(project.CloseProject());
  EXPECT_TRUE(project.SaveProjectIfModified());
  EXPECT_EQ(ReadFile(file), damaged);
}

TEST_F(ProjectFileTest, RemovedFilesAndDeletedEntriesStayRemoved) {
  host.new_file = path("prj/r.tprj");
  ASSERT_TRUE(project.NewProject("r"));
  project.AddFileToProject(path("prj/a.tc"));
  project.todo_items = {TodoItem()};
  // The file and the to-do entry are saved first, so the later save has to take existing entries
  // out of the file and not merely leave them unwritten.
  ASSERT_TRUE(project.SaveProject());
  ASSERT_TRUE(project.RemoveFile(0));
  // Clearing the list directly does not tell the project anything. RemoveFile has already marked
  // it modified, and so the close saves both changes.
  project.todo_items.clear();
  ASSERT_TRUE(project.CloseProject());
  const QByteArray text = ReadFile(path("prj/r.tprj"));
  // An empty list removes the whole key; no empty value is left behind.
  EXPECT_FALSE(text.contains("TodoList"));
  ASSERT_EQ(project.LoadProject(path("prj/r.tprj")), LoadResult::Opened);
  EXPECT_TRUE(project.prj_files.isEmpty());
  EXPECT_TRUE(project.todo_items.empty());
}

TEST_F(ProjectFileTest, ShortTodoStreamIsNotLoaded) {
  host.new_file = path("prj/t.tprj");
  ASSERT_TRUE(project.NewProject("t"));
  project.todo_items = {TodoItem()};
  ASSERT_TRUE(project.SaveProject());
  // 30 bytes stored: too short to be read.
  const QByteArray short_stream(30, '\0');
  project.rsProjStorage.WriteBuffer("\\TodoList", short_stream.constData(), 30);
  project.rsProjStorage.Save();
  project.prj_state = 1;
  ASSERT_TRUE(project.CloseProject());
  ASSERT_EQ(project.LoadProject(path("prj/t.tprj")), LoadResult::Opened);
  EXPECT_TRUE(project.todo_items.empty());
}

// A stored to-do list that cannot be read whole (damaged by hand: an odd number of digits, a pair
// that is no hex number, a stream cut inside an entry) is told once when loaded, and every save
// leaves it as the file holds it, through a restart, until the user edits the list.
TEST_F(ProjectFileTest, DamagedTodoListIsToldAndKeptUntilTheListIsEdited) {
  TodoItem item;
  item.Subject = "kept";
  // The file holds the stream as upper-case hex digits, two for each byte, so cutting digits off
  // damages it as a hand edit would.
  const QByteArray good = WriteTodoStream({item, item}).toHex().toUpper();
  struct Case {
    const char* what;
    QByteArray value;
    size_t entries;  // readable entries shown
  };
  // The first two values are not valid hex, so no entry can be shown. The third loses 20 digits,
  // which is 10 bytes from the end of the second entry: it still decodes, and the first entry
  // remains readable.
  const Case cases[] = {
      {"odd length", good.left(good.size() - 1), 0},
      {"no hex pair", good.left(40) + "ZZ" + good.mid(42), 0},
      {"cut inside an entry", good.left(good.size() - 20), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.messages.clear();
    const QString file = writeProject(
        "prj/todo.tprj", "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<TodoList value=\"" + c.value +
                             "\"/>\n<Projects>\n<Proj1>\n<PrjName value=\"t\"/>\n"
                             "</Proj1>\n</Projects>\n</DOCUMENT>\n");
    ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains(file));
    EXPECT_EQ(project.todo_items.size(), c.entries);
    // A save for another change, then a restart: the value is still there, told again.
    project.AddFileToProject(path("prj/a.tc"));
    ASSERT_TRUE(project.CloseProject());
    // The quotes on both sides show that the whole value is unchanged, neither repaired nor cut to
    // its readable part.
    EXPECT_TRUE(ReadFile(file).contains("\"" + c.value + "\"")) << ReadFile(file).constData();
    ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
    // One message for each of the two loads.
    EXPECT_EQ(host.messages.size(), 2);
    EXPECT_EQ(project.prj_files, QStringList{path("prj/a.tc")});
    // The user edits the list: it is written as it is now.
    project.todo_items.push_back(TodoItem());
    project.todo_items.back().Subject = "new";
    project.TodoListEdited();
    EXPECT_EQ(project.prj_state, 2);
    ASSERT_TRUE(project.CloseProject());
    EXPECT_FALSE(ReadFile(file).contains(c.value));
    ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
    // Still two, because the list written by the last save reads without trouble.
    EXPECT_EQ(host.messages.size(), 2);
    // What could be read before the edit stays: no entries become one, and one becomes two.
    ASSERT_EQ(project.todo_items.size(), c.entries + 1);
    EXPECT_EQ(project.todo_items.back().Subject, "new");
    ASSERT_TRUE(project.CloseProject());
  }
}

TEST_F(ProjectFileTest, SaveAsKeepsTheName) {
  host.new_file = path("prj/one.tprj");
  ASSERT_TRUE(project.NewProject("one"));
  project.AddFileToProject(path("prj/src/a.tc"));
  ASSERT_TRUE(project.SaveProject());
  QDir().mkpath(root + "copy");
  // Saving under another name means setting prj_path and saving. The save brings prj_folder in
  // line with the new path.
  project.prj_path = path("copy/two.tprj");
  ASSERT_TRUE(project.SaveProject());
  // Marks the project unchanged, so the close does not write again and the file read next is the
  // one from SaveProject.
  project.prj_state = 1;
  EXPECT_EQ(project.prj_folder, path("copy/"));
  ASSERT_TRUE(project.CloseProject());
  ASSERT_EQ(project.LoadProject(path("copy/two.tprj")), LoadResult::Opened);
  EXPECT_EQ(project.prj_name, "one");
  // The entry has to be worked out anew for the new folder. An unchanged "src/a.tc" would load as
  // "copy/src/a.tc".
  EXPECT_EQ(project.prj_files, QStringList{path("prj/src/a.tc")});
}

// No suffix is added, either when the file is written or when it is opened.
TEST_F(ProjectFileTest, AFileNameWithoutSuffixIsUsedAsItIs) {
  host.new_file = path("prj/plain");
  ASSERT_TRUE(project.NewProject("plain"));
  ASSERT_TRUE(project.CloseProject());
  EXPECT_TRUE(QFileInfo::exists(path("prj/plain")));
  EXPECT_FALSE(QFileInfo::exists(path("prj/plain.xml")));
  EXPECT_EQ(project.LoadProject(path("prj/plain")), LoadResult::Opened);
}

TEST_F(ProjectFileTest, NewProjectCancelledLeavesNothingOpen) {
  // An empty new_file is how the host answers Cancel.
  host.new_file.reset();
  EXPECT_FALSE(project.NewProject("x"));
  EXPECT_EQ(project.prj_state, 0);
  EXPECT_EQ(project.AddFileToProject(path("prj/a.tc")), kNoProject);
}

// The file is asked for before the open project closes: a Cancel leaves it open as it was.
TEST_F(ProjectFileTest, NewProjectCancelledKeepsTheOpenProject) {
  host.new_file = path("prj/open.tprj");
  ASSERT_TRUE(project.NewProject("open"));
  ASSERT_EQ(project.AddFileToProject(path("prj/a.tc")), kAdded);
  host.new_file.reset();
  // Cleared so that the list shows only what the cancelled call asks the editors to do.
  host.closed_editors.clear();
  EXPECT_FALSE(project.NewProject("other"));
  // The unsaved change is still pending, so the state must stay 2.
  EXPECT_EQ(project.prj_state, 2);
  EXPECT_EQ(project.prj_name, "open");
  EXPECT_EQ(project.prj_path, path("prj/open.tprj"));
  EXPECT_EQ(project.prj_files, QStringList{path("prj/a.tc")});
  EXPECT_TRUE(host.closed_editors.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path("prj/open.tprj")));  // nothing saved either
}

// The environment's selection becomes the new project's, but a library whose file is not
// there (bare names live in the program folder's Libraries) stays unselected.
TEST_F(ProjectFileTest, NewProjectTakesTheEnvironmentsLibraries) {
  QDir().mkpath(path("program/Libraries"));
  WriteFile(path("program/Libraries/Mine.tc"), "int mine;\n");
  WriteFile(path("lib/Other.tc"), "int other;\n");
  // Ends in "/" like the program folder elsewhere, since "Libraries/" is joined straight to it.
  host.program_folder = path("program/");
  TrsStorage settings;
  // Covers bare names and full paths, each with the file there and missing, and one name that was
  // not selected to begin with.
  LibrarySelection s;
  s.insertSorted("Mine.tc", true);
  s.insertSorted("Gone.tc", true);
  s.insertSorted("Unused.tc", false);
  s.insertSorted(path("lib/Other.tc"), true);
  s.insertSorted(path("lib/Away.tc"), true);
  SaveLibrarySelection(settings, s);
  // The new project takes its libraries from this store, so it has to be set before NewProject.
  project.settings_store = &settings;
  host.new_file = path("prj/l.tprj");
  ASSERT_TRUE(project.NewProject("l"));
  // Turns the selection into the expected result: the two missing libraries lose their flag but
  // stay in the list, and the rest is unchanged.
  s.setSelected(s.items.indexOf("Gone.tc"), false);
  s.setSelected(s.items.indexOf(path("lib/Away.tc")), false);
  EXPECT_EQ(LoadLibrarySelection(project.rsProjStorage), s);
  // The full path comes first in the sort order and is used as it is, while the bare name is
  // completed with the program's Libraries folder.
  EXPECT_EQ(SelectedLibraryPaths(s, host.program_folder),
            QStringList({path("lib/Other.tc"), path("program/Libraries/Mine.tc")}));
  ASSERT_TRUE(project.CloseProject());
  ASSERT_EQ(project.LoadProject(path("prj/l.tprj")), LoadResult::Opened);
  EXPECT_EQ(LoadLibrarySelection(project.rsProjStorage), s);
}

TEST_F(ProjectFileTest, NamesThatAreNoPlainFileNames) {
  // The host has a file ready, so each refusal below is due to the name and not to a Cancel.
  host.new_file = path("prj/x.tprj");
  // Refused are the empty name, the two dot names, both kinds of separator, a quote and a control
  // character, each with one message.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "q\"x", "tab\there"}) {
    host.messages.clear();
    EXPECT_FALSE(project.NewProject(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(host.messages.size(), 1) << bad;
  }
  // A stored name is kept, but names no symbol file.
  const QString file =
      writeProject("prj/evil.tprj",
                   "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Projects>\n<Proj1>\n"
                   "<PrjName value=\"../../x\"/>\n</Proj1>\n</Projects>\n</DOCUMENT>\n");
  host.symbol_files.clear();
  ASSERT_EQ(project.LoadProject(file), LoadResult::Opened);
  // The name is shown as stored. Joined to the project folder it would point to a place outside
  // it, so the host is given no symbol file.
  EXPECT_EQ(project.prj_name, "../../x");
  EXPECT_TRUE(host.symbol_files.isEmpty());
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheProjectModifiedAndStopsTheClose) {
  // The folder does not exist. NewProject still succeeds because it writes nothing; the first save
  // is what fails.
  host.new_file = path("nofolder/deeper/f.tprj");
  ASSERT_TRUE(project.NewProject("f"));
  project.AddFileToProject(path("prj/a.tc"));
  EXPECT_FALSE(project.SaveProjectIfModified());
  EXPECT_EQ(project.prj_state, 2);
  // Closing saves first and stops when that fails, so the list and the modified state are kept.
  EXPECT_FALSE(project.CloseProject());
  EXPECT_EQ(project.prj_state, 2);
  EXPECT_EQ(project.prj_files.size(), 1);
  // Loading closes the open project first. That close fails, so the answer is Refused before the
  // other path matters; that file is missing and would otherwise give NoProject.
  EXPECT_EQ(project.LoadProject(path("prj/other.tprj")), LoadResult::Refused);
  EXPECT_EQ(project.prj_name, "f");
  EXPECT_FALSE(host.messages.isEmpty());
  // A writable place lets it close.
  project.prj_path = path("prj/f.tprj");
  // The same project closes once its path can be written, so a failed save does not block it for
  // good.
  EXPECT_TRUE(project.CloseProject());
}

TEST_F(ProjectFileTest, CloseAsksTheEditorsAndTheDebugger) {
  host.new_file = path("prj/c.tprj");
  ASSERT_TRUE(project.NewProject("c"));
  project.AddFileToProject(path("prj/a.tc"));
  // Counts from creating the project are wiped, so the checks see the close alone.
  host.array_closes = host.breakpoint_clears = 0;
  ASSERT_TRUE(project.CloseProject());
  // The editors are asked by the project's file list; "a.tc" was never created on disk.
  EXPECT_EQ(host.closed_editors, QStringList{path("prj/a.tc")});
  EXPECT_EQ(host.array_closes, 1);
  EXPECT_EQ(host.breakpoint_clears, 1);
  EXPECT_TRUE(QFileInfo::exists(path("prj/c.tprj")));  // saved because it was modified
  EXPECT_EQ(project.prj_name, "c");                    // name, path and folder stay
  EXPECT_EQ(project.prj_path, path("prj/c.tprj"));
}

}  // namespace
}  // namespace tarn::project
