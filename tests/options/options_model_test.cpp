/*
 * Drives the options model without a window, by setting the values a user would enter and then
 * running the steps of OK, Cancel or a plain close. The outcome is read in three places: the
 * model's values in force, the storage, and a host that records the calls it gets. The storage and
 * the key belong to the fixture, so a second model made in the same test acts as the next program
 * start. Values written to the storage must therefore be in place before make(), which loads them.
 */
#include "options_model.hpp"

#include "trs_prop_saver.hpp"
#include "trs_secret_box.hpp"
#include "trs_storage.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarn::options {
namespace {

// Holds the last values passed and counts the calls. The optionals tell "not called" from "called
// with false or 0". Assigning a fresh RecordingHost to host_ clears the record in place, so the
// object a model was given stays the same.
class RecordingHost : public OptionsHost {
 public:
  void RebuildToolsMenu(const QStringList& list) override {
    menu = list;
    ++menu_builds;
  }
  void ApplyMainSettings(bool check, int days, bool spell) override {
    update_check = check;
    update_days = days;
    spell_comments = spell;
  }
  void ApplyProxySettings(const ProxySettings& p) override {
    proxy = p;
    ++proxy_applied;
  }
  bool TerminalShowing() const override { return terminal_showing; }
  // Returns 1 unless a test sets terminal_result. A 0 stands for a port that did not open, after
  // which OkSteps closes the terminal.
  int OpenTerminalPort() override {
    ++terminal_opens;
    return terminal_result;
  }
  void CloseTerminal() override { terminal_closed = true; }
  void SetAutoReplace(bool on) override { auto_replace = on; }
  void ApplyIdeStyle(int s) override { style = s; }
  void ApplyDocumentLayout() override { ++layouts; }

  QStringList menu;
  int menu_builds = 0;
  std::optional<bool> update_check, spell_comments, auto_replace;
  std::optional<int> update_days, style;
  ProxySettings proxy;
  int proxy_applied = 0;
  bool terminal_showing = false;
  int terminal_result = 1;
  int terminal_opens = 0;
  bool terminal_closed = false;
  int layouts = 0;
};

// Name and bit number. The values are 1, 4 and 1024 in this order, so compile_options[2] is the
// 1024 entry.
const QStringList kOptionLines = {"Debug Info=0", "Map Datei=2",
                                  "Warnung Floating Point Wandlung bei Initialisierung=10"};

class OptionsModelTest : public ::testing::Test {
 protected:
  // The key path lies in a temporary directory, so no user's key is touched. One box serves all
  // models of a test, which lets a later model decrypt what an earlier one stored.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    box_ = std::make_unique<TrsSecretBox>(dir_.filePath("keys/secret.key"));
  }
  // Create comes before FormShow, as in a program start followed by opening the dialog. Calls made
  // to the host on the way are already in host_ when this returns.
  std::unique_ptr<OptionsModel> make() {
    auto m = std::make_unique<OptionsModel>(storage_, host_, box_.get());
    m->Create();
    m->FormShow(kOptionLines);
    return m;
  }
  QString stored(const char* key) {
    return storage_.ReadString(
        OptionsModel::SaverSection().prepend(u'\\') + u'\\' + QLatin1String(key),
        QStringLiteral("<none>"));
  }

  QTemporaryDir dir_;
  std::unique_ptr<TrsSecretBox> box_;
  TrsStorage storage_;
  RecordingHost host_;
};

TEST_F(OptionsModelTest, DefaultsWithoutStoredValues) {
  auto m = make();
  EXPECT_EQ(m->controls, OptionValues());
  EXPECT_EQ(m->new_prj_cpu, 1);
  EXPECT_EQ(m->new_prj_options, 0);
  EXPECT_TRUE(m->tool_list.isEmpty());
  // -1 means that no style has been applied yet; after one OK it is 0, as the unapplied cases of
  // CloseTest show.
  EXPECT_EQ(m->ide_style, -1);
  EXPECT_EQ(host_.proxy, ProxySettings());
}

// What each way of closing the dialog leaves behind, after the same changes on every page.
enum class Close { Ok, Cancel, CloseBox };
// Two flags are needed because the close box splits them: the controls stay as entered, yet
// nothing is applied.
struct CloseCase {
  const char* name;
  Close how;
  bool controls_kept;  // shown again and stored
  bool applied;        // tools, preset, update schedule, spell check, style, proxy
};

class CloseTest : public OptionsModelTest, public ::testing::WithParamInterface<CloseCase> {};

