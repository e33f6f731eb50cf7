// Start-up arguments, recent lists, untitled names, version numbers, the update schedule and
// the machine facts of the about and version dialogs.
#include "guarded_child.hpp"
#include "ide_settings.hpp"
#include "ide_style.hpp"
#include "ide_version.hpp"
#include "recent_list.hpp"
#include "startup_args.hpp"
#include "system_info.hpp"
#include "untitled_name.hpp"
#include "update_schedule.hpp"
#include "version_lines.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The arguments include capitals, an option, a bare "tc" without a dot and "h.tbas.bak", where a
// known extension is not the last one. Only the last extension counts, and the accepted names keep
// their order.
TEST(StartupArgs, OpensOnlyProjectAndSourceFilesByLowerCaseExtension) {
  const QStringList args = {"a.tprj", "b.tc", "c.tbas", "D.TPRJ",     "e.TC",       "f.asm",
                            "g.txt",  "-x",   "tc",     "h.tbas.bak", "/abs/i.Tbas"};
  EXPECT_EQ(StartupFiles(args),
            QStringList({"a.tprj", "b.tc", "c.tbas", "D.TPRJ", "e.TC", "/abs/i.Tbas"}));
  // Opening compares exactly: a project name in capitals opens as text.
  EXPECT_TRUE(IsProjectPath("a.tprj"));
  EXPECT_FALSE(IsProjectPath("D.TPRJ"));
}

TEST(RecentList, NewestFirstEachOnceWithinTheLimit) {
  RecentList list(3);
  // With a limit of 3 the list goes a; b a; c b a; then b moves to the front as b c a; d pushes
  // out a, leaving d b c. The empty name is ignored.
  for (const char* p : {"a", "b", "c", "b", "d", ""}) list.add(p);
  EXPECT_EQ(list.items(), QStringList({"d", "b", "c"}));
  list.remove("b");
  EXPECT_EQ(list.items(), QStringList({"d", "c"}));
  // Whole lists keep the given order instead of being reversed. The empty, blank and repeated
  // entries drop out before the limit is applied, so z still fits and w does not.
  list.setItems({"x", "", "x", "y", "  ", "z", "w"});
  EXPECT_EQ(list.items(), QStringList({"x", "y", "z"}));
}

// The callback tells whether a candidate is in use, and the lowest free number from 1 upwards
// wins.
TEST(UntitledName, SkipsNamesThatAnyWindowHoldsAsCaptionOrFileName) {
  struct Case {
    QStringList taken;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "Unnamed1"},
      {{"Unnamed1"}, "Unnamed2"},
      {{"Unnamed2"}, "Unnamed1"},                // after the first was closed, 1 comes again
      {{"Unnamed1 *", "Unnamed1"}, "Unnamed2"},  // a modified window keeps its file name
      {{"Unnamed1", "Unnamed2", "Unnamed3"}, "Unnamed4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextUntitledName("Unnamed%d", [&](const QString& n) { return c.taken.contains(n); }),
              QString(c.expected));
  }
  EXPECT_EQ(NextUntitledName("Unbenannt%d", [](const QString&) { return false; }), "Unbenannt1");
}

// "1.54" gives 1 * 256 + 54 = 310, and "2.0.1" gives 512 because the third part has no effect. A
// leading space is accepted. Text without both a major and a minor number gives 0, which is why
// "7" and "1." do.
TEST(IdeVersion, MajorTimesTwoHundredFiftySixPlusMinor) {
  const std::pair<const char*, int> cases[] = {
      {"1.54", 310}, {"2.0.1", 512}, {" 3.7", 775}, {"", 0}, {"abc", 0}, {"7", 0}, {"1.", 0}};
  for (const auto& [text, number] : cases) EXPECT_EQ(IdeVersionNumber(text), number) << text;
}

TEST(IdeStyle, UnsetIsNativeAndEveryStyleHasALook) {
  // A negative index is turned into 0, whose name is empty. An index beyond the known styles, here
  // 9, also gives an empty name.
  EXPECT_EQ(NormalizedIdeStyle(-1), 0);
  EXPECT_EQ(NormalizedIdeStyle(3), 3);
  EXPECT_TRUE(IdeStyleName(0).isEmpty());
  EXPECT_EQ(IdeStyleName(3), "Windows");
  EXPECT_EQ(IdeStyleName(1), "Fusion");
  EXPECT_TRUE(IdeStyleName(9).isEmpty());
}

