// Writing and reading back: every kind of value, the writer's forms and escapes, and files on disk.

#include "storage_test_util.hpp"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TrsDateTime germanDate(const char* text) {
  TrsDateTime v = 0;
  EXPECT_TRUE(trs::ParseDateTime(QString::fromLatin1(text), TrsFormatSettings::German(), v))
      << text;
  return v;
}

QByteArray bytesOf(int n) {
  QByteArray b;
  for (int i = 0; i < n; ++i) b += char(i * 7 + 3);
  return b;
}

const QString kAwkward = QStringLiteral(
    "q\" a& ap' lt< gt> tab\t cr\r lf\n euro\u20AC umlaut\u00E4 han\u4E2D ctl\x01 end");

void fillEveryKind(TrsStorage& s) {
  s.WriteString(QStringLiteral("\\Kinds\\String"), kAwkward);
  s.WriteString(QStringLiteral("\\Kinds\\Spaces"), QStringLiteral("  padded  "));
  for (int n : {1, 2, 30, 100})
    s.WriteBuffer(QStringLiteral("\\Kinds\\Binary%1").arg(n), bytesOf(n).constData(), n);
  s.WriteInteger(QStringLiteral("\\Kinds\\Integer"), -123456);
  s.WriteFloat(QStringLiteral("\\Kinds\\Float"), 1234.5625);
  s.WriteCurrency(QStringLiteral("\\Kinds\\Currency"), 123456);
  s.WriteDateTime(QStringLiteral("\\Kinds\\DateTime"), germanDate("15.12.2026 22:18:51"));
  s.WriteDateTime(QStringLiteral("\\Kinds\\Date"), germanDate("01.02.2003"));
  s.WriteBoolean(QStringLiteral("\\Kinds\\Boolean"), false);
  s.WritePoint(QStringLiteral("\\Kinds\\Point"), {-7, 9});
  s.WriteInt64(QStringLiteral("\\Kinds\\Int64"), -(int64_t(1) << 50));
  s.WritePointer(QStringLiteral("\\Kinds\\Pointer"), 0xFFFFFFF0u);
  s.WriteString(QStringLiteral("\\Kinds\\Sub\\Empty"), QString());
  s.WriteInteger(QStringLiteral("\\Top"), 1);
}

void expectEveryKind(TrsStorage& s) {
  EXPECT_EQ(s.ReadString(QStringLiteral("\\Kinds\\String"), QString()), kAwkward);
  EXPECT_EQ(s.ReadString(QStringLiteral("\\Kinds\\Spaces"), QString()),
            QStringLiteral("  padded  "));
  for (int n : {1, 2, 30, 100}) {
    QByteArray b(n, '\0');
    EXPECT_EQ(s.ReadBuffer(QStringLiteral("\\Kinds\\Binary%1").arg(n), b.data(), n), n);
    EXPECT_EQ(b, bytesOf(n)) << n;
  }
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\Kinds\\Integer"), 0), -123456);
  EXPECT_DOUBLE_EQ(s.ReadFloat(QStringLiteral("\\Kinds\\Float"), 0), 1234.5625);
  EXPECT_EQ(s.ReadCurrency(QStringLiteral("\\Kinds\\Currency"), 0), 123456);
  EXPECT_DOUBLE_EQ(s.ReadDateTime(QStringLiteral("\\Kinds\\DateTime"), 0),
                   germanDate("15.12.2026 22:18:51"));
  EXPECT_DOUBLE_EQ(s.ReadDateTime(QStringLiteral("\\Kinds\\Date"), 0), germanDate("01.02.2003"));
  EXPECT_FALSE(s.ReadBoolean(QStringLiteral("\\Kinds\\Boolean"), true));
  EXPECT_EQ(s.ReadPoint(QStringLiteral("\\Kinds\\Point"), {}), (TrsPoint{-7, 9}));
  EXPECT_EQ(s.ReadInt64(QStringLiteral("\\Kinds\\Int64"), 0), -(int64_t(1) << 50));
  EXPECT_EQ(s.ReadPointer(QStringLiteral("\\Kinds\\Pointer"), 0), 0xFFFFFFF0u);
  EXPECT_TRUE(s.KeyExist(QStringLiteral("\\Kinds\\Sub\\Empty")));
  EXPECT_EQ(s.ReadInteger(QStringLiteral("\\Top"), 0), 1);
}

