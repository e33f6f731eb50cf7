#pragma once
// The main window's web update: the update component, the check's flow on the environment's
// message box and progress window, and the action "Nach Update suchen".

#include <QObject>

#include <memory>

class QAction;
class QUrl;
class TMainForm;

namespace tarn::update {
class TWebUpdate;
class UpdateCheck;
class WidgetUpdateUser;
}  // namespace tarn::update

class MainUpdate : public QObject {
  Q_OBJECT
 public:
  // `control_url` empty: no update server (every check reports no connection).
  MainUpdate(TMainForm& form, const QUrl& control_url);
  ~MainUpdate() override;

  tarn::update::TWebUpdate& web() const { return *web_; }
  tarn::update::UpdateCheck& check() const { return *check_; }
  tarn::update::WidgetUpdateUser& user() const { return *user_; }
  QAction* CheckUpdate1 = nullptr;

  void retranslate();

 private:
  TMainForm& form_;
  tarn::update::TWebUpdate* web_;
  std::unique_ptr<tarn::update::WidgetUpdateUser> user_;
  tarn::update::UpdateCheck* check_;
};
