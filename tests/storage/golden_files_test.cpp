// The bytes of settings and project files, compared with hand-written golden files.

#include "storage_test_util.hpp"

#include <QBuffer>
#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// Fills a MemoryStore through its storage, saves it and compares the bytes with a golden text;
// other tests load the golden text and save it again or read its values one by one. Settings and
// Project stores follow different rules for binary data and empty sections, so a golden file has
// to be used with its own kind. The sample values, such as the bytes 0 to 29 and the date in
// December 2026, appear in the writing and the reading tests alike. Change them together with the
// golden files.
QByteArray thirtyBytes() {
  QByteArray b;
  for (int i = 0; i < 30; ++i) b += char(i);
  return b;
}

// QBuffer works on an array it does not own and takes it as non-const, hence the local copy, which
// is declared first so that it outlives the buffer.
void writeBytes(TrsStorage& s, const QString& key, const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  s.WriteStream(key, buffer);
}

// Goes through the German parser instead of computing the day count, so the arguments are put in
// as day, month, year. If parsing fails, the test is marked as failed but carries on.
TrsDateTime dateTime(int y, int mo, int d, int h, int mi, int s) {
  TrsDateTime v = 0;
  EXPECT_TRUE(trs::ParseDateTime(
      QStringLiteral("%1.%2.%3 %4:%5:%6").arg(d).arg(mo).arg(y).arg(h).arg(mi).arg(s),
      TrsFormatSettings::German(), v));
  return v;
}

TEST(StorageGoldenFiles, SettingsFileWrapsBinaryAtItsColumnAndKeepsEmptySections) {
  MemoryStore m(MemoryStore::Settings);
  TrsStorage& s = m.storage;
  // Written out of order: the file lists keys and sections by name.
  s.WriteString(QStringLiteral("\\TerminalForm.rsPropSaver1\\FormPlacement"),
                QStringLiteral("0,1,-1,-1,-1,-1,120,80,760,520"));
  s.WriteDateTime(QStringLiteral("\\MainForm.rsMainPropSaver\\UpdateTime"),
                  dateTime(2026, 12, 15, 22, 18, 51));
  // Line breaks and an ampersand cannot stand in XML text as they are without being changed or
  // misread; SettingsValuesReadBack expects the same string again.
  s.WriteString(QStringLiteral("\\MainForm.rsMainPropSaver\\LMDStrList1.Items"),
                QStringLiteral("first line\r\nsecond & last\r\n"));
  writeBytes(s, QStringLiteral("\\MainForm.rsMainPropSaver\\Bar_Layout"), thirtyBytes());
  s.WriteInteger(QStringLiteral("\\MainForm.rsMainPropSaver\\Act_Com"), 3);
  // A section without a key; a settings file keeps it, whereas the project test below adds one
  // that must vanish.
  s.SectionAdd(QStringLiteral("EmptyForm.rsPropSaver1"));
  s.WriteInteger(QStringLiteral("\\IDEVersion"), 543);

  EXPECT_EQ(m.Save(), ReadGolden("settings.cfg"));
}

TEST(StorageGoldenFiles, ProjectFileWritesBinaryUnbroken) {
  MemoryStore m(MemoryStore::Project);
  writeBytes(m.storage, QStringLiteral("\\TodoList"), thirtyBytes());
  m.storage.WriteInteger(QStringLiteral("\\IDEVersion"), 543);
  m.storage.SectionAdd(QStringLiteral("\\Empty"));  // left out of a project file
  EXPECT_EQ(m.Save(), ReadGolden("project_hex.tprj"));
}

