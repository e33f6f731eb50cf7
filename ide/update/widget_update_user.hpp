#pragma once
// The update check's user on windows: the environment's message box, the progress window, and
// a folder opened by the caller's shell.

#include "update_check.hpp"
#include "update_progress.hpp"

#include <QPointer>

#include <functional>

class QWidget;

namespace tarn::update {

class WidgetUpdateUser : public UpdateUser {
 public:
  WidgetUpdateUser(QWidget* parent, std::function<void(const QString&)> open_folder);
  ~WidgetUpdateUser() override;

  int showMessage(const QString& text, int kind, MsgDlgButtons buttons) override;
  void showProgress() override;
  void setProgress(qint64 done, qint64 total) override;
  void hideProgress() override;
  void openFolder(const QString& folder) override;

  UpdateProgressWindow* progressWindow() const { return progress_; }
  // What the progress window's Cancel does (the check's cancel).
  void setCancelHandler(std::function<void()> cancel) { cancel_ = std::move(cancel); }

 private:
  QWidget* parent_;
  std::function<void(const QString&)> open_folder_;
  std::function<void()> cancel_;
  QPointer<UpdateProgressWindow> progress_;
};

}  // namespace tarn::update