// An earlier dialog closed with OK first leaves a tool and style 0 behind, so the cases that apply
// nothing can be checked against old values and not just against defaults.
TEST_P(CloseTest, Effects) {
  const CloseCase& c = GetParam();
  {
    auto m = make();
    m->tool_list = {"Old", "/old", ""};
    m->OkSteps();
    m->FormClose();
  }
  // Drops the calls of the first dialog, so that menu_builds and layouts count only the second
  // one.
  host_ = RecordingHost();
  auto m = make();
  m->controls.spell_comments = true;
  m->controls.check_update = false;
  m->controls.update_days = 7;
  m->controls.term_port = "/dev/ttyUSB3";
  m->controls.proxy_address = "proxy:8080";
  // The address has to be set first, because this call passes the proxy to the host at once,
  // before the dialog is closed.
  m->SetUseProxy(true);
  const int proxy_applied_by_click = host_.proxy_applied;
  m->tools.name = "Calc";
  m->tools.path = "/usr/bin/calc";
  ASSERT_TRUE(m->tools.Add());
  // Index 3 becomes CPU 4 on OK, and the tick on the next line becomes 1 << 10 = 1024.
  m->cpu_index = 3;
  m->compile_options[2].checked = true;
  m->style_index = 2;

  // The close box has no steps of its own. FormClose follows in all three cases and stores the
  // controls, after Cancel the restored ones.
  switch (c.how) {
    case Close::Ok: m->OkSteps(); break;
    case Close::Cancel: m->CancelSteps(); break;
    case Close::CloseBox: break;
  }
  m->FormClose();

  // The controls.
  EXPECT_EQ(m->controls.spell_comments, c.controls_kept) << c.name;
  EXPECT_EQ(m->controls.term_port, c.controls_kept ? "/dev/ttyUSB3" : "Off") << c.name;
  EXPECT_EQ(stored("DoSpellChk.Checked"), c.controls_kept ? "True" : "False") << c.name;
  EXPECT_EQ(stored("LMDSpinEdit1.Value"), c.controls_kept ? "7" : "1") << c.name;
  // Only OK applies the rest.
  const QStringList old_tools = {"Old", "/old", ""};
  const QStringList new_tools = {"Old", "/old", "", "Calc", "/usr/bin/calc", ""};
  EXPECT_EQ(m->tool_list, c.applied ? new_tools : old_tools) << c.name;
  QStringList stored_tools;
  storage_.ReadStrings(OptionsModel::ToolsKey(), stored_tools);
  EXPECT_EQ(stored_tools, c.applied ? new_tools : old_tools) << c.name;
  EXPECT_EQ(host_.menu_builds, c.applied ? 1 : 0) << c.name;
  EXPECT_EQ(m->new_prj_cpu, c.applied ? 4 : 1) << c.name;
  EXPECT_EQ(m->new_prj_options, c.applied ? 1024 : 0) << c.name;
  // The fallback -5 is a value no case expects, so a missing entry cannot pass for a stored 0.
  EXPECT_EQ(storage_.ReadInteger(OptionsModel::NewPrjOptionsKey(), -5), c.applied ? 1024 : 0)
      << c.name;
  EXPECT_EQ(m->spell_comments, c.applied) << c.name;
  // Inverted because the test switched the check off: applied means false, otherwise the default
  // true holds.
  EXPECT_EQ(m->update_check, !c.applied) << c.name;
  EXPECT_EQ(m->ide_style, c.applied ? 2 : 0) << c.name;
  EXPECT_EQ(host_.style.has_value(), c.applied) << c.name;
  EXPECT_EQ(host_.layouts, c.applied ? 1 : 0) << c.name;
  // The page shows the preset that holds.
  EXPECT_EQ(m->cpu_index, c.applied ? 3 : 0) << c.name;
  EXPECT_EQ(m->compile_options[2].checked, c.applied) << c.name;
  EXPECT_EQ(m->style_index, c.applied ? 2 : 0) << c.name;
  // The click on "Proxy benutzen" applied at once; OK applies again; Cancel's reload of the
  // box (on -> off) is a change and applies the proxy off.
  EXPECT_GT(proxy_applied_by_click, 0);
  EXPECT_EQ(host_.proxy.address, c.controls_kept ? "proxy:8080" : "") << c.name;
}

const CloseCase kCloseCases[] = {
    {"OK", Close::Ok, true, true},
    {"Cancel", Close::Cancel, false, false},
    {"close box", Close::CloseBox, true, false},
};

INSTANTIATE_TEST_SUITE_P(Dialog, CloseTest, ::testing::ValuesIn(kCloseCases));

// With the terminal showing, OK reopens the port so that changed settings take effect, and a
// result of 0 closes the terminal. When it is not showing, the port is left alone.
TEST_F(OptionsModelTest, OkStepsReachTheTerminalAndTheEditors) {
  auto m = make();
  m->controls.auto_replace = true;
  host_.terminal_showing = true;
  host_.terminal_result = 0;
  m->OkSteps();
  EXPECT_EQ(host_.terminal_opens, 1);
  EXPECT_TRUE(host_.terminal_closed);
  EXPECT_EQ(host_.auto_replace, true);

  host_ = RecordingHost();
  host_.terminal_showing = false;
  m->OkSteps();
  EXPECT_EQ(host_.terminal_opens, 0);
}

