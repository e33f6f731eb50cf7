/*
 * Builds the web update of the main window and its menu action. The constructor configures the
 * update component first, then the user-facing side, then the check that refers to both. The
 * action and the member function of the main window below meet in the same interactive check.
 */
#include "main_form_update.hpp"

#include "active_language.hpp"
#include "lang_table.hpp"
#include "main_form.hpp"
#include "shell_open.hpp"
#include "update_check.hpp"
#include "web_update.hpp"
#include "widget_update_user.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QUrl>

using namespace tarn::update;

MainUpdate::MainUpdate(TMainForm& form, const QUrl& control_url)
    : QObject(&form), form_(form), web_(new TWebUpdate(this)) {
  web_->setControlUrl(control_url);
  web_->setDownloadFolder(form.download_folder);
  web_->setCurrentVersion(QCoreApplication::applicationVersion());
  user_ =
      std::make_unique<WidgetUpdateUser>(&form, [](const QString& folder) { ShellOpen(folder); });
  // The check takes references to the component and the user object, so both must exist by now.
  check_ = new UpdateCheck(*web_, *user_, this);
  user_->setCancelHandler([this] { check_->cancel(); });
  // WebUpdate1AppRestart: the environment never lets the update restart it.
  web_->restart_permission = [] { return false; };
  // WebUpdate1AppDoClose: the normal close of the main window, with its questions.
  connect(web_, &TWebUpdate::appDoClose, &form_, &QWidget::close);
  CheckUpdate1 = new QAction(&form);
  CheckUpdate1->setObjectName(QStringLiteral("CheckUpdate1"));
  connect(CheckUpdate1, &QAction::triggered, this, [this] { form_.CheckForUpdate(true); });
  // Without a help menu the action still exists but has no menu entry.
  if (form.help_menu_ != nullptr) form.help_menu_->addAction(CheckUpdate1);
  connect(&LangDispatcher::instance(), &LangDispatcher::languageChanged, this,
          &MainUpdate::retranslate);
  // The action was created without a text; this call gives it the first one.
  retranslate();
}

// Defined here because the header only forward-declares the type that user_ owns.
MainUpdate::~MainUpdate() = default;

void MainUpdate::retranslate() {
  CheckUpdate1->setText(LangPick("Nach Update suchen", "Check for Update"));
}

void TMainForm::CheckForUpdate(bool interactive) {
  // The folder may have been set after the window was built.
  update_->web().setDownloadFolder(download_folder);
  update_->check().CheckForUpdate(interactive);
}