TEST(StorageXmlRoundTrip, EveryKindWriteReadWriteIsByteIdentical) {
  for (MemoryStore::Kind kind : {MemoryStore::Project, MemoryStore::Settings}) {
    for (const TrsFormatSettings& fs :
         {TrsFormatSettings::German(), TrsFormatSettings::English()}) {
      SCOPED_TRACE(std::string(kind == MemoryStore::Project ? "project" : "settings") +
                   (fs.dayFirst() ? ", German" : ", English"));
      MemoryStore first(kind, fs);
      fillEveryKind(first.storage);
      const QByteArray file = first.Save();

      MemoryStore second(kind, fs);
      second.Load(file);
      expectEveryKind(second.storage);
      EXPECT_EQ(second.Save(), file);

      MemoryStore third(kind, fs);
      third.Load(second.output);
      EXPECT_EQ(third.Save(), file);
    }
  }
}

TEST(StorageXmlRoundTrip, EscapesAndNumericReferences) {
  MemoryStore m;
  m.storage.WriteString(QStringLiteral("\\K"), kAwkward);
  EXPECT_EQ(m.Save(), Document("  <K value=\"q&quot; a&amp; ap&apos; lt&lt; gt&gt; tab&tab; cr&cr; "
                               "lf&lf; euro\x80 umlaut\xE4"
                               " han&#20013; ctl&#1; end\"/>\r\n"));

  // Without the TAB and line-end options those characters stay raw.
  m.data.XMLOptions = doKeyValueInAttribute;
  m.storage.WriteString(QStringLiteral("\\K"), QStringLiteral("a\tb\r\nc"));
  EXPECT_EQ(m.Save(), Document("  <K value=\"a\tb\r\nc\"/>\r\n"));
  MemoryStore back;
  back.Load(m.output);
  EXPECT_EQ(back.storage.ReadString(QStringLiteral("\\K"), QString()), QStringLiteral("a\tb\r\nc"));

  // A character outside the basic plane is one reference.
  m.storage.WriteString(QStringLiteral("\\K"), QStringLiteral("\U0001F600"));
  EXPECT_EQ(m.Save(), Document("  <K value=\"&#128512;\"/>\r\n"));
  back.Load(m.output);
  EXPECT_EQ(back.storage.ReadString(QStringLiteral("\\K"), QString()),
            QStringLiteral("\U0001F600"));
}

TEST(StorageXmlRoundTrip, KeyForms) {
  MemoryStore m;
  m.data.XMLOptions = doEncodeTab | doEncodeCRLF;  // no value attributes by default
  TrsStorage& s = m.storage;
  s.WriteInteger(QStringLiteral("\\A"), 1);
  s.WriteBuffer(QStringLiteral("\\B"), "\xAB", 1);
  s.WriteString(QStringLiteral("\\C"), QStringLiteral("x<y"));
  s.KeyExist(QStringLiteral("\\C"));
  s.KeyWrapper().SetKeyOptions(koValueAttribute);
  EXPECT_EQ(m.Save(), Document("  <A>1</A>\r\n  <B>AB</B>\r\n  <C value=\"x&lt;y\"/>\r\n"));

  m.data.XMLOptions |= doKeyValueInAttribute;
  s.KeyExist(QStringLiteral("\\A"));
  s.KeyWrapper().SetKeyOptions(koNoValueAttribute);
  EXPECT_EQ(m.Save(), Document("  <A>1</A>\r\n  <B>AB</B>\r\n  <C value=\"x&lt;y\"/>\r\n"));

  m.data.XMLOptions |= doPrefixInHexStr;
  m.data.CompactOptions = coHexStr | coIndent | coEOL;
  EXPECT_EQ(m.Save(), QByteArray("<?xml version=\"1.0\" ?>\r\n<DOCUMENT><A>1</A><B>0xAB</B><C "
                                 "value=\"x&lt;y\"/></DOCUMENT>\r\n"));
}

