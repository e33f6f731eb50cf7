#pragma once
// The main window's side of the options dialog: the action that opens it, the settings its OK
// hands on (tools menu, update schedule, comment spell check, keyword correction, style, editor
// layout), and the terminal's port. The main form creates one as its child; the link, the
// terminal window, the update component and the tools menu fill the hooks when they are there.

#include "opt_ide_form.hpp"
#include "options_model.hpp"
#include "terminal_port.hpp"

#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class TMainForm;

class OptionsController : public QObject,
                          public tarn::options::OptionsHost,
                          public tarn::options::LinkPortUse {
  Q_OBJECT

 public:
  explicit OptionsController(TMainForm* main);
  ~OptionsController() override;

  tarn::options::TOptIDEForm* form() const { return form_; }
  tarn::options::QtTerminalPort& terminalPort() { return terminal_port_; }
  QAction* IDEOptions1 = nullptr;

  // Hooks of the neighbours (each may stay empty).
  std::function<std::optional<QString>()> link_port;  // the port the link holds open
  std::function<void()> close_link_port;
  std::function<bool()> terminal_showing;
  std::function<void()> close_terminal;
  std::function<void(const tarn::options::ProxySettings&)> apply_proxy;
  std::function<void(const QStringList&)> rebuild_tools_menu;
  std::function<void(bool)> reset_pulse_auto_connect;  // "Trekbot USB Interface AutoConnect"
  // The terminal port the link read at start-up ("Term_Com"), written back by OK.
  std::function<std::optional<QString>()> term_com_at_start;
  // The port OpenTerminalPort opens (none: terminalPort()).
  void setTerminalPort(tarn::options::TerminalPort* port) { port_in_use_ = port; }

  // The spell dialog's choices put on the editors' spell checker; open editors check again.
  void applySpellSettings();

  // OpenTerminalPort on the terminal's port with the Terminal page's settings: 1 open, 0 not.
  int OpenTerminalPort() override;

  // OptionsHost
  void RebuildToolsMenu(const QStringList& tool_list) override;
  void ApplyMainSettings(bool update_check, int update_days, bool spell_comments) override;
  void ApplyProxySettings(const tarn::options::ProxySettings& proxy) override;
  bool TerminalShowing() const override;
  void CloseTerminal() override;
  void SetAutoReplace(bool on) override;
  void ApplyIdeStyle(int style) override;
  void ApplyDocumentLayout() override;
  std::optional<QString> TermComAtStart() const override;

  // LinkPortUse
  std::optional<QString> LinkPortName() const override;
  void CloseLinkPort() override;

 private:
  void retranslate();

  TMainForm* main_;
  tarn::options::QtTerminalPort terminal_port_;
  tarn::options::TerminalPort* port_in_use_ = nullptr;
  tarn::options::TOptIDEForm* form_ = nullptr;
  QMenu* menu_ = nullptr;
};