TEST(StorageGoldenFiles, ProjectFileListsFilesKeysInNameOrder) {
  // Twelve files give the keys 0 to 11. That is enough for name order (0, 1, 10, 11, 2) to differ
  // from the order in which they are written.
  const QStringList files = {"main.tc", "src\\uart.tc", "src\\timer.tbas", "..\\lib\\x.asm",
                             "io.tc",   "net.tc",       "menu.tbas",       "lcd.tc",
                             "keys.tc", "store.tc",     "src\\ten.tc",     "src\\eleven.tbas"};
  MemoryStore m(MemoryStore::Project);
  TrsStorage& s = m.storage;
  s.WriteInteger(QStringLiteral("\\IDEVersion"), 543);
  // Names without a leading backslash now count from this section, so PrjName ends up in
  // \Projects\Proj1.
  s.SetRootSection(QStringLiteral("\\Projects\\Proj1"));
  s.WriteString(QStringLiteral("PrjName"), QStringLiteral("Demo"));
  s.WriteInteger(QStringLiteral("PrjOptions"), 61);
  s.WriteInteger(QStringLiteral("PrjChip"), 4);
  s.SetRootSection(QStringLiteral("\\Projects\\Proj1\\Files"));
  for (int n = 0; n < files.size(); ++n) s.WriteString(QString::number(n), files[n]);
  EXPECT_EQ(m.Save(), ReadGolden("project_files.tprj"));
  EXPECT_EQ(s.RootSection(), QStringLiteral("\\Projects\\Proj1\\Files"))
      << "a save leaves the current section";

  // Read back, key n is file n again.
  MemoryStore back(MemoryStore::Project);
  back.Load(ReadGolden("project_files.tprj"));
  back.storage.SetRootSection(QStringLiteral("\\Projects\\Proj1\\Files"));
  ASSERT_EQ(back.storage.KeyCount(), files.size());
  // Looks the files up by key name, so the order of the keys in the text plays no part in which
  // file gets which number.
  for (int n = 0; n < files.size(); ++n)
    EXPECT_EQ(back.storage.ReadString(QString::number(n), QString()), files[n]);
}

TEST(StorageGoldenFiles, EmptyTree) {
  // With nothing in the tree the two kinds do not differ, so one golden file serves both.
  MemoryStore project(MemoryStore::Project);
  EXPECT_EQ(project.Save(), ReadGolden("empty.xml"));
  MemoryStore settings(MemoryStore::Settings);
  EXPECT_EQ(settings.Save(), ReadGolden("empty.xml"));
}

TEST(StorageGoldenFiles, GoldenFilesLoadAndSaveByteForByte) {
  struct Case {
    const char* file;
    MemoryStore::Kind kind;
  } cases[] = {{"settings.cfg", MemoryStore::Settings},
               {"project_hex.tprj", MemoryStore::Project},
               {"project_files.tprj", MemoryStore::Project},
               {"empty.xml", MemoryStore::Project}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryStore m(c.kind);
    const QByteArray golden = ReadGolden(c.file);
    // Rules out an empty golden text, with which the comparison below would prove little.
    ASSERT_FALSE(golden.isEmpty());
    m.Load(golden);
    EXPECT_EQ(m.Save(), golden);
  }
}

TEST(StorageGoldenFiles, SettingsValuesReadBack) {
  MemoryStore m(MemoryStore::Settings);
  m.Load(ReadGolden("settings.cfg"));
  TrsStorage& s = m.storage;
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\IDEVersion"), 0), 543);
  // The section has no keys, so its existence is the one thing that can show it survived the file.
  EXPECT_TRUE(s.SectionExist(QStringLiteral("EmptyForm.rsPropSaver1")));
  s.SetRootSection(QStringLiteral("MainForm.rsMainPropSaver"));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("Act_Com"), 0), 3);
  EXPECT_EQ(s.ReadString(QStringLiteral("LMDStrList1.Items"), QString()),
            QStringLiteral("first line\r\nsecond & last\r\n"));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The return value is the number of bytes delivered, which must match the thirty that were
  // written.
  EXPECT_EQ(s.ReadStream(QStringLiteral("Bar_Layout"), buffer), 30);
  EXPECT_EQ(bytes, thirtyBytes());
  EXPECT_DOUBLE_EQ(s.ReadDateTime(QStringLiteral("UpdateTime"), 0),
                   dateTime(2026, 12, 15, 22, 18, 51));
  // The leading backslash makes the name count from the top, although the current section is still
  // MainForm.rsMainPropSaver.
  EXPECT_EQ(s.ReadString(QStringLiteral("\\TerminalForm.rsPropSaver1\\FormPlacement"), QString()),
            QStringLiteral("0,1,-1,-1,-1,-1,120,80,760,520"));
}

}  // namespace