TEST_F(OptionsModelTest, ProxyOffEmptiesAddressAndPasswordButKeepsTheUser) {
  auto m = make();
  m->controls.proxy_address = "p:3128";
  m->controls.proxy_user = "anna";
  m->controls.proxy_password = "geheim";
  m->SetUseProxy(true);
  EXPECT_EQ(host_.proxy, (ProxySettings{"p:3128", "anna", "geheim"}));
  m->controls.proxy_user = "bert";  // typed, not applied
  m->SetUseProxy(false);
  // Switching off clears only the address and the password. The user stays the one applied at the
  // last switch-on, so "anna" remains and the typed "bert" is ignored.
  EXPECT_EQ(host_.proxy, (ProxySettings{"", "anna", ""}));
}

TEST_F(OptionsModelTest, StoredProxyIsAppliedAtStartAndThePasswordIsProtected) {
  {
    auto m = make();
    m->controls.proxy_address = "p:3128";
    m->controls.proxy_user = "anna";
    m->controls.proxy_password = "geheim";
    m->SetUseProxy(true);
    m->OkSteps();
    m->FormClose();
  }
  // Not in clear text in the store.
  const QString key = u'\\' + OptionsModel::SaverSection() + QStringLiteral("\\LMDEdit3.Text");
  EXPECT_NE(storage_.ReadString(key, QString()), "geheim");
  host_ = RecordingHost();
  // No OK is needed this time: loading alone passes the stored proxy to the host, with the
  // password decrypted.
  auto m = make();
  EXPECT_EQ(m->controls.proxy_password, "geheim");
  EXPECT_EQ(host_.proxy, (ProxySettings{"p:3128", "anna", "geheim"}));
}

// Text that is no number or boolean gives the default (1 day, reopen on), while a number out of
// range is clamped: flow 9 to the last choice, CPU 12 to 4.
TEST_F(OptionsModelTest, ADamagedStoredValueFallsBack) {
  const QString section = u'\\' + OptionsModel::SaverSection() + u'\\';
  storage_.WriteString(section + "LMDSpinEdit1.Value", "many");
  storage_.WriteInteger(section + "TermFlowCtrl.ItemIndex", 9);
  storage_.WriteString(section + "LMDCheckBox3.Checked", "maybe");
  storage_.WriteInteger(OptionsModel::NewPrjCpuKey(), 12);
  auto m = make();
  EXPECT_EQ(m->controls.update_days, 1);
  EXPECT_EQ(m->controls.term_flow, kFlowXonXoff);  // clamped
  EXPECT_TRUE(m->controls.reopen_last_project);
  EXPECT_EQ(m->new_prj_cpu, 4);
}

// FormClose alone stores the controls. The port is saved as text, since a list index would point
// elsewhere once other devices are plugged in.
TEST_F(OptionsModelTest, TheTerminalPortIsKeptByName) {
  {
    auto m = make();
    m->controls.term_port = "/dev/ttyACM1";
    m->FormClose();
  }
  auto m = make();
  EXPECT_EQ(m->controls.term_port, "/dev/ttyACM1");
}

TEST(CompileOptionLinesTest, Parse) {
  // Three of seven lines survive. "B=x" has no number, "C" no equals sign, and bits 31 and -1 are
  // out of range; 1 << 31 would not fit a positive 32-bit int. The last equals sign splits, so
  // "a=b=3" is name "a=b" with value 8.
  const QList<CompileOptionEntry> e = ParseCompileOptionLines(
      {"A=0", "B=x", "C", "Warnung Floating Point Wandlung bei Initialisierung=10", "a=b=3", "Z=31",
       "N=-1"});
  ASSERT_EQ(e.size(), 3);
  EXPECT_EQ(e[0].value, 1);
  EXPECT_EQ(e[1].name, "Warnung Floating Point Wandlung bei Initialisierung");
  EXPECT_EQ(e[1].value, 1024);
  EXPECT_EQ(e[2].name, "a=b");
  EXPECT_EQ(e[2].value, 8);
}

TEST_F(OptionsModelTest, PresetChecksEntriesSharingABit) {
  // 1027 in total. Bits 0 and 10 tick their entries, the entry for bit 2 stays clear, and reading
  // the ticks back gives 1 + 1024 = 1025.
  storage_.WriteInteger(OptionsModel::NewPrjOptionsKey(), 1024 | 1 | 2);
  storage_.WriteInteger(OptionsModel::NewPrjCpuKey(), 2);
  auto m = make();
  EXPECT_EQ(m->cpu_index, 1);
  EXPECT_TRUE(m->compile_options[0].checked);
  EXPECT_FALSE(m->compile_options[1].checked);
  EXPECT_TRUE(m->compile_options[2].checked);
  m->GetNewProjectDefaults();
  EXPECT_EQ(m->new_prj_options, 1025);  // bit 1 has no entry
}

}  // namespace
}  // namespace tarn::options
