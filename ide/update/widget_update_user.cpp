/*
 * Shows the update check's messages, progress and download folder to a user on screen; the
 * progress window is made on first use, then hidden and shown again.
 */
#include "widget_update_user.hpp"

#include "message_box.hpp"
#include "update_progress.hpp"

namespace tarn::update {

WidgetUpdateUser::WidgetUpdateUser(QWidget* parent, std::function<void(const QString&)> open_folder)
    : parent_(parent), open_folder_(std::move(open_folder)) {}

WidgetUpdateUser::~WidgetUpdateUser() {
  delete progress_.data();
}

int WidgetUpdateUser::showMessage(const QString& text, int kind, MsgDlgButtons buttons) {
  return ShowMessageBox(text, kind, buttons);
}

void WidgetUpdateUser::showProgress() {
  if (!progress_) {
    progress_ = new UpdateProgressWindow(parent_);
    // cancel_ is looked up at the click, so setCancelHandler may be called after the window
    // exists. The destructor deletes the window, so the captured this stays valid.
    QObject::connect(progress_, &UpdateProgressWindow::cancelRequested, progress_, [this] {
      if (cancel_) cancel_();
    });
  }
  progress_->setProgress(0, -1);
  progress_->show();
}

void WidgetUpdateUser::setProgress(qint64 done, qint64 total) {
  if (progress_) progress_->setProgress(done, total);
}

void WidgetUpdateUser::hideProgress() {
  if (progress_) progress_->hide();
}

void WidgetUpdateUser::openFolder(const QString& folder) {
  if (open_folder_) open_folder_(folder);
}

}  // namespace tarn::update
