/*
 * Checks how a port entry from the options page is turned into an open serial port, and who is
 * asked or told on the way. A pseudo-terminal takes the place of the device, so the real Qt port
 * class is opened without hardware, while the link and the user interface are fakes that record
 * calls. The remaining tests cover the steps beneath: page values to port settings, entry to
 * device path, and whether two names mean one port.
 */
#include "terminal_port.hpp"

#include "lang_table.hpp"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

namespace tarn::options {
namespace {

// An empty `port` means the link holds none. Closing empties it, as a real release would, and
// `closed` counts the releases.
class FakeLink : public LinkPortUse {
 public:
  std::optional<QString> LinkPortName() const override { return port; }
  void CloseLinkPort() override {
    port.reset();
    ++closed;
  }
  std::optional<QString> port;
  int closed = 0;
};

// Answers each question with `answer`, No by default, and keeps the texts so that their number and
// content can be checked.
class FakeUi : public TerminalPortUi {
 public:
  void ShowTerminalPage() override { ++pages; }
  bool AskYesNo(const QString& text) override {
    questions.append(text);
    return answer;
  }
  void Warn(const QString& text) override { warnings.append(text); }
  int pages = 0;
  bool answer = false;
  QStringList questions, warnings;
};

// A pseudo-terminal pair: the far end stands for the device, the slave's path is the port.
class Pty {
 public:
  // If openpty fails, the path stays empty and both descriptors stay -1; the test asserts on the
  // path before using it.
  Pty() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0)
      path_ = QString::fromLocal8Bit(name);
  }
  // Both ends stay open for the object's lifetime, because the slave's path is usable only while
  // the master is open.
  ~Pty() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  const QString& path() const { return path_; }

 private:
  int master_ = -1, slave_ = -1;
  QString path_;
};

// The outcome of one OpenTerminalPort call.
struct PortCase {
  const char* name;
  const char* entry;  // "<pty>" stands for the pseudo-terminal's path
  bool link_holds;    // the link holds the same port
  bool answer;        // the answer to IDS_19
  int result;
  int pages;  // times the Terminal page was shown
  int questions;
  int warnings;
  bool link_closed;
};

class OpenTerminalPortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(OpenTerminalPortTest, Cases) {
  const PortCase& c = GetParam();
  Pty pty;
  ASSERT_FALSE(pty.path().isEmpty());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A plain file exists but is no serial device, so opening it fails and a warning appears. A path
  // that does not exist is treated as no port and brings none.
  QFile plain(dir.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();

  QString entry = QString::fromUtf8(c.entry);
  entry.replace("<pty>", pty.path()).replace("<file>", plain.fileName());
  OptionValues values;
  values.term_port = entry;
  values.term_flow = kFlowRtsCts;
  FakeLink link;
  if (c.link_holds) link.port = pty.path();
  FakeUi ui;
  ui.answer = c.answer;
  QtTerminalPort port;

  EXPECT_EQ(OpenTerminalPort(values, port, link, ui), c.result) << c.name;
  EXPECT_EQ(port.IsOpen(), c.result == 1) << c.name;
  EXPECT_EQ(ui.pages, c.pages) << c.name;
  EXPECT_EQ(ui.questions.size(), c.questions) << c.name;
  EXPECT_EQ(ui.warnings.size(), c.warnings) << c.name;
  EXPECT_EQ(link.closed, c.link_closed ? 1 : 0) << c.name;
  if (!ui.warnings.isEmpty()) {
    EXPECT_TRUE(ui.warnings[0].contains(entry)) << c.name;
  }
  if (c.result == 1) {
    EXPECT_EQ(port.settings().flow, kFlowRtsCts);
    EXPECT_EQ(port.settings().port, pty.path());
    // Shows that the flow choice reached the real port and not only the stored settings.
    EXPECT_EQ(port.serial().flowControl(), QSerialPort::HardwareControl);
  }
}

// Result 0 usually turns to the Terminal page so that a port can be chosen. A No to the question
// is the exception: the link keeps its port and the page stays. A Yes closes the link's port
// first, then opens it here.
const PortCase kPortCases[] = {
    {"off", "Off", false, false, 0, 1, 0, 0, false},
    {"empty entry", "  ", false, false, 0, 1, 0, 0, false},
    {"a name that is no port gives 0", "/dev/tarnis-no-such-port", false, false, 0, 1, 0, 0, false},
    {"free port opens", "<pty>", false, false, 1, 0, 0, 0, false},
    {"link holds it, answered No", "<pty>", true, false, 0, 0, 1, 0, false},
    {"link holds it, answered Yes", "<pty>", true, true, 1, 0, 1, 0, true},
    {"cannot be opened", "<file>", false, false, 0, 1, 0, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Terminal, OpenTerminalPortTest, ::testing::ValuesIn(kPortCases));

// Data bits and stop bits are list indexes: data index 0 is 8 bits and 1 is 7, stop index 0 is 1
// bit and 1 is 2. A baud text that is no number gives 38400.
TEST(TerminalSettingsTest, FromThePage) {
  OptionValues v;
  v.term_baud = "115200";
  v.term_data_bits = 1;
  v.term_stop_bits = 1;
  v.term_flow = kFlowXonXoff;
  EXPECT_EQ(TerminalSettingsFrom(v, "/dev/x"),
            (TerminalPortSettings{"/dev/x", 115200, 7, 2, kFlowXonXoff}));
  v.term_baud = "fast";
  v.term_data_bits = 0;
  v.term_stop_bits = 0;
  v.term_flow = kFlowNone;
  EXPECT_EQ(TerminalSettingsFrom(v, "/dev/x"),
            (TerminalPortSettings{"/dev/x", 38400, 8, 1, kFlowNone}));
}

// No path comes back for "Off" in either case or for an empty entry. Bare names get "/dev/" in
// front, and surrounding blanks are dropped. "Off" does not even match itself, since it names no
// port.
TEST(TerminalPortPathTest, Names) {
  EXPECT_FALSE(TerminalPortPath("Off"));
  EXPECT_FALSE(TerminalPortPath("off"));
  EXPECT_FALSE(TerminalPortPath(""));
  EXPECT_EQ(TerminalPortPath("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(TerminalPortPath(" /tmp/p "), "/tmp/p");
  EXPECT_TRUE(SamePort("ttyS0", "/dev/ttyS0"));
  EXPECT_FALSE(SamePort("Off", "Off"));
}

TEST(TerminalPortPathTest, ALinkToThePortIsTheSamePort) {
  Pty pty;
  QTemporaryDir dir;
  const QString link = dir.filePath("tty-link");
  ASSERT_TRUE(QFile::link(pty.path(), link));
  // Links are resolved before comparing; otherwise a port held by the link under another name
  // would look free.
  EXPECT_TRUE(SamePort(link, pty.path()));
}

}  // namespace
}  // namespace tarn::options