// The input is in kB and the result in bytes. MemFree differs from MemAvailable here, so taking
// the wrong line for the available figure would fail the test.
TEST(SystemInfo, MemInfoFiguresInBytes) {
  const QByteArray text =
      "MemTotal:       16318480 kB\nMemFree:         1000 kB\nMemAvailable:    8000000 kB\n";
  const MemoryInfo m = ParseMemInfo(text);
  EXPECT_EQ(m.total, 16318480LL * 1024);
  EXPECT_EQ(m.available, 8000000LL * 1024);
  // A figure that is not a number and a line that is absent both give 0.
  const MemoryInfo none = ParseMemInfo("MemTotal: x kB\n");
  EXPECT_EQ(none.total, 0);
  EXPECT_EQ(none.available, 0);
  EXPECT_GT(ReadMemoryInfo().total, 0);  // the kernel's own figures
}

TEST(SystemInfo, CompilerVersionFromItsVersionLine) {
  // The expected text ends before the carriage return, so CRLF line ends must not leak into the
  // version.
  EXPECT_EQ(
      ParseCompilerVersion("Tarnis Pro Compiler\r\nCompiler Version 1.54 from Sep 21 2013\r\n"),
      "1.54 from Sep 21 2013");
  EXPECT_TRUE(ParseCompilerVersion("no version here\n").isEmpty());
  EXPECT_TRUE(ReadCompilerVersion("/nonexistent/tarncomp", 500).isEmpty());
}

TEST(SystemInfo, CompilerThatHangsIsCutOffAtTheLimit) {
  QTemporaryDir dir;
  const QString script = dir.filePath("tarncomp");
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The script prints a valid version line before it sleeps, so the empty result shows that output
  // of a program cut off is discarded. exec replaces the shell with sleep, so ending the process
  // leaves no sleeping child behind.
  f.write("#!/bin/sh\necho 'Compiler Version 9.9'\nexec sleep 30\n");
  // Closing writes out the buffered script, and Linux can refuse to execute a file that is still
  // open for writing.
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(ReadCompilerVersion(script, 300).isEmpty());
}

TEST(VersionLines, ModuleLinesOnlyWithAModule) {
  VersionFacts f;
  f.ide_version = "1.54";
  f.compiler_version = "1.54 from Sep 21 2013";
  f.memory = {2048, 1024};
  f.os_name = "Debian";
  f.os_detail = "linux";
  f.kernel_version = "6.1";
  f.architecture = "x86_64";
  f.screen_width = 1280;
  f.screen_height = 800;
  f.screen_depth = 24;
  const QStringList without = VersionLines(f);
  EXPECT_EQ(
      without,
      QStringList({"Tarnis IDE Version:1.54", "Tarn-C Compiler Version:1.54 from Sep 21 2013",
                   "Total Mem: 2048  Free mem: 1024", "Debian linux", "Build: 6.1 - Arch: x86_64",
                   "Screen Resolution: 1280x800  BitsperPixel: 24"}));
  // The three module lines go in after the two version lines, at indexes 2 to 4, and push the rest
  // down. The fourth text is empty, and its label "Hardware Rev:" is still printed.
  f.module = ModuleVersionTexts{"1.2", "3.4", "ORSKA", "", "Serial"};
  const QStringList with = VersionLines(f);
  ASSERT_EQ(with.size(), without.size() + 3);
  EXPECT_EQ(with[2], "Bootloader Version:1.2   Interpreter Version:3.4");
  EXPECT_EQ(with[3], "Hardware:ORSKA   Hardware Rev:");
  EXPECT_EQ(with[4], "Connection Type:Serial");
}

// A fixed now_ keeps the cases independent of the clock, and each test gets a new fixture and so a
// new store. key_ is the entry UpdateCheckDue reads and updates.
class UpdateScheduleTest : public ::testing::Test {
 protected:
  const QDateTime now_{QDate(2026, 3, 10), QTime(12, 0)};
  TrsStorage store_;
  const QString key_ = "\\MainForm.rsMainPropSaver\\UpdateTime";
};

