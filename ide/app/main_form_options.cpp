/*
 * Ties the options dialog to the main window. The constructor creates the dialog with this
 * controller as its host, gives it callbacks for what it cannot do itself, and adds the menu entry
 * that shows it. The dialog's results come back through the host overrides, which either write
 * into TMainForm and its open editors or go on through std::function hooks. Settings live in the
 * main window's storage and in the dialog's model, so the controller itself keeps little more than
 * pointers and the terminal port.
 */
#include "main_form_options.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "library_form.hpp"
#include "main_form.hpp"
#include "main_form_project.hpp"
#include "main_form_shell.hpp"
#include "main_form_update.hpp"
#include "option_entries.hpp"
#include "spell_check.hpp"
#include "spell_settings.hpp"
#include "tmdi_child.hpp"
#include "web_update.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkProxy>
#include <QUrl>

using tarn::options::TOptIDEForm;

namespace {

// The proxy of the update's connections: the application's own (none unless set) without an
// address; "host:port" (or an address with a scheme) an HTTP proxy, port 8080 when none is given.
QNetworkProxy NetworkProxy(const tarn::options::ProxySettings& p) {
  const QString address = p.address.trimmed();
  if (address.isEmpty()) return QNetworkProxy(QNetworkProxy::DefaultProxy);
  const QUrl url = QUrl::fromUserInput(address);
  return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(8080)), p.user,
                       p.password);
}

}  // namespace

OptionsController::OptionsController(TMainForm* main) : QObject(main), main_(main) {
  setObjectName(QStringLiteral("OptionsController"));
  // The update component takes the proxy from the start: the dialog applies the stored one.
  apply_proxy = [this](const tarn::options::ProxySettings& p) {
    // Looked up at call time, so the update component may be created after this controller. Until
    // it exists the call does nothing.
    if (auto* update = main_->findChild<MainUpdate*>()) update->web().setProxy(NetworkProxy(p));
  };
  rebuild_tools_menu = [this](const QStringList& tool_list) {
    if (auto* shell = main_->findChild<MainShellCommands*>()) shell->RebuildToolsMenu(tool_list);
  };
  // The dialog receives this object while its constructor is still running, so the two hooks above
  // have to be filled first.
  form_ = new TOptIDEForm(*this, main->rsMainStorage.storage(), main);
  form_->check_for_update = [this] { main_->CheckForUpdate(true); };
  form_->compile_option_lines = [] {
    return tarn::project::OptionEntryLines(LangDispatcher::instance().activeLanguage());
  };
  // The library selection of new projects: the library dialog on the settings store.
  form_->configure_libraries = [this](QWidget*) {
    if (main_->project_menu && main_->project_menu->libraryForm())
      main_->project_menu->libraryForm()->editSelection(&main_->rsMainStorage.storage(), false);
  };
  // The menus follow the emptied lists at once.
  form_->clear_recent_projects = [this] {
    main_->dxBarMRUListItem2.clear();
    main_->rebuildRecentMenus();
  };
  form_->clear_recent_files = [this] {
    main_->dxBarMRUListItem1.clear();
    main_->rebuildRecentMenus();
  };

  // The editors' spell checker follows the spell dialog, from the start.
  form_->spell_settings_changed = [this] { applySpellSettings(); };
  // Has to follow the creation of form_, whose dictionary_folder it reads.
  applySpellSettings();

  IDEOptions1 = new QAction(main);
  IDEOptions1->setObjectName(QStringLiteral("IDEOptions1"));
  connect(IDEOptions1, &QAction::triggered, this, [this] { form_->ShowDialog(); });
  menu_ = new QMenu(main);
  menu_->setObjectName(QStringLiteral("OptionsMenu"));
  menu_->addAction(IDEOptions1);
  const QList<QAction*> bar = main->menuBar()->actions();
  // With fewer than three menus value(2) gives a null action, and insertMenu then appends the menu
  // at the end.
  main->menuBar()->insertMenu(bar.value(2), menu_);

  retranslate();
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          [this] { retranslate(); });
}

OptionsController::~OptionsController() = default;

void OptionsController::retranslate() {
  menu_->setTitle(LangPick("&Optionen", "&Options"));
  IDEOptions1->setText(LangPick("IDE Einstellungen...", "IDE Options..."));
}

void OptionsController::applySpellSettings() {
  tarn::editor::SpellSettings::Read(main_->rsMainStorage.storage())
      .ApplyTo(tarn::editor::SpellChecker::shared(), form_->dictionary_folder);
  for (TMDIChild* child : main_->editors()) child->RefreshSyntax();
}

int OptionsController::OpenTerminalPort() {
  // A port set through setTerminalPort wins; null falls back to the controller's own
  // terminal_port_.
  tarn::options::TerminalPort& port = port_in_use_ ? *port_in_use_ : terminal_port_;
  // The namespace is spelled out because the member of the same name would hide the free function.
  // *this goes in as LinkPortUse, which gives that function access to LinkPortName and
  // CloseLinkPort.
  return tarn::options::OpenTerminalPort(form_->model().controls, port, *this, *form_);
}

void OptionsController::RebuildToolsMenu(const QStringList& tool_list) {
  if (rebuild_tools_menu) rebuild_tools_menu(tool_list);
}

void OptionsController::ApplyMainSettings(bool update_check, int update_days, bool spell_comments) {
  main_->update_check = update_check;
  main_->update_days = update_days;
  main_->spell_comments = spell_comments;
  // What the main window follows of the controls from now on.
  const tarn::options::OptionValues& c = form_->model().controls;
  // Starts from a copy of the current options, so fields not assigned below keep their values.
  IdeOptions o = main_->options();
  o.several_instances = c.several_instances;
  o.reopen_last_project = c.reopen_last_project;
  o.editor_maximized = c.editor_maximized;
  o.splash_short = c.splash_short;
  o.editor_tabs = c.editor_tabs;
  o.auto_replace = c.auto_replace;
  o.multiline_tabs = c.multiline_tabs;
  o.spell_comments = spell_comments;
  o.check_update = update_check;
  o.update_days = update_days;
  main_->setOptions(o);
  if (reset_pulse_auto_connect) reset_pulse_auto_connect(c.trekbot_auto_connect);
}

void OptionsController::ApplyProxySettings(const tarn::options::ProxySettings& proxy) {
  if (apply_proxy) apply_proxy(proxy);
}

bool OptionsController::TerminalShowing() const {
  // An unset hook counts as a terminal that is not showing.
  return terminal_showing && terminal_showing();
}

void OptionsController::CloseTerminal() {
  if (close_terminal) close_terminal();
}

void OptionsController::SetAutoReplace(bool on) {
  IdeOptions o = main_->options();
  o.auto_replace = on;
  main_->setOptions(o);
  // Editors that are already open are told directly, besides the option stored above.
  for (TMDIChild* child : main_->editors()) child->SetAutoReplace(on);
}

void OptionsController::ApplyIdeStyle(int style) {
  main_->ide_style = style;
  main_->ApplyIdeStyle(style);
}

void OptionsController::ApplyDocumentLayout() {
  main_->ApplyDocumentLayout();
}

std::optional<QString> OptionsController::TermComAtStart() const {
  // nullopt stands both for an unset hook and for a hook that has no port to report.
  return term_com_at_start ? term_com_at_start() : std::nullopt;
}

std::optional<QString> OptionsController::LinkPortName() const {
  return link_port ? link_port() : std::nullopt;
}

void OptionsController::CloseLinkPort() {
  if (close_link_port) close_link_port();
}
