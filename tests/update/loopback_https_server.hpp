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
  const QStringList& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket);

  QSslServer server_;
  QSslCertificate certificate_;
  QMap<QString, Route> routes_;
  QStringList requests_;
};

}  // namespace tarn::update::test