TEST_F(UpdateScheduleTest, StoreDateTimeRoundTrips) {
  // The stored number counts days from 30 December 1899, with the time of day as the fraction:
  // noon on 1 January 1900 is two and a half days later, 2.5.
  EXPECT_DOUBLE_EQ(ToStoreDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
  EXPECT_DOUBLE_EQ(ToStoreDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
  EXPECT_EQ(FromStoreDateTime(ToStoreDateTime(now_)), now_);
}

TEST_F(UpdateScheduleTest, MissingTimeIsStoredAndStartsNothing) {
  EXPECT_FALSE(UpdateCheckDue(store_, now_, true, 1));
  // The first call has nothing to compare with, so it stores now, and the waiting time begins
  // there. The default -1 differs from the expected time, so an entry that was never written would
  // fail here.
  EXPECT_DOUBLE_EQ(store_.ReadDateTime(key_, -1), ToStoreDateTime(now_));
}

TEST_F(UpdateScheduleTest, DueAfterWholeDaysOnlyWithTheOptionOn) {
  struct Case {
    double days_ago;
    bool check;
    int days;
    bool due;
  };
  // The elapsed time must reach the interval: 0.99 days is too short for 1 and 6.5 for 7, while
  // 7.2 is enough. A last check three days in the future is not due, and with the option off even
  // 30 days start nothing.
  const Case cases[] = {
      {1.0, true, 1, true},  {0.99, true, 1, false}, {6.5, true, 7, false}, {7.2, true, 7, true},
      {30, false, 1, false}, {-3, true, 1, false},   {99, true, 99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days_ago);
    const double last = ToStoreDateTime(now_) - c.days_ago;
    store_.WriteDateTime(key_, last);
    EXPECT_EQ(UpdateCheckDue(store_, now_, c.check, c.days), c.due);
    // The stored time moves to now only when a check is due. If it moved at each call, frequent
    // starts would put the check off for ever.
    EXPECT_DOUBLE_EQ(store_.ReadDateTime(key_, -1), c.due ? ToStoreDateTime(now_) : last);
  }
}

TEST_F(UpdateScheduleTest, DamagedTimeCountsAsMissing) {
  store_.WriteString(key_, "not a date");
  EXPECT_FALSE(UpdateCheckDue(store_, now_, true, 1));
  EXPECT_DOUBLE_EQ(store_.ReadDateTime(key_, -1), ToStoreDateTime(now_));
}

// The settings file in a folder of its own ($XDG_CONFIG_HOME).
class IdeSettingsTest : public ::testing::Test {
 protected:
  // IdeSettings derives its file name from this variable, so it must be set before a test creates
  // one.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    old_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", old_); }
  QString cfgPath() const { return dir_.filePath("Tarnis-Pro/IDE.cfg"); }
  // The folder is made first because QFile does not create missing directories. The file closes
  // when f goes out of scope, so the bytes are on disk before a test calls load.
  void writeCfg(const QByteArray& bytes) {
    QDir().mkpath(dir_.filePath("Tarnis-Pro"));
    QFile f(cfgPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir_;
  QByteArray old_;
};

TEST_F(IdeSettingsTest, RoundTripThroughTheFile) {
  {
    // This object is gone before the second one loads, so the values checked below can come only
    // from the file.
    IdeSettings s;
    EXPECT_TRUE(s.load().isEmpty());  // no file yet
    EXPECT_EQ(s.fileName(), cfgPath());
    s.writeInteger("\\IDEVersion", 310);
    // The bytes include a leading zero and one above 0x7F, which storing them as plain text would
    // lose or change. The length 3 is given because the zero would otherwise end the array at
    // once.
    s.writeBinary("\\MainForm.rsMainPropSaver\\Bar_Layout", QByteArray("\x00\x01\xff", 3));
    ASSERT_TRUE(s.save());
  }
  IdeSettings s;
  EXPECT_TRUE(s.load().isEmpty());
  EXPECT_EQ(s.readInteger("\\IDEVersion", 0), 310);
  EXPECT_EQ(s.readBinary("\\MainForm.rsMainPropSaver\\Bar_Layout"), QByteArray("\x00\x01\xff", 3));
  EXPECT_TRUE(s.readBinary("\\MainForm.rsMainPropSaver\\Missing").isEmpty());
}

TEST_F(IdeSettingsTest, ValueOfTheWrongKindCountsAsMissing) {
  IdeSettings s;
  s.storage().WriteString("\\K\\Int", "twelve");
  s.storage().WriteString("\\K\\Bool", "maybe");
  // A value that cannot be converted yields the caller's default. The boolean is read with both
  // defaults, so a fixed answer could not pass.
  EXPECT_EQ(s.readInteger("\\K\\Int", 2), 2);
  EXPECT_TRUE(s.readBoolean("\\K\\Bool", true));
  EXPECT_FALSE(s.readBoolean("\\K\\Bool", false));
}

TEST_F(IdeSettingsTest, FileThatDoesNotParseIsKeptAsBadAndStartsEmpty) {
  // The text breaks off inside a closing tag, after a complete value of 310.
  const QByteArray damaged = "<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<Main><IDEVersion>310</Ma";
  writeCfg(damaged);
  IdeSettings s;
  const QString told = s.load();
  EXPECT_FALSE(told.isEmpty());
  EXPECT_TRUE(told.contains(cfgPath() + ".bad"));
  QFile bad(cfgPath() + ".bad");
  ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
  EXPECT_EQ(bad.readAll(), damaged);
  // The default -5 comes back although 310 can be seen in the damaged text, so nothing of a file
  // that fails to parse is taken over.
  EXPECT_EQ(s.readInteger("\\IDEVersion", -5), -5);
  // The save at closing writes a sound file; the damaged one stays beside it.
  s.writeInteger("\\IDEVersion", 310);
  ASSERT_TRUE(s.save());
  IdeSettings again;
  EXPECT_TRUE(again.load().isEmpty());
  EXPECT_EQ(again.readInteger("\\IDEVersion", 0), 310);
}

// A settings file holding a key whose name the 8-bit code page lacks (written as UTF-8 by hand):
// the save at closing used to write "<??", so the next start moved the file to IDE.cfg.bad and
// every setting was reset. Now each start reads it again, with the key.
TEST_F(IdeSettingsTest, AKeyBeyondTheCodePageSurvivesEveryStart) {
  writeCfg(QStringLiteral("<?xml version=\"1.0\" ?>\n<DOCUMENT>\n<IDEVersion value=\"310\"/>\n"
                          "<\u4E2D\u6587 value=\"7\"/>\n</DOCUMENT>\n")
               .toUtf8());
  // The first round reads the file written by hand, the later ones what save wrote in the round
  // before. A key spoiled in writing therefore shows from the second round on.
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    IdeSettings s;
    // The text after << is evaluated only on failure, so a passing round loads once.
    EXPECT_TRUE(s.load().isEmpty()) << s.load().toStdString();
    EXPECT_EQ(s.readInteger("\\IDEVersion", 0), 310);
    EXPECT_EQ(s.readInteger(QStringLiteral("\\\u4E2D\u6587"), 0), 7);
    ASSERT_TRUE(s.save());
  }
  EXPECT_FALSE(QFileInfo::exists(cfgPath() + ".bad"));
}

// A settings file that is a named pipe is told for what it is; the start neither blocks on it
// nor keeps a copy (in a guarded child: faulty code blocks).
TEST_F(IdeSettingsTest, ASettingsFileThatIsAPipeIsToldAndNeverRead) {
  QDir().mkpath(dir_.filePath("Tarnis-Pro"));
  // The pipe has no writer, so an ordinary blocking open for reading would wait for ever.
  ASSERT_EQ(::mkfifo(QFile::encodeName(cfgPath()).constData(), 0600), 0);
  const tarn::testing::GuardedRun run = tarn::testing::RunGuarded([] {
    IdeSettings s;
    return s.load().toStdString();
  });
  // Blocking is ruled out first, then a crash, so that each is reported as what it is before the
  // text is examined.
  ASSERT_FALSE(run.timed_out) << "the start blocked";
  ASSERT_TRUE(run.finished) << "the child ended by signal " << run.signal;
  // This is the English wording that read_refusal_text builds; a change there must be made here
  // too.
  EXPECT_NE(run.text.find("is a named pipe (FIFO), not a regular file"), std::string::npos)
      << run.text;
  EXPECT_FALSE(QFileInfo::exists(cfgPath() + ".bad"));
}

}  // namespace
