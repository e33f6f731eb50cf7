#include "main_form_wiring.hpp"

#include "build_controller.hpp"
#include "main_form.hpp"
#include "main_form_debug.hpp"
#include "main_form_link.hpp"
#include "main_form_options.hpp"
#include "main_form_project.hpp"
#include "main_form_search.hpp"
#include "main_form_shell.hpp"
#include "options_texts.hpp"
#include "small_dialogs.hpp"
#include "terminal_form.hpp"
#include "version_lines.hpp"

#include <QAction>
#include <QTimer>

using tarn::link::JobKind;
using tarn::link::Link;
using tarn::link::VersionInfo;
using tarn::options::TerminalPortSettings;

namespace {

template <typename T>
T& child(TMainForm& form) {
  T* found = form.findChild<T*>();
  Q_ASSERT(found != nullptr);
  return *found;
}

TerminalLine LineOf(const TerminalPortSettings& s) {
  TerminalLine line;
  line.port = s.port;
  line.baud = s.baud;
  line.data_bits = s.data_bits == 7 ? QSerialPort::Data7 : QSerialPort::Data8;
  line.stop_bits = s.stop_bits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
  line.flow = s.flow == tarn::options::kFlowRtsCts    ? QSerialPort::HardwareControl
              : s.flow == tarn::options::kFlowXonXoff ? QSerialPort::SoftwareControl
                                                      : QSerialPort::NoFlowControl;
  return line;
}

ModuleVersionTexts TextsOf(const VersionInfo& info) {
  ModuleVersionTexts t;
  t.bootloader = QString::fromStdString(info.bootloader);
  t.interpreter = QString::fromStdString(info.interpreter);
  t.hardware = QString::fromStdString(info.hardware);
  t.hardware_rev = QString::fromStdString(info.revision);
  t.connection = QString::fromStdString(info.connection);
  return t;
}

}  // namespace

// The terminal window's serial port for the options' OpenTerminalPort. While the link is giving
// the same port up (its job has not run yet), an open is kept and done once the port is free.
class MainFormWiring::TerminalWindowPort : public tarn::options::TerminalPort {
 public:
  explicit TerminalWindowPort(TTerminalForm& window) : window_(window) {}

  void Close() override {
    pending_.reset();
    window_.ClosePort();
  }
  bool Open(const TerminalPortSettings& settings, QString* error) override {
    if (link_releasing_) {
      pending_ = LineOf(settings);
      return true;
    }
    return window_.OpenPort(LineOf(settings), error);
  }
  bool IsOpen() const override { return window_.port().isOpen() || pending_.has_value(); }

  void linkReleasing() { link_releasing_ = true; }
  // The link has let the port go: the open that waited for it (none when none waited).
  std::optional<TerminalLine> linkReleased() {
    link_releasing_ = false;
    return std::exchange(pending_, std::nullopt);
  }

 private:
  TTerminalForm& window_;
  bool link_releasing_ = false;
  std::optional<TerminalLine> pending_;
};

MainFormWiring::MainFormWiring(TMainForm& form)
    : QObject(&form),
      form_(form),
      link_(*form.link_controller),
      build_(*form.build_controller),
      options_(child<OptionsController>(form)),
      terminal_(*form.link_controller->terminal_form),
      terminal_port_(std::make_unique<TerminalWindowPort>(terminal_)),
      options_guard_(&options_) {
  setObjectName(QStringLiteral("MainFormWiring"));
  wireLink();
  wireOptions();
  wireShellAndSearch();
  connect(form.DebugVersion1, &QAction::triggered, this, [this] { ShowProgramVersion(); });
}

MainFormWiring::~MainFormWiring() {
  // The options controller may have gone first (the main window's children go in order).
  if (options_guard_) options_guard_->setTerminalPort(nullptr);
}

void MainFormWiring::wireLink() {
  // "Adapt CPU" changed the project's CPU: the project is rebuilt (after a build that runs, and
  // outside the link's delivery of the transfer's result). The program is then not transferred;
  // the user transfers the new build.
  link_.build_project = [this] {
    QTimer::singleShot(0, this, [this] {
      build_.afterBuild([this] {
        if (form_.project_menu) form_.project_menu->projectChanged();
        build_.Compile1Execute();
      });
    });
  };
  link_.after_build = [this](std::function<void()> then) { build_.afterBuild(std::move(then)); };
  link_.transfer_at_start = [this] { return options_.form()->model().controls.transfer_at_start; };
  link_.ask_after_compile = [this] { return options_.form()->model().controls.ask_transfer; };
  link_.open_terminal_port = [this] { OpenTerminalPort(); };
}

