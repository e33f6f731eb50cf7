/*
 * Checks an https server for a newer program version and downloads the files named by its signed
 * control file. A check runs from checkNewVersion through controlArrived to signatureArrived and
 * leaves the parsed control file in control_. startUpdate needs that result and works through its
 * files with downloadNext, fileChunk and fileDone, one transfer at a time. Both share reply_,
 * which marks the object as busy and is cleared before the next transfer starts. Failed transfers
 * end in checkFailed or downloadFailed, mostly with a code that statusOf derives from the reply
 * and the marks set before an abort.
 */
#include "web_update.hpp"

#include "checked_file_writer.hpp"
#include "update_signature.hpp"
#include "update_texts.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace tarn::update {

namespace {
// Set on a reply whose redirect the address guard refused.
constexpr char kRedirectRefused[] = "tarnRedirectRefused";
// Set on a reply that was stopped because the server stopped sending or took too long.
constexpr char kStalled[] = "tarnStalled";

// Aborting ends the reply as cancelled; the mark tells statusOf why.
void StopStalled(QNetworkReply* reply) {
  reply->setProperty(kStalled, true);
  reply->abort();
}

QString fileErrorText(const QString& path, const QString& reason) {
  QString text = UpdateTexts().GetLangText("UPDATE_WRITE_FAILED");
  // Each value takes the first %s still in the text, the path before the reason. A translation
  // with too few marks loses the value instead of failing.
  for (const QString& value : {QDir::toNativeSeparators(path), reason}) {
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) text.replace(at, 2, value);
  }
  return text;
}
}  // namespace

TWebUpdate::TWebUpdate(QObject* parent)
    : QObject(parent),
      check_deadline_(new QTimer(this)),
      manager_(new QNetworkAccessManager(this)) {
  check_deadline_->setSingleShot(true);
  // The handler stops whatever reply_ holds at that moment, so the timer must not outlive the
  // check: signatureArrived and checkFailed both stop it, or it would cut off a later file
  // download.
  connect(check_deadline_, &QTimer::timeout, this, [this] {
    if (reply_) StopStalled(reply_);
  });
  manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  manager_->setStrictTransportSecurityEnabled(false);
  public_key_ = BuiltInUpdateKey();
}

TWebUpdate::~TWebUpdate() {
  if (reply_) {
    // Disconnecting comes first: abort() emits finished, which would run the handlers and send
    // signals from an object being destroyed.
    reply_->disconnect(this);
    reply_->abort();
  }
  dropPart();
}

void TWebUpdate::setProxy(const QNetworkProxy& proxy) {
  manager_->setProxy(proxy);
}

QNetworkProxy TWebUpdate::proxy() const {
  return manager_->proxy();
}

// Only the exact text is replaced: "{APP}/lib" comes back unchanged.
QString TWebUpdate::ConvertPrefix(const QString& path, const QString& download_folder) {
  return path == QLatin1String("{APP}") ? download_folder : path;
}

void TWebUpdate::restartApp() {
  if (restart_permission && restart_permission()) emit appDoClose();
}

// The guard runs last, so it sees valid https addresses with a host and can narrow the choice but
// not widen it. Without a guard the https rule alone decides.
bool TWebUpdate::allowed(const QUrl& url) const {
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
    return false;
  return !guard_ || guard_(url);
}

QNetworkReply* TWebUpdate::get(const QUrl& url) {
  QNetworkRequest request(url);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  if (!ca_certificates_.isEmpty()) tls.setCaCertificates(ca_certificates_);
  request.setSslConfiguration(tls);
  // Under this policy a redirect waits until redirectAllowed is emitted, which the handler below
  // does after asking allowed().
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TarnisProUpdate/1"));
  QNetworkReply* reply = manager_->get(request);
  // A transfer with no byte for the timeout is stalled: it ends as one, with its own status.
  auto* stall = new QTimer(reply);
  stall->setSingleShot(true);
  stall->setInterval(timeout_ms_);
  // Data, headers and the finished TLS handshake each restart the full interval. With the default
  // of 30000 ms, a server that sends a byte every 20 s is not stalled here; for a check,
  // check_deadline_ sets the overall limit.
  const auto restart = [stall] { stall->start(); };
  connect(reply, &QNetworkReply::readyRead, stall, restart);
  connect(reply, &QNetworkReply::metaDataChanged, stall, restart);
  connect(reply, &QNetworkReply::encrypted, stall, restart);
  connect(stall, &QTimer::timeout, reply, [reply] { StopStalled(reply); });
  stall->start();
  connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& target) {
    // Only to another https address that the guard accepts.
    if (allowed(target)) {
      emit reply->redirectAllowed();
    } else {
      // Aborting ends the reply as cancelled; the mark tells statusOf it was a refusal.
      reply->setProperty(kRedirectRefused, true);
      reply->abort();
    }
  });
  reply_ = reply;
  return reply;
}

