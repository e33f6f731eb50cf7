#pragma once
// One update check as the main window runs it: asks the web update, tells the user at most one
// failure per check, offers a newer version, shows the download's progress and announces the
// setup program. What it shows goes through UpdateUser, so the flow runs without windows.

#include "message_buttons.hpp"

#include <QObject>
#include <QString>

namespace tarn::update {

class TWebUpdate;

// The name of the setup program whose arrival is announced (compared without regard to case).
inline constexpr char kSetupProgramName[] = "tarnissetupide.exe";

class UpdateUser {
 public:
  virtual ~UpdateUser() = default;
  // A message box; returns the pressed button's ModalResult.
  virtual int showMessage(const QString& text, int kind, MsgDlgButtons buttons) = 0;
  // The progress window: shown before each file, its figures, hidden after the last file.
  virtual void showProgress() = 0;
  virtual void setProgress(qint64 done, qint64 total) = 0;
  virtual void hideProgress() = 0;
  // Opens a folder in the file browser.
  virtual void openFolder(const QString& folder) = 0;
};

class UpdateCheck : public QObject {
  Q_OBJECT

 public:
  UpdateCheck(TWebUpdate& web, UpdateUser& user, QObject* parent = nullptr);

  // Starts a check (interactive: "nothing new" is told as well). Ignored while one runs.
  void CheckForUpdate(bool interactive);
  // Stops the running check or download (the progress window's Cancel); nothing more is told.
  void cancel();
  bool running() const { return running_; }

  // The check may still speak to the user.
  bool update_active = false;

 signals:
  // The check, with its download when there was one, is over.
  void finished();

 private:
  void WebUpdate1Status(int code, const QString& detail);
  void newVersionChecked(bool available);
  void WebUpdate1FileDownloaded(const QString& path);
  void updateFinished();
  QString text(const char* key) const;
  void finish();

  TWebUpdate& web_;
  UpdateUser& user_;
  bool interactive_ = false;
  bool running_ = false;
};

}  // namespace tarn::update