// Keys read from the element form go back in that form: a binary value whose text looks like a
// number, or is empty, would otherwise move into a value attribute and change the file.
TEST(StorageXmlRoundTrip, KeysReadInTheElementFormStayThere) {
  struct Case {
    MemoryStore::Kind kind;
    const char* body;
  };
  const Case cases[] = {
      {MemoryStore::Settings, "  <Pair>12,34</Pair>\r\n"},  // two bytes, a float text in German
      {MemoryStore::Project, "  <Word>12345678</Word>\r\n"},
      {MemoryStore::Project, "  <Zeros>0012</Zeros>\r\n"},
      {MemoryStore::Project, "  <None></None>\r\n"},
      {MemoryStore::Project, "  <Flag>True</Flag>\r\n  <Text>a &amp; b</Text>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    MemoryStore m(c.kind);
    m.Load(Document(c.body));
    EXPECT_EQ(m.Save(), Document(c.body));
  }

  // A value the program writes follows the usual rule again.
  MemoryStore m(MemoryStore::Project);
  m.Load(Document("  <Word>12345678</Word>\r\n"));
  m.storage.WriteInteger(QStringLiteral("\\Word"), 12345678);
  EXPECT_EQ(m.Save(), Document("  <Word value=\"12345678\"/>\r\n"));
}

TEST(StorageXmlRoundTrip, SeparatedHexLines) {
  // Continuation lines hold 26 pairs; a last pair never stands alone on a line.
  const QString pair27 = trs::HexEncode(QByteArray(27, '\x11'));
  EXPECT_FALSE(pair27.contains(QLatin1Char('\n')));
  EXPECT_EQ(pair27.size(), 80);
  const QStringList lines = trs::HexEncode(QByteArray(80, '\x22')).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0].size(), 78);
  EXPECT_EQ(lines[1].size(), 78);
  EXPECT_EQ(lines[2].size(), 78);
  EXPECT_EQ(lines[3], QStringLiteral("22,22"));
  const QStringList longLast = trs::HexEncode(QByteArray(79, '\x22')).split(QStringLiteral("\r\n"));
  ASSERT_EQ(longLast.size(), 3);
  EXPECT_EQ(longLast[2].size(), 27 * 3 - 1);
  trs::HexLayout unbroken;
  unbroken.unbroken = true;
  EXPECT_EQ(trs::HexEncode(QByteArray("\x00\xff\x10", 3), unbroken), QStringLiteral("00FF10"));
  EXPECT_EQ(trs::HexEncode(QByteArray()), QString());
}

TEST(StorageXmlRoundTrip, SectionsHoldingOnlyEmptySectionsStaySections) {
  MemoryStore project(MemoryStore::Project);
  project.storage.SectionAdd(QStringLiteral("\\A\\B"));
  project.storage.WriteInteger(QStringLiteral("\\K"), 1);
  EXPECT_EQ(project.Save(), Document("  <K value=\"1\"/>\r\n  <A/>\r\n"));
  MemoryStore back(MemoryStore::Project);
  back.Load(project.output);
  EXPECT_TRUE(back.storage.SectionExist(QStringLiteral("A")));
  EXPECT_FALSE(back.storage.KeyExist(QStringLiteral("\\A")));

  MemoryStore settings(MemoryStore::Settings);
  settings.storage.SectionAdd(QStringLiteral("\\A\\B"));
  EXPECT_EQ(settings.Save(), Document("  <A>\r\n    <B/>\r\n  </A>\r\n"));
}