int TWebUpdate::statusOf(QNetworkReply* reply) const {
  switch (reply->error()) {
    case QNetworkReply::NoError: {
      const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      // Success needs exactly 200: a 204 or 206 arrives without a network error but is still
      // refused.
      return http == 200 ? 0 : kStatusBadControl;
    }
    case QNetworkReply::OperationCanceledError:
      if (reply->property(kRedirectRefused).toBool()) return kStatusBadControl;
      if (reply->property(kStalled).toBool()) return kStatusStalled;
      // A cancelled reply without a mark is the caller's doing when abort() set aborting_;
      // otherwise it counts as a lost connection.
      return aborting_ ? kStatusCancelled : kStatusNoConnection;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return kStatusNoConnection;
    default:
      // A server that fails the certificate check, answers with an error or redirects
      // somewhere unsafe: what it serves is not used.
      return kStatusBadControl;
  }
}

// ---- the check: control file, then its signature

void TWebUpdate::checkNewVersion() {
  if (busy()) return;
  aborting_ = false;
  control_.reset();
  control_body_.clear();
  check_deadline_->start(check_limit_ms_);
  if (control_url_.isEmpty() || !control_url_.isValid()) {
    checkFailed(kStatusNoConnection, QStringLiteral("no update address"));
    return;
  }
  if (!allowed(control_url_)) {
    checkFailed(kStatusBadControl, QStringLiteral("the update address is not an https address"));
    return;
  }
  fetchSmall(control_url_, kMaxControlSize, &TWebUpdate::controlArrived);
}

// Collects a short answer in small_body_ and hands it to done once the transfer ends without
// error. Exactly limit bytes are still accepted; one more ends the check.
void TWebUpdate::fetchSmall(const QUrl& url, qint64 limit, SmallDone done) {
  small_body_.clear();
  small_limit_ = limit;
  QNetworkReply* reply = get(url);
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    small_body_ += reply->readAll();
    if (small_body_.size() > small_limit_) {
      // Without this, abort() would run the finished handler and the failure would be reported
      // twice.
      reply->disconnect(this);
      reply->abort();
      reply->deleteLater();
      reply_.clear();
      checkFailed(kStatusBadControl, QStringLiteral("the server sent too much"));
    }
  });
  // The continuation travels with the reply, so a later fetch cannot swap it.
  connect(reply, &QNetworkReply::finished, this, [this, reply, done] {
    reply->deleteLater();
    // Cleared before done runs, because done may start the next fetch, which sets reply_ again.
    reply_.clear();
    // An aborted reply is closed and cannot be read. Otherwise any rest still unread is taken
    // here, which is why the limit is tested again below.
    if (reply->isOpen()) small_body_ += reply->readAll();
    const int code = statusOf(reply);
    if (code != 0) {
      checkFailed(code, reply->errorString());
      return;
    }
    if (small_body_.size() > small_limit_) {
      checkFailed(kStatusBadControl, QStringLiteral("the server sent too much"));
      return;
    }
    (this->*done)(small_body_);
  });
}

void TWebUpdate::controlArrived(const QByteArray& body) {
  // body refers to small_body_, which the next fetchSmall empties, so the control file must be
  // copied first.
  control_body_ = body;
  QUrl signature_url = control_url_;
  signature_url.setPath(control_url_.path() + QStringLiteral(".sig"));
  fetchSmall(signature_url, kMaxSignatureSize, &TWebUpdate::signatureArrived);
}

void TWebUpdate::signatureArrived(const QByteArray& body) {
  // The signature covers the raw bytes as received, so it is checked before parsing and unverified
  // content does not reach the parser.
  if (!VerifyEd25519(public_key_, control_body_, body)) {
    checkFailed(kStatusBadControl, QStringLiteral("the control file's signature is not valid"));
    return;
  }
  QString error;
  auto control = ParseUpdateControl(control_body_, &error);
  if (!control) {
    checkFailed(kStatusBadControl, error);
    return;
  }
  // Kept even when the version is not newer: startUpdate asks only whether control_ is set, so the
  // decision to update is left to the caller.
  control_ = std::move(control);
  check_deadline_->stop();
  emit newVersionChecked(CompareVersions(control_->version, current_version_) > 0);
}

void TWebUpdate::checkFailed(int code, const QString& text) {
  check_deadline_->stop();
  control_.reset();
  emit status(code, text);
  emit newVersionChecked(false);
}

// ---- the update step: the files one after the other

void TWebUpdate::startUpdate() {
  if (busy() || !control_) return;
  aborting_ = false;
  if (download_folder_.isEmpty() || QDir::isRelativePath(download_folder_) ||
      !QDir().mkpath(download_folder_)) {
    emit status(kStatusBadControl, QStringLiteral("no usable download folder"));
    emit updateFinished(false);
    return;
  }
  file_index_ = 0;
  downloadNext();
}

