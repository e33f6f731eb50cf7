#pragma once
// The connections between the main window's controllers, made once after they all exist:
// - the link with the build ("Adapt CPU" builds; transfer and start wait for a running build),
//   with the options ("Transfer at Program Start", "check for Transfer after Compilation", the
//   reset pulse) and with the terminal window (opened on the Terminal page's port);
// - the options with the link (the port the link holds, giving it up for the terminal) and
//   with the terminal window (showing, closing, its port, its Parameter button);
// - the shell's terminal command and message-list clearing, the search results opening their
//   line through the build's source display, and the program-version dialog asking the module
//   through the link's worker.

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class BuildController;
class LinkController;
class MainShellCommands;
class OptionsController;
class SearchController;
class TMainForm;
class TTerminalForm;
struct ModuleVersionTexts;

class MainFormWiring : public QObject {
  Q_OBJECT

 public:
  explicit MainFormWiring(TMainForm& form);
  ~MainFormWiring() override;

  // The terminal window's port as the Terminal page sets it; when the link has to give that
  // port up first, the port opens once it has.
  void OpenTerminalPort();
  // The program-version dialog, with the module's versions when a module answers on the link.
  void ShowProgramVersion();

 private:
  class TerminalWindowPort;
  void wireLink();
  void wireOptions();
  void wireShellAndSearch();
  void giveLinkPortToTerminal();
  void terminalPortReleased();
  void showVersionDialog(const std::optional<ModuleVersionTexts>& module);

  TMainForm& form_;
  LinkController& link_;
  BuildController& build_;
  OptionsController& options_;
  TTerminalForm& terminal_;
  std::unique_ptr<TerminalWindowPort> terminal_port_;
  QPointer<OptionsController> options_guard_;
  bool version_pending_ = false;
};
