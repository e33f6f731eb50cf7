#pragma once
// OptionsModel: the options dialog without its window. It holds the controls' values (the
// live settings other parts read), the settings that only OK applies (tools, new-project
// preset, update schedule, comment spell check, IDE style, the update component's proxy), and
// runs the dialog's steps: loading at creation, OK's ten steps, Cancel, and the close rule
// (closing always saves the controls first, then discards what only OK would apply).
//
// The controls are kept by the property saver in "OptIDEForm.rsPropSaver1" of the settings
// store, the proxy password protected; tools and preset under "MainForm.rsMainPropSaver".

#include "option_values.hpp"
#include "tool_page.hpp"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TrsPropSaver;
class TrsSecretBox;
class TrsStorage;

namespace tarn::options {

struct ProxySettings {
  QString address, user, password;
  bool operator==(const ProxySettings&) const = default;
};

// What OK's steps and the proxy reach outside the dialog. Every call has a do-nothing default.
class OptionsHost {
 public:
  virtual ~OptionsHost() = default;
  virtual void RebuildToolsMenu(const QStringList& /*tool_list*/) {}
  virtual void ApplyMainSettings(bool /*update_check*/, int /*update_days*/,
                                 bool /*spell_comments*/) {}
  // The update component takes these proxy settings.
  virtual void ApplyProxySettings(const ProxySettings&) {}
  virtual bool TerminalShowing() const { return false; }
  // Opens the terminal's port with the Terminal page's values: 1 open, 0 not.
  virtual int OpenTerminalPort() { return 0; }
  virtual void CloseTerminal() {}
  virtual void SetAutoReplace(bool /*on*/) {}  // in every open editor window
  virtual void ApplyIdeStyle(int /*style*/) {}
  virtual void ApplyDocumentLayout() {}
  // The terminal port the link read at start-up (none when it read none).
  virtual std::optional<QString> TermComAtStart() const { return std::nullopt; }
};

// One entry of the compile-option check list: a name and its value (2 to the power of the bit).
struct CompileOptionEntry {
  QString name;
  int value = 0;
  bool checked = false;
};

// "name=bit" lines as check-list entries; a line without a number after its last "=" is left
// out, and so is a bit outside 0 to 30.
QList<CompileOptionEntry> ParseCompileOptionLines(const QStringList& lines);

class OptionsModel {
 public:
  // Keys in the settings store.
  static QString SaverSection() { return QStringLiteral("OptIDEForm.rsPropSaver1"); }
  static QString ToolsKey() { return QStringLiteral("\\MainForm.rsMainPropSaver\\Tools"); }
  static QString NewPrjCpuKey() { return QStringLiteral("\\MainForm.rsMainPropSaver\\NewPrjCPU"); }
  static QString NewPrjOptionsKey() {
    return QStringLiteral("\\MainForm.rsMainPropSaver\\NewPrjOptions");
  }
  static QString IdeStyleKey() { return QStringLiteral("\\MainForm.rsMainPropSaver\\IDE_Style"); }
  static QString TermComKey() { return QStringLiteral("\\MainForm.rsMainPropSaver\\Term_Com"); }

  // `secret_box` protects the proxy password (none: the user's own key file).
  OptionsModel(TrsStorage& storage, OptionsHost& host, const TrsSecretBox* secret_box = nullptr);
  ~OptionsModel();
  OptionsModel(const OptionsModel&) = delete;
  OptionsModel& operator=(const OptionsModel&) = delete;

  // Construction's steps: tools, proxy (none), preset, then the saver loads the controls.
  void Create();

  // --- the controls (live settings)
  OptionValues controls;
  // "Proxy benutzen" changed: the proxy is applied at once.
  void SetUseProxy(bool on);

  // --- applied only by OK (or read at creation)
  QStringList tool_list;
  int new_prj_cpu = 1;
  int new_prj_options = 0;
  bool update_check = true;
  int update_days = 1;
  bool spell_comments = false;
  int ide_style = -1;
  const ProxySettings& proxy() const { return proxy_; }  // what the update component holds

  // --- pages
  ToolPage tools{tool_list};
  int cpu_index = 0;  // "CPU:" list, new_prj_cpu - 1
  QList<CompileOptionEntry> compile_options;
  int style_index = 0;  // "IDE Style" list

  // FormShow: the check list rebuilt from the project options' "name=bit" lines, then the
  // preset shown.
  void FormShow(const QStringList& option_lines);
  void SetNewProjectDefaults();
  void GetNewProjectDefaults();
  void ApplyProxy();

  void OkSteps();
  void CancelSteps();
  // Whenever the dialog closes (after OK, Cancel or by the close box).
  void FormClose();

  void LoadControls();
  void SaveControls();
  TrsPropSaver& saver() { return *saver_; }
  TrsStorage& storage() { return storage_; }

 private:
  void registerControls();
  void readTools();
  int readInteger(const QString& key, int def);

  TrsStorage& storage_;
  OptionsHost& host_;
  std::unique_ptr<TrsPropSaver> saver_;
  ProxySettings proxy_;
};

}  // namespace tarn::options