TEST(StorageXmlRoundTrip, Utf16Output) {
  MemoryStore m;
  m.data.Unicode = true;
  m.storage.WriteString(QStringLiteral("\\K\u00E9"), QStringLiteral("\u4E2D"));
  const QByteArray file = m.Save();
  ASSERT_TRUE(file.startsWith(QByteArray("\xFF\xFE<\0?\0", 6)));
  MemoryStore back;
  back.Load(file);
  EXPECT_EQ(back.storage.ReadString(QStringLiteral("\\K\u00E9"), QString()),
            QStringLiteral("\u4E2D"));
}

TEST(StorageXmlRoundTrip, DatesAndBooleansOfTheOtherLocaleStillRead) {
  MemoryStore german(MemoryStore::Settings, TrsFormatSettings::German());
  german.storage.WriteDateTime(QStringLiteral("\\UpdateTime"), germanDate("15.12.2026 22:18:51"));
  german.storage.WriteString(QStringLiteral("\\Iso"), QStringLiteral("2026-12-15T22:18:51"));
  german.storage.WriteString(QStringLiteral("\\Flag"), QStringLiteral("Wahr"));
  german.storage.WriteString(QStringLiteral("\\NoDate"), QStringLiteral("someday"));
  const QByteArray file = german.Save();

  MemoryStore english(MemoryStore::Settings, TrsFormatSettings::English());
  english.Load(file);
  EXPECT_DOUBLE_EQ(english.storage.ReadDateTime(QStringLiteral("\\UpdateTime"), 0),
                   germanDate("15.12.2026 22:18:51"));
  EXPECT_DOUBLE_EQ(english.storage.ReadDateTime(QStringLiteral("\\Iso"), 0),
                   germanDate("15.12.2026 22:18:51"));
  EXPECT_TRUE(english.storage.ReadBoolean(QStringLiteral("\\Flag"), false));
  EXPECT_THROW(english.storage.ReadDateTime(QStringLiteral("\\NoDate"), 0), TrsConvertError);
  EXPECT_EQ(english.Save(), file) << "the date text is kept as it was written";
}

// ---- files -----------------------------------------------------------------------------------

class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const QByteArray& value)
      : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  ~EnvironmentVariable() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

TEST(StorageXmlFiles, FileLocations) {
  TrsXMLData settings;
  TrsXMLData::ConfigureSettingsFile(settings);
  {
    EnvironmentVariable xdg("XDG_CONFIG_HOME", "/cfg/home");
    EXPECT_EQ(settings.FullFileName(), QStringLiteral("/cfg/home/Tarnis-Pro/IDE.cfg"));
  }
  {
    EnvironmentVariable xdg("XDG_CONFIG_HOME", QByteArray());
    EnvironmentVariable home("HOME", "/home/user");
    EXPECT_EQ(settings.FullFileName(), QStringLiteral("/home/user/.config/Tarnis-Pro/IDE.cfg"));
  }
  TrsXMLData project;
  TrsXMLData::ConfigureProjectFile(project);
  project.FileName = QStringLiteral("/work/demo/Demo.tprj");
  EXPECT_EQ(project.FullFileName(), QStringLiteral("/work/demo/Demo.tprj"));
  project.FileName = QStringLiteral("/work/demo/Demo");
  EXPECT_EQ(project.FullFileName(), QStringLiteral("/work/demo/Demo.xml"));

  TrsXMLData defaults;  // beside the program, named after it
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  EXPECT_EQ(defaults.FullFileName(), QFileInfo(program).path() + QLatin1Char('/') +
                                         QFileInfo(program).completeBaseName() +
                                         QStringLiteral(".xml"));
}

