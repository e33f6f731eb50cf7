#pragma once
// TWebUpdate: asks the update server whether a newer version of the environment exists and
// fetches the files the server's control file names into the download folder. Only https
// addresses are used, with the peer's certificate checked; the control file counts only with a
// valid detached Ed25519 signature under the program's public key; every file is written to a
// temporary file beside its place, every write checked, and takes that place only after its
// size and SHA-256 match the control file. Nothing fetched is ever started.
//
// All work is asynchronous on the calling thread. A check ends with `status` (on a failure) and
// then always `newVersionChecked`; an update step ends with `updateFinished`.

#include "update_control.hpp"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QCryptographicHash;
class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;

namespace tarn::storage {
class CheckedFileWriter;
}

namespace tarn::update {

// Status codes of the `status` signal.
inline constexpr int kStatusNoConnection = 1;  // the server could not be reached
inline constexpr int kStatusBadControl = 2;    // control file or a file unusable or refused
inline constexpr int kStatusFileError = 3;     // a file could not be written (the text says why)
inline constexpr int kStatusStalled = 4;       // the server stopped sending, or took too long
inline constexpr int kStatusTruncated = 5;     // a file ended before all of it arrived (text: name)
inline constexpr int kStatusCancelled = 14;    // the work was cancelled

class TWebUpdate : public QObject {
  Q_OBJECT

 public:
  explicit TWebUpdate(QObject* parent = nullptr);
  ~TWebUpdate() override;

  // The control file's address (must be https); the files lie in its folder.
  void setControlUrl(const QUrl& url) { control_url_ = url; }
  QUrl controlUrl() const { return control_url_; }
  // The public key (32 bytes) the control file's signature is checked with.
  void setPublicKey(const QByteArray& key) { public_key_ = key; }
  void setProxy(const QNetworkProxy& proxy);
  QNetworkProxy proxy() const;
  // Certificates of the authorities trusted for the server; empty: the system's.
  void setCaCertificates(const QList<QSslCertificate>& certificates) {
    ca_certificates_ = certificates;
  }
  // Absolute folder the files go to (created when needed).
  void setDownloadFolder(const QString& folder) { download_folder_ = folder; }
  QString downloadFolder() const { return download_folder_; }
  // The version of the running program; the server's must be higher to count as new.
  void setCurrentVersion(const QString& version) { current_version_ = version; }
  // Milliseconds without a byte after which a transfer counts as stalled.
  void setTimeout(int ms) { timeout_ms_ = ms; }
  // Milliseconds a whole check (control file and signature) may take: a server that trickles
  // its answer a byte at a time must not keep the check busy for ever.
  void setCheckTimeLimit(int ms) { check_limit_ms_ = ms; }
  // Every address before it is asked (also redirect targets); false refuses it.
  void setAddressGuard(std::function<bool(const QUrl&)> guard) { guard_ = std::move(guard); }

  // The control file of the last successful check.
  const std::optional<UpdateControl>& control() const { return control_; }
  bool busy() const { return reply_ != nullptr; }

  // Starts a check. Ignored while busy.
  void checkNewVersion();
  // Fetches the files of the last check's control file. Ignored while busy or without one.
  void startUpdate();
  // Cancels what runs (status 14).
  void abort();

  // The restart step after an update: asks `restart_permission`; only when it grants the
  // restart is the application asked to close (`appDoClose`). Without a permission hook the
  // restart is refused.
  std::function<bool()> restart_permission;
  void restartApp();
  // "{APP}" (the control format's target) means the download folder; every other path stays.
  static QString ConvertPrefix(const QString& path, const QString& download_folder);

 signals:
  void status(int code, const QString& text);
  void newVersionChecked(bool available);
  void beforeFileDownload(const QString& name);
  // `total` is -1 when the server does not tell it.
  void fileProgress(const QString& name, qint64 done, qint64 total);
  void fileDownloaded(const QString& path);
  void updateFinished(bool complete);
  // The restart was granted: the application is to close.
  void appDoClose();

 private:
  using SmallDone = void (TWebUpdate::*)(const QByteArray& body);
  QNetworkReply* get(const QUrl& url);
  void fetchSmall(const QUrl& url, qint64 limit, SmallDone done);
  void controlArrived(const QByteArray& body);
  void signatureArrived(const QByteArray& body);
  void checkFailed(int code, const QString& text);
  void downloadNext();
  void fileChunk();
  void fileDone();
  void downloadFailed(int code, const QString& text);
  void dropPart();
  QUrl fileUrl(const QString& name) const;
  int statusOf(QNetworkReply* reply) const;
  bool allowed(const QUrl& url) const;

  QTimer* check_deadline_;  // ends a check that takes longer than check_limit_ms_
  QNetworkAccessManager* manager_;
  QUrl control_url_;
  QByteArray public_key_;
  QList<QSslCertificate> ca_certificates_;
  QString download_folder_;
  QString current_version_;
  int timeout_ms_ = 30000;
  int check_limit_ms_ = 120000;
  std::function<bool(const QUrl&)> guard_;

  QPointer<QNetworkReply> reply_;
  bool aborting_ = false;
  QByteArray small_body_;
  qint64 small_limit_ = 0;
  QByteArray control_body_;
  std::optional<UpdateControl> control_;
  qsizetype file_index_ = 0;
  std::unique_ptr<storage::CheckedFileWriter> part_;
  std::unique_ptr<QCryptographicHash> part_hash_;
  qint64 written_ = 0;
};

}  // namespace tarn::update
