#pragma once
// The values of the options dialog's controls: what the rest of the environment reads as its
// live settings, and what the options saver keeps in section "OptIDEForm.rsPropSaver1".

#include <QString>
#include <QStringList>

namespace tarn::options {

// "Dateien vor Kompilation": what a build does with modified editor texts.
enum ChangedFilesRule { kAskBeforeSave = 0, kSaveAlways = 1, kSaveNever = 2 };
// "Flußkontrolle" of the terminal.
enum TerminalFlow { kFlowNone = 0, kFlowRtsCts = 1, kFlowXonXoff = 2 };

inline constexpr const char* kTerminalOff = "Off";

struct OptionValues {
  // "IDE"
  bool ask_transfer = true;           // LMDCheckBox2 "Übertragung nach Kompilieren Abfrage"
  bool reopen_last_project = true;    // LMDCheckBox3
  bool splash_short = false;          // LMDCheckBox5
  bool several_instances = false;     // LMDCheckBox6
  bool trekbot_auto_connect = false;  // TrekbotAutoCheckBox
  bool transfer_at_start = false;     // LMDCheckBox7
  // "Editor"
  int changed_files = kAskBeforeSave;   // RadioChgFiles
  bool editor_maximized = false;        // LMDCheckBox4
  bool spell_comments = false;          // DoSpellChk
  bool auto_replace = false;            // LMDCheckBox10
  bool correct_before_compile = false;  // LMDCheckBox11
  bool multiline_tabs = false;          // LMDCheckBox12
  bool editor_tabs = true;              // LMDCheckBox8
  // "Internet Update"
  int update_days = 1;       // LMDSpinEdit1, 1 to 99
  bool check_update = true;  // checkupdate
  bool use_proxy = false;    // LMDCheckBox1
  QString proxy_address;     // LMDEdit1
  QString proxy_user;        // LMDEdit2
  QString proxy_password;    // LMDEdit3, stored protected
  // "Terminal"
  QString term_baud = QStringLiteral("38400");            // TermBaud, editable
  QString term_port = QString::fromLatin1(kTerminalOff);  // TermPort: "Off" or a port's name
  int term_data_bits = 0;                                 // TermDataBits: "8", "7"
  int term_stop_bits = 0;                                 // TermStopBits: "1", "2"
  int term_flow = kFlowNone;                              // TermFlowCtrl
  // A list the saver keeps along with the others ("LMDStrList1.Items").
  QStringList str_list;

  bool operator==(const OptionValues&) const = default;
};

// The entries of the options saver, in the order it loads them: the proxy fields come before
// "Proxy benutzen", so that the box's change applies the loaded proxy.
QStringList OptionSaverEntries();

}  // namespace tarn::options