void MainFormWiring::wireOptions() {
  OptionsController& o = options_;
  o.setTerminalPort(terminal_port_.get());
  o.link_port = [this]() -> std::optional<QString> {
    // The port the link holds or will open again (a port that failed to open is retried).
    const tarn::link::LinkSnapshot& s = link_.worker().snapshot();
    if (s.com_state == 0 || s.eth_selected || !s.com_port || s.com_port->empty())
      return std::nullopt;
    return QString::fromStdString(*s.com_port);
  };
  o.close_link_port = [this] { giveLinkPortToTerminal(); };
  // The Terminal page offers the link's ports, the typed and restored paths among them.
  o.form()->port_names = [this] {
    QStringList names;
    for (const tarn::link::InterfaceEntry& e : link_.worker().snapshot().interfaces)
      if (e.kind == tarn::link::InterfaceEntry::Kind::Serial)
        names << QString::fromStdString(e.port);
    return names;
  };
  o.terminal_showing = [this] { return terminal_.isVisible(); };
  o.close_terminal = [this] { terminal_.close(); };

  // The link follows "Trekbot USB Interface AutoConnect" as the controls hold it: from the
  // start, after OK, and after the close box (which keeps the changed controls).
  auto reset_pulse = [this](bool on) {
    link_.worker().Post([on](Link& l) { l.options().reset_pulse_auto_connect = on; }, {},
                        JobKind::kLinkOwn);
  };
  o.reset_pulse_auto_connect = reset_pulse;
  reset_pulse(o.form()->model().controls.trekbot_auto_connect);
  connect(o.form(), &QDialog::finished, this, [this, reset_pulse] {
    reset_pulse(options_.form()->model().controls.trekbot_auto_connect);
  });

  // OK writes back the terminal port the link read at start-up.
  static const QString kNone = QStringLiteral("\x01");
  const QString term_com =
      form_.rsMainStorage.storage().ReadString(QString::fromLatin1(tarn::link::kTermComKey), kNone);
  o.term_com_at_start = [term_com]() -> std::optional<QString> {
    if (term_com == kNone) return std::nullopt;
    return term_com;
  };

  connect(&terminal_, &TTerminalForm::parameterRequested, this,
          [this] { options_.form()->ShowTerminalPage(); });
}

void MainFormWiring::wireShellAndSearch() {
  MainShellCommands& shell = child<MainShellCommands>(form_);
  shell.seams.show_terminal = [this] { link_.Terminal1->trigger(); };
  shell.seams.reset_error_navigation = [this] { build_.ClearMessages(); };
  shell.seams.listed_windows = [this] {
    return form_.debug_controller ? form_.debug_controller->listedWindows() : QList<QWidget*>();
  };
  shell.updateActions();
  // A result line opens its file at its line, marked as an error location.
  child<SearchController>(form_).show_source_line = [this](const QString& path, int line) {
    build_.ShowSourceLine(path, line, 0);
  };
}

void MainFormWiring::OpenTerminalPort() {
  const int open = options_.OpenTerminalPort();
  // Not opened (no port chosen, the link kept it, or it failed): the window does not stay
  // without its port, unless the Terminal page opened one meanwhile.
  if (open == 0 && !terminal_port_->IsOpen() && terminal_.isVisible()) terminal_.close();
}

void MainFormWiring::giveLinkPortToTerminal() {
  terminal_port_->linkReleasing();
  link_.worker().Post([](Link& l) { l.LendPort(); }, [this] { terminalPortReleased(); });
}

void MainFormWiring::terminalPortReleased() {
  const std::optional<TerminalLine> line = terminal_port_->linkReleased();
  if (!line) return;
  QString error;
  if (terminal_.OpenPort(*line, &error)) return;
  // As OpenTerminalPort does for a port that cannot be opened; the window closes unless the
  // Terminal page opened another port.
  tarn::options::TOptIDEForm* dialog = options_.form();
  dialog->Warn(tarn::options::OptionsTexts().GetLangText("IDS_21").arg(
      dialog->model().controls.term_port.trimmed()));
  dialog->ShowTerminalPage();
  if (!terminal_port_->IsOpen() && terminal_.isVisible()) terminal_.close();
}

void MainFormWiring::ShowProgramVersion() {
  if (version_pending_) return;
  tarn::link::LinkWorker& worker = link_.worker();
  // Only a link that is open and free is asked; otherwise the dialog shows without the module.
  if (worker.snapshot().com_state != 2 || worker.busy()) {
    showVersionDialog(std::nullopt);
    return;
  }
  version_pending_ = true;
  worker.Run(
      [](Link& l) -> std::optional<VersionInfo> {
        VersionInfo info;
        if (l.GetVersionInfo(info) != 0) return std::nullopt;
        return info;
      },
      [this](std::optional<VersionInfo> info) {
        version_pending_ = false;
        showVersionDialog(info ? std::optional(TextsOf(*info)) : std::nullopt);
      });
}

void MainFormWiring::showVersionDialog(const std::optional<ModuleVersionTexts>& module) {
  TDebugVersionForm dialog(form_.ide_version_text, form_.program_folder, &form_);
  dialog.module_versions = [module] { return module; };
  dialog.exec();
}