QUrl TWebUpdate::fileUrl(const QString& name) const {
  QUrl url = control_url_;
  QString path = url.path();
  // Keeps the path up to its last slash: /ide/list.txt with the name a.zip becomes /ide/a.zip.
  // Query and fragment belong to the control address and are dropped.
  path.truncate(path.lastIndexOf(QLatin1Char('/')) + 1);
  url.setPath(path + name);
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

void TWebUpdate::downloadNext() {
  // The end of the list, reached at once when it is empty, is the one place that reports a
  // complete update.
  if (file_index_ >= control_->files.size()) {
    emit updateFinished(true);
    return;
  }
  const UpdateFile& file = control_->files[file_index_];
  emit beforeFileDownload(file.name);
  const QString target = QDir(download_folder_).filePath(file.name);
  part_ = std::make_unique<storage::CheckedFileWriter>(target);
  // The temporary file is opened before the request goes out, so an unwritable folder costs no
  // transfer.
  if (!part_->open()) {
    downloadFailed(kStatusFileError, fileErrorText(target, part_->errorString()));
    return;
  }
  part_hash_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
  written_ = 0;
  const QUrl url = fileUrl(file.name);
  if (!allowed(url)) {
    downloadFailed(kStatusBadControl, QStringLiteral("address refused"));
    return;
  }
  QNetworkReply* reply = get(url);
  connect(reply, &QNetworkReply::readyRead, this, &TWebUpdate::fileChunk);
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
    if (control_ && file_index_ < control_->files.size())
      emit fileProgress(control_->files[file_index_].name, done, total > 0 ? total : -1);
  });
  connect(reply, &QNetworkReply::finished, this, &TWebUpdate::fileDone);
}

void TWebUpdate::fileChunk() {
  // A finished reply may already be closed (aborted): nothing is left to read then.
  if (!reply_ || !part_ || !reply_->isOpen()) return;
  const QByteArray chunk = reply_->readAll();
  const UpdateFile& file = control_->files[file_index_];
  // Counted before writing, so an oversized chunk is refused whole: with size 1000 and 900 bytes
  // written, a chunk of 200 gives 1100 and none of it reaches the file.
  written_ += chunk.size();
  const bool too_large = written_ > file.size;
  if (too_large || !part_->write(chunk)) {
    QNetworkReply* reply = reply_;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    reply_.clear();
    if (too_large)
      downloadFailed(kStatusBadControl,
                     QStringLiteral("%1 is larger than announced").arg(file.name));
    else
      downloadFailed(kStatusFileError, fileErrorText(QDir(download_folder_).filePath(file.name),
                                                     part_->errorString()));
    return;
  }
  part_hash_->addData(chunk);
}

void TWebUpdate::fileDone() {
  QNetworkReply* reply = reply_;
  if (reply == nullptr) return;
  fileChunk();
  if (!reply_) return;  // refused while reading the rest
  // deleteLater leaves the object alive until control returns to the event loop, so reply can
  // still be asked below.
  reply->deleteLater();
  reply_.clear();
  const UpdateFile& file = control_->files[file_index_];
  const int code = statusOf(reply);
  // A connection that broke after some of the file arrived cut the file short.
  const bool cut_short = code == kStatusNoConnection && written_ > 0 && written_ < file.size;
  // Of 1000 bytes, a connection lost after 400 gives kStatusTruncated; lost before the first byte
  // it stays kStatusNoConnection.
  if (cut_short) {
    downloadFailed(kStatusTruncated, file.name);
    return;
  }
  if (code != 0) {
    downloadFailed(code, reply->errorString());
    return;
  }
  // Every write was checked, so the bytes counted and hashed are the ones in the file; it
  // takes the place of an earlier download only when they match the control file.
  if (written_ != file.size || part_hash_->result() != file.sha256) {
    downloadFailed(kStatusBadControl,
                   QStringLiteral("%1 does not match the control file").arg(file.name));
    return;
  }
  const QString target = QDir(download_folder_).filePath(file.name);
  // Files committed earlier in this run stay in place if a later one fails.
  if (!part_->commit()) {
    downloadFailed(kStatusFileError, fileErrorText(target, part_->errorString()));
    return;
  }
  dropPart();
  emit fileDownloaded(target);
  ++file_index_;
  downloadNext();
}

void TWebUpdate::dropPart() {
  part_.reset();  // a file not committed is removed, the earlier one left as it was
  part_hash_.reset();
}

// The callers build text before this runs, so it may quote part_'s error although part_ is dropped
// first.
void TWebUpdate::downloadFailed(int code, const QString& text) {
  dropPart();
  emit status(code, text);
  emit updateFinished(false);
}

void TWebUpdate::abort() {
  if (!reply_) return;
  // Set first, because abort() emits finished before it returns and statusOf reads the flag then.
  aborting_ = true;
  reply_->abort();  // finishes the reply with OperationCanceledError: status 14
}

}  // namespace tarn::update