TEST(StorageXmlFiles, SaveReplacesTheFileWholeAndCreatesFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EnvironmentVariable xdg("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
  TrsXMLData data;
  TrsXMLData::ConfigureSettingsFile(data);
  TrsStorage s;
  s.FormatSettings = TrsFormatSettings::German();
  s.Options = soSaveOnClose | soSaveEmptySection;
  s.SetStorageData(&data);
  s.Open();  // no file yet: an empty tree
  EXPECT_TRUE(s.Keys().empty());
  s.WriteInteger(QStringLiteral("\\IDEVersion"), 543);
  s.Save();
  const QString path = dir.path() + QStringLiteral("/Tarnis-Pro/IDE.cfg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), Document("  <IDEVersion value=\"543\"/>\r\n"));
  file.close();

  // The new text goes to a temporary file that replaces the old one: a new inode, no
  // leftovers, never a half-written file under the real name.
  struct stat before {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &before), 0);
  s.WriteInteger(QStringLiteral("\\IDEVersion"), 544);
  s.Close();  // saves on close
  struct stat after {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(QDir(dir.path() + QStringLiteral("/Tarnis-Pro")).entryList(QDir::Files | QDir::Hidden),
            QStringList({"IDE.cfg"}));

  TrsStorage again;
  again.SetStorageData(&data);
  again.Load();
  EXPECT_EQ(again.ReadInteger(QStringLiteral("\\IDEVersion"), 0), 544);
}

TEST(StorageXmlFiles, MissingEmptyAndUnwritableFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TrsXMLData data;
  TrsXMLData::ConfigureProjectFile(data);
  TrsStorage s;
  s.Options = 0;
  s.SetStorageData(&data);

  data.FileName = dir.path() + QStringLiteral("/missing.tprj");
  s.WriteInteger(QStringLiteral("\\Stale"), 1);
  s.Load();
  EXPECT_TRUE(s.Keys().empty());

  for (const QByteArray& content : {QByteArray(), QByteArray("<?xml version=\"1.0\" ?>\r\n")}) {
    QFile f(dir.path() + QStringLiteral("/p.tprj"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    data.FileName = f.fileName();
    s.WriteInteger(QStringLiteral("\\Stale"), 1);
    s.Load();
    EXPECT_TRUE(s.Keys().empty());
  }

  // No folder and no folder creation: the save fails and the tree stays.
  data.FileName = dir.path() + QStringLiteral("/no/such/folder/p.tprj");
  s.WriteInteger(QStringLiteral("\\Kept"), 1);
  EXPECT_THROW(s.Save(), TrsFileError);
  EXPECT_TRUE(s.KeyExist(QStringLiteral("\\Kept")));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/no")));

  // A file that cannot be read.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.tprj")));
  data.FileName = dir.path() + QStringLiteral("/folder.tprj");
  EXPECT_THROW(s.Load(), TrsFileError);
}

}  // namespace

namespace {

TEST(StorageXmlEvents, LoadAndSaveEventsInOrder) {
  MemoryStore m;
  QStringList events;
  QList<int> percents;
  m.storage.OnBeforeLoad = [&](TrsStorage&) { events << "storage before load"; };
  m.storage.OnAfterLoad = [&](TrsStorage&) { events << "storage after load"; };
  m.storage.OnBeforeSave = [&](TrsStorage&) { events << "storage before save"; };
  m.storage.OnAfterSave = [&](TrsStorage&) { events << "storage after save"; };
  m.data.OnBeforeLoad = [&](TrsStorageData&) { events << "data before load"; };
  m.data.OnAfterLoad = [&](TrsStorageData&) { events << "data after load"; };
  m.data.OnBeforeSave = [&](TrsStorageData&) { events << "data before save"; };
  m.data.OnAfterSave = [&](TrsStorageData&) { events << "data after save"; };
  m.data.OnProgress = [&](TrsStorageData&, int percent) { percents << percent; };
  m.Load(Document("  <A value=\"1\"/>\r\n  <B value=\"2\"/>\r\n"));
  EXPECT_EQ(m.data.Storage(), &m.storage);
  m.Save();
  EXPECT_EQ(events, QStringList({"storage before load", "data before load", "data after load",
                                 "storage after load", "storage before save", "data before save",
                                 "data after save", "storage after save"}));
  ASSERT_FALSE(percents.isEmpty());
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end())
      << "raised only when it grows";
}

}  // namespace
