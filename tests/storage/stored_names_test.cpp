// Names the 8-bit code page cannot hold: an older project or a settings file written as UTF-8 or
// UTF-16 may hold sections and keys named with CJK characters or beginning with U+FEFF. Each
// name loads again after a save, in memory and through real files.

#include "storage_test_util.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The names that broke the 8-bit writer: "?" marks in their place, and "<?" or "<??" opening a
// processing instruction that swallowed the rest of the file.
const QString kNames[] = {
    QStringLiteral("\u4E2D\u6587"),   // CJK only
    QStringLiteral("\uFEFFName"),     // a leading byte-order mark
    QStringLiteral("\u4E2Dx"),        // a CJK first character
    QStringLiteral("a\u20AC\u00E4"),  // the code page holds these: stays 8-bit
};

QByteArray utf16(const QString& text) {
  QByteArray out("\xFF\xFE", 2);
  for (QChar c : text) {
    out += char(c.unicode() & 0xFF);
    out += char(c.unicode() >> 8);
  }
  return out;
}

// An older-format project: its project section named after the project, one file, one key.
QString olderProject(const QString& name) {
  return QStringLiteral(
             "<?xml version=\"1.0\" ?>\r\n<DOCUMENT>\r\n  <Projects>\r\n    <%1>\r\n"
             "      <PrjName value=\"%1\"/>\r\n      <%1.key value=\"7\"/>\r\n    </%1>\r\n"
             "  </Projects>\r\n</DOCUMENT>\r\n")
      .arg(name);
}

void expectNamesKept(TrsStorage& s, const QString& name) {
  EXPECT_TRUE(s.SectionExist(QStringLiteral("\\Projects\\") + name));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\Projects\\%1\\%1.key").arg(name), 0), 7);
  EXPECT_EQ(s.ReadString(QStringLiteral("\\Projects\\%1\\PrjName").arg(name), QString()), name);
}

TEST(StorageStoredNames, LoadSaveLoadKeepsEveryName) {
  for (const QString& name : kNames) {
    for (const QByteArray& file : {olderProject(name).toUtf8(), utf16(olderProject(name))}) {
      for (MemoryStore::Kind kind : {MemoryStore::Project, MemoryStore::Settings}) {
        SCOPED_TRACE(name.toUtf8().toHex().constData());
        MemoryStore m(kind);
        m.Load(file);
        expectNamesKept(m.storage, name);
        const QByteArray saved = m.Save();
        const bool eightBit = name.startsWith(QLatin1Char('a'));
        EXPECT_EQ(saved.startsWith("\xFF\xFE"), !eightBit)
            << "UTF-16 only where the code page lacks a name's character";
        MemoryStore again(kind);
        again.Load(saved);
        expectNamesKept(again.storage, name);
        EXPECT_EQ(again.Save(), saved);
      }
    }
  }
}

TEST(StorageStoredNames, NamesSetByTheProgramLoadAgainFromAFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& name : kNames) {
    SCOPED_TRACE(name.toUtf8().toHex().constData());
    TrsXMLData data;
    TrsXMLData::ConfigureSettingsFile(data);
    data.FileDir = TrsFileDir::fdCustom;
    data.FileName = dir.path() + QStringLiteral("/IDE.cfg");
    TrsStorage s;
    s.Options = soSaveEmptySection;
    s.SetStorageData(&data);
    s.WriteString(QStringLiteral("\\") + name + QStringLiteral("\\") + name, name);
    s.WriteInteger(QStringLiteral("\\IDEVersion"), 543);
    s.Save();

    TrsStorage again;
    again.SetStorageData(&data);
    again.Load();  // throws on an unreadable file
    EXPECT_EQ(
        again.ReadString(QStringLiteral("\\") + name + QStringLiteral("\\") + name, QString()),
        name);
    EXPECT_EQ(again.ReadInteger(QStringLiteral("\\IDEVersion"), 0), 543);
  }
}

}  // namespace
