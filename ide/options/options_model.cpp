/*
 * Moves the dialog's settings between the controls, the settings store and the host. The
 * constructor binds the controls to the property saver, so LoadControls and SaveControls carry
 * them as a group, while tools, preset and style use store keys of their own. Create comes first,
 * as it reads the values the other steps start from. After that OkSteps stores and applies the
 * edited values, CancelSteps goes back to the stored ones, and FormClose saves the controls before
 * it runs the Cancel steps.
 */
#include "options_model.hpp"

#include "trs_exception.hpp"
#include "trs_prop_saver.hpp"
#include "trs_storage.hpp"

#include <algorithm>

namespace tarn::options {

QList<CompileOptionEntry> ParseCompileOptionLines(const QStringList& lines) {
  QList<CompileOptionEntry> entries;
  for (const QString& line : lines) {
    // The last "=" divides the line, so a name may hold one itself: "a=b=3" gives the name "a=b"
    // and the value 1 << 3 = 8.
    const qsizetype eq = line.lastIndexOf(u'=');
    if (eq < 0) continue;
    bool ok = false;
    const int bit = line.mid(eq + 1).trimmed().toInt(&ok, 10);
    // Bit 30 is the highest whose power of two is still a positive int.
    if (!ok || bit < 0 || bit > 30) continue;
    entries.append({line.left(eq), 1 << bit, false});
  }
  return entries;
}

OptionsModel::OptionsModel(TrsStorage& storage, OptionsHost& host, const TrsSecretBox* secret_box)
    : storage_(storage), host_(host), saver_(std::make_unique<TrsPropSaver>()) {
  saver_->RootSection = SaverSection();
  saver_->Properties = OptionSaverEntries();
  saver_->SetFormPlacementOptions(pfpPlacement | pfpState);
  saver_->SecretBox = secret_box;
  saver_->SetStorage(&storage_);
  registerControls();
}

OptionsModel::~OptionsModel() = default;

// The accessors keep references into `controls` and the `this` pointer, so they are valid only
// while this model lives at the same address.
void OptionsModel::registerControls() {
  TrsPropertyRegistry& r = saver_->Registry();
  OptionValues& c = controls;
  // `value` is a reference to a member of `controls`; the lambdas bind to that member, not to the
  // helper's parameter, and so outlast this call.
  auto flag = [&r](const char* key, bool& value) {
    r.addBoolean(
        QString::fromLatin1(key), [&value] { return value; }, [&value](bool v) { value = v; });
  };
  // A stored index outside the list is pulled to its nearest end: with `last` 2, a stored 7
  // becomes 2 and -1 becomes 0.
  auto index = [&r](const char* key, int& value, int last) {
    r.addInteger(
        QString::fromLatin1(key), [&value] { return value; },
        [&value, last](int v) { value = std::clamp(v, 0, last); });
  };
  auto text = [&r](const char* key, QString& value) {
    r.addString(
        QString::fromLatin1(key), [&value] { return value; },
        [&value](const QString& v) { value = v; });
  };
  text("LMDEdit1.Text", c.proxy_address);
  text("LMDEdit2.Text", c.proxy_user);
  text("LMDEdit3.Text", c.proxy_password);
  // Loading the box runs its change event, as a click does.
  r.addBoolean(
      QStringLiteral("LMDCheckBox1.Checked"), [this] { return controls.use_proxy; },
      [this](bool v) {
        // Only a real change reaches the host. ApplyProxy copies the three proxy texts, so they
        // have to be loaded before this entry.
        if (v != controls.use_proxy) SetUseProxy(v);
      });
  r.addInteger(
      QStringLiteral("LMDSpinEdit1.Value"), [&c] { return c.update_days; },
      [&c](int v) { c.update_days = std::clamp(v, 1, 99); });
  flag("checkupdate.Checked", c.check_update);
  flag("LMDCheckBox2.Checked", c.ask_transfer);
  flag("LMDCheckBox3.Checked", c.reopen_last_project);
  flag("LMDCheckBox4.Checked", c.editor_maximized);
  flag("LMDCheckBox5.Checked", c.splash_short);
  flag("LMDCheckBox6.Checked", c.several_instances);
  flag("DoSpellChk.Checked", c.spell_comments);
  text("TermBaud.Text", c.term_baud);
  index("TermDataBits.ItemIndex", c.term_data_bits, 1);
  index("TermFlowCtrl.ItemIndex", c.term_flow, 2);
  r.addString(
      QStringLiteral("TermPort.Text"), [&c] { return c.term_port; },
      [&c](const QString& v) {
        // A blank entry becomes "Off"; other text is kept as stored, spaces included.
        c.term_port = v.trimmed().isEmpty() ? QString::fromLatin1(kTerminalOff) : v;
      });
  index("TermStopBits.ItemIndex", c.term_stop_bits, 1);
  r.addStringList(
      QStringLiteral("LMDStrList1.Items"), [&c] { return c.str_list; },
      [&c](const QStringList& v) { c.str_list = v; });
  flag("LMDCheckBox10.Checked", c.auto_replace);
  flag("LMDCheckBox11.Checked", c.correct_before_compile);
  flag("TrekbotAutoCheckBox.Checked", c.trekbot_auto_connect);
  index("RadioChgFiles.ItemIndex", c.changed_files, 2);
  flag("LMDCheckBox8.Checked", c.editor_tabs);
  flag("LMDCheckBox7.Checked", c.transfer_at_start);
  flag("LMDCheckBox12.Checked", c.multiline_tabs);
}

// A failing read counts like a missing key: both give `def`.
int OptionsModel::readInteger(const QString& key, int def) {
  try {
    return storage_.ReadInteger(key, def);
  } catch (const TrsException&) {
    return def;
  }
}

void OptionsModel::readTools() {
  tool_list.clear();
  try {
    QStringList stored;
    if (storage_.ReadStrings(ToolsKey(), stored)) tool_list = stored;
  } catch (const TrsException&) {
    tool_list.clear();
  }
  // The page works on `tool_list` by reference, so its selection and fields must be set again once
  // the list has changed.
  tools.Fill();
}

void OptionsModel::Create() {
  readTools();
  ApplyProxy();  // "Proxy benutzen" is off as the dialog starts: no proxy
  new_prj_cpu = std::clamp(readInteger(NewPrjCpuKey(), 1), 1, 4);
  new_prj_options = readInteger(NewPrjOptionsKey(), 0);
  // -1 stands for no stored style. The list then shows its first entry, and the next OK stores 0.
  ide_style = readInteger(IdeStyleKey(), -1);
  style_index = std::max(ide_style, 0);
  // The copies below are taken from the controls, so loading has to come first.
  LoadControls();
  // The main window reads these from the stored values at start-up as well.
  update_check = controls.check_update;
  update_days = controls.update_days;
  spell_comments = controls.spell_comments;
  SetNewProjectDefaults();
}

void OptionsModel::SetUseProxy(bool on) {
  controls.use_proxy = on;
  ApplyProxy();
}

// `proxy_` is a copy: text typed into the proxy fields reaches the host when this runs, not while
// typing.
void OptionsModel::ApplyProxy() {
  if (controls.use_proxy) {
    proxy_ = {controls.proxy_address, controls.proxy_user, controls.proxy_password};
  } else {
    proxy_.address.clear();
    proxy_.password.clear();
  }
  host_.ApplyProxySettings(proxy_);
}

// Parsed entries start unchecked, so the preset has to be laid over them afterwards.
void OptionsModel::FormShow(const QStringList& option_lines) {
  compile_options = ParseCompileOptionLines(option_lines);
  SetNewProjectDefaults();
}

// A CPU of 3 selects index 2; an options word of 10 checks the entries with the values 2 and 8.
void OptionsModel::SetNewProjectDefaults() {
  cpu_index = std::clamp(new_prj_cpu, 1, 4) - 1;
  for (CompileOptionEntry& e : compile_options) e.checked = (e.value & new_prj_options) != 0;
}

// The reverse of SetNewProjectDefaults. The word is built from the listed entries alone, so
// FormShow must have filled the list before OK.
void OptionsModel::GetNewProjectDefaults() {
  new_prj_cpu = std::clamp(cpu_index, 0, 3) + 1;
  int word = 0;
  for (const CompileOptionEntry& e : compile_options)
    if (e.checked) word |= e.value;
  new_prj_options = word;
  storage_.WriteInteger(NewPrjCpuKey(), new_prj_cpu);
  storage_.WriteInteger(NewPrjOptionsKey(), new_prj_options);
}

void OptionsModel::OkSteps() {
  // 1. The terminal port the link read at start-up goes back to its key.
  if (const std::optional<QString> term = host_.TermComAtStart())
    storage_.WriteString(TermComKey(), *term);
  // 2. Tools.
  storage_.WriteStrings(ToolsKey(), tool_list);
  host_.RebuildToolsMenu(tool_list);
  // 3. Update schedule and comment spell check.
  update_check = controls.check_update;
  update_days = controls.update_days;
  spell_comments = controls.spell_comments;
  host_.ApplyMainSettings(update_check, update_days, spell_comments);
  // 4. Proxy.
  ApplyProxy();
  // 5. The controls.
  SaveControls();
  // 6. The terminal follows its page.
  if (host_.TerminalShowing() && host_.OpenTerminalPort() == 0) host_.CloseTerminal();
  // 7. Keyword correction in the open editors.
  host_.SetAutoReplace(controls.auto_replace);
  // 8. The preset for new projects.
  GetNewProjectDefaults();
  // 9. The look.
  ide_style = style_index;
  host_.ApplyIdeStyle(ide_style);
  storage_.WriteInteger(IdeStyleKey(), ide_style);
  // 10. Tabs or free editor windows.
  host_.ApplyDocumentLayout();
}

// The page edits only `cpu_index`, the check marks and `style_index`; the preset and `ide_style`
// behind them still hold the last applied values and restore the display.
void OptionsModel::CancelSteps() {
  readTools();
  LoadControls();
  SetNewProjectDefaults();
  style_index = std::max(ide_style, 0);
}

void OptionsModel::FormClose() {
  // Saving has to come first: CancelSteps loads the controls again, and in the other order that
  // would overwrite the user's changes with the older stored ones.
  SaveControls();
  CancelSteps();
}

void OptionsModel::LoadControls() {
  try {
    saver_->LoadValues();
  } catch (const TrsException&) {
    // What could be read is in; the rest keeps its value.
  }
}

void OptionsModel::SaveControls() {
  // A failed save ends here, so OkSteps and FormClose still run their remaining steps.
  try {
    saver_->SaveValues();
  } catch (const TrsException&) {}
}

}  // namespace tarn::options
