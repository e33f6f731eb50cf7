/*
 * Accepts TLS connections on a port the system picks and plays back a prepared route for each
 * request. serve() collects a socket's bytes up to the blank line, records the path, looks up the
 * route and then sends the body whole, in two halves, byte by byte or not at all. Everything runs
 * from signals and timers, so the thread needs a running event loop.
 */
#include "loopback_https_server.hpp"

#include "test_keys.hpp"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace tarn::update::test {

LoopbackHttpsServer::LoopbackHttpsServer(const TlsIdentity& identity, QObject* parent)
    : QObject(parent), certificate_(identity.certificate_pem, QSsl::Pem) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(certificate_);
  tls.setPrivateKey(QSslKey(identity.key_pem, QSsl::Ec, QSsl::Pem));
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  server_.setSslConfiguration(tls);
  // One signal may stand for several waiting connections, hence the loop.
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
  server_.listen(QHostAddress::LocalHost, 0);
}

QString LoopbackHttpsServer::url(const QString& path) const {
  // The path is filled in last, so a "%20" in it is not taken for a place marker.
  return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LoopbackHttpsServer::serve(QTcpSocket* socket) {
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  auto* buffer = new QByteArray;
  connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
    *buffer += socket->readAll();
    const qsizetype end = buffer->indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
    buffer->clear();
    const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
    // Recorded before the lookup, so unknown and silent paths count too.
    requests_ << path;
    const Route route = routes_.value(path, Route{404, "not here"});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) +
                      (route.status == 200 ? " OK" : " Error") + "\r\nConnection: close\r\n";
    if (locations_.contains(path)) head += "Location: " + locations_[path] + "\r\n";
    // The full size is announced even if cut_after shortens the body: of 100 bytes cut at 40, the
    // client still expects 100.
    if (route.content_length)
      head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    if (route.silent) return;
    const QByteArray body = route.cut_after >= 0 ? route.body.left(route.cut_after) : route.body;
    if (route.trickle_ms > 0) {
      socket->write(head + "\r\n");
      // As the socket's child, the timer ends with it. A 3-byte body takes three ticks; the fourth
      // disconnects.
      auto* timer = new QTimer(socket);
      auto sent = std::make_shared<qsizetype>(0);
      connect(timer, &QTimer::timeout, socket, [socket, body, sent] {
        if (*sent >= body.size()) {
          socket->disconnectFromHost();
          return;
        }
        socket->write(body.mid((*sent)++, 1));
      });
      timer->start(route.trickle_ms);
      return;
    }
    if (route.pause_ms <= 0) {
      socket->write(head + "\r\n" + body);
      socket->disconnectFromHost();
      return;
    }
    const qsizetype half = body.size() / 2;
    socket->write(head + "\r\n" + body.left(half));
    // The client may hang up during the pause, which deletes the socket.
    QPointer<QTcpSocket> later(socket);
    QTimer::singleShot(route.pause_ms, this, [later, rest = body.mid(half)] {
      if (!later) return;
      later->write(rest);
      later->disconnectFromHost();
    });
  });
}

}  // namespace tarn::update::test
