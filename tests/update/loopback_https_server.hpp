#pragma once
// A small HTTPS server on 127.0.0.1 for the update tests: it answers GET requests from a table
// of paths and records every request it saw.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QStringList>

namespace tarn::update::test {

struct TlsIdentity;

struct Route {
  int status = 200;
  QByteArray body;
  bool content_length = true;  // false: the body ends when the connection closes
  int pause_ms = 0;            // > 0: the second half of the body follows after this pause
  int trickle_ms = 0;          // > 0: the body goes out one byte every trickle_ms
  int cut_after = -1;          // >= 0: only this many bytes of the body, then the connection ends
  bool silent = false;         // true: the request is read and never answered
};

class LoopbackHttpsServer : public QObject {
  Q_OBJECT
 public:
  explicit LoopbackHttpsServer(const TlsIdentity& identity, QObject* parent = nullptr);

  quint16 port() const { return server_.serverPort(); }
  QSslCertificate certificate() const { return certificate_; }
  // https://127.0.0.1:<port><path>
  QString url(const QString& path) const;

  void setRoute(const QString& path, const Route& route) { routes_[path] = route; }
  // Answers `path` with a 302 that sends the client to `location`.
  void setRedirect(const QString& path, const QByteArray& location) {
    routes_[path] = Route{302, "moved"};
    locations_[path] = location;
  }
  const QStringList& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket);

  QSslServer server_;
  QSslCertificate certificate_;
  QMap<QString, Route> routes_;
  QMap<QString, QByteArray> locations_;
  QStringList requests_;
};

}  // namespace tarn::update::test
