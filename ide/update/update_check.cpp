/*
 * Turns the signals of a TWebUpdate into a dialogue held through UpdateUser. A run starts in
 * CheckForUpdate and reaches newVersionChecked, which either ends it or starts a download that
 * ends in updateFinished; both ways close through finish(). Two flags steer it: running_ makes the
 * handlers ignore signals outside a run, while update_active falls at the first failure or cancel
 * and so silences later ones.
 */
#include "update_check.hpp"

#include "update_texts.hpp"
#include "web_update.hpp"

#include <QFileInfo>

namespace tarn::update {

UpdateCheck::UpdateCheck(TWebUpdate& web, UpdateUser& user, QObject* parent)
    : QObject(parent), web_(web), user_(user) {
  connect(&web_, &TWebUpdate::status, this,
          [this](int code, const QString& text) { WebUpdate1Status(code, text); });
  connect(&web_, &TWebUpdate::newVersionChecked, this, &UpdateCheck::newVersionChecked);
  connect(&web_, &TWebUpdate::beforeFileDownload, this, [this] {
    if (running_) user_.showProgress();
  });
  connect(&web_, &TWebUpdate::fileProgress, this,
          [this](const QString&, qint64 done, qint64 total) {
            if (running_) user_.setProgress(done, total);
          });
  connect(&web_, &TWebUpdate::fileDownloaded, this, &UpdateCheck::WebUpdate1FileDownloaded);
  connect(&web_, &TWebUpdate::updateFinished, this, &UpdateCheck::updateFinished);
}

QString UpdateCheck::text(const char* key) const {
  return UpdateTexts().GetLangText(key);
}

void UpdateCheck::CheckForUpdate(bool interactive) {
  if (running_ || web_.busy()) return;
  running_ = true;
  interactive_ = interactive;
  // Set before checkNewVersion(), so that a signal emitted from within that call already finds the
  // run open.
  update_active = true;
  web_.checkNewVersion();
}

// A failure clears update_active but leaves running_ set: the run stays open until
// newVersionChecked or updateFinished calls finish().
void UpdateCheck::WebUpdate1Status(int code, const QString& detail) {
  if (!running_) return;
  if (code == kStatusCancelled) {
    update_active = false;
  } else if (code == kStatusFileError && update_active) {
    // The file's name and the system's reason.
    update_active = false;
    user_.showMessage(detail, mtError, mbOK);
  } else if (code == kStatusStalled && update_active) {
    // Cleared before the box opens, so a further failure that arrives while the box waits stays
    // silent.
    update_active = false;
    user_.showMessage(text("UPDATE_STALLED"), mtError, mbOK);
  } else if (code == kStatusTruncated && update_active) {
    // The name of the file that ended early.
    update_active = false;
    user_.showMessage(text("UPDATE_TRUNCATED").replace(QLatin1String("%s"), detail), mtError, mbOK);
  } else if ((code == kStatusNoConnection || code == kStatusBadControl) && update_active) {
    update_active = false;
    user_.showMessage(text(code == kStatusNoConnection ? "IDS_186" : "IDS_187"), mtError, mbOK);
  }
}

// Changes no flag itself; update_active falls when kStatusCancelled is reported.
void UpdateCheck::cancel() {
  if (running_) web_.abort();
}

void UpdateCheck::newVersionChecked(bool available) {
  if (!running_) return;
  if (available && update_active) {
    if (user_.showMessage(text("IDS_189"), mtInformation, mbYes | mbNo) != mrYes) {
      finish();
      return;
    }
    // Returns without finish(), because the run goes on until updateFinished.
    web_.startUpdate();
    return;
  }
  // After a failure or a cancel update_active is false, so "nothing new" is not claimed for a
  // check that never got an answer.
  if (interactive_ && update_active) user_.showMessage(text("IDS_188"), mtInformation, mbOK);
  finish();
}

void UpdateCheck::WebUpdate1FileDownloaded(const QString& path) {
  if (!running_) return;
  const QString name = QFileInfo(path).fileName();
  if (name.compare(QLatin1String(kSetupProgramName), Qt::CaseInsensitive) != 0) return;
  // Both "%s" in turn: the file name, then the folder.
  QString message = text("IDS_201");
  const QString folder = web_.downloadFolder();
  qsizetype from = 0;
  for (const QString& value : {name, folder}) {
    const qsizetype at = message.indexOf(QLatin1String("%s"), from);
    if (at < 0) break;
    message.replace(at, 2, value);
    // Going on behind the inserted value keeps a "%s" inside it from being filled. In the English
    // text the first "%s" is at 13 and "tarnissetupide.exe" has 18 characters, so the next search
    // starts at 31.
    from = at + value.size();
  }
  user_.showMessage(message, mtInformation, mbOK);
  user_.openFolder(folder);
}

void UpdateCheck::updateFinished() {
  if (!running_) return;
  user_.hideProgress();
  // The restart step; the main window refuses it, so the environment keeps running and the
  // user starts the setup.
  web_.restartApp();
  finish();
}

void UpdateCheck::finish() {
  running_ = false;
  emit finished();
}

}  // namespace tarn::update
