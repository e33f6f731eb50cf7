// The titles the window system shows, on a real X display (Xvfb): each window's own title,
// without the application's name that Qt would otherwise append to every one.
#include "ide_application.hpp"
#include "small_dialogs.hpp"

#include <QProcess>
#include <QtTest>

namespace {

// The title the X server holds for the window (_NET_WM_NAME, as xprop prints it).
QString shownTitle(const QWidget& window) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                        QStringLiteral("_NET_WM_NAME")});
  if (!xprop.waitForFinished(kWaitMs)) return QStringLiteral("(xprop did not answer)");
  const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  const qsizetype first = out.indexOf(QLatin1Char('"'));
  const qsizetype last = out.lastIndexOf(QLatin1Char('"'));
  return first >= 0 && last > first ? out.mid(first + 1, last - first - 1) : out;
}

}  // namespace

class WindowTitleTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogsShowTheirOwnTitle() {
    TAboutBox about(QStringLiteral("1.54"));
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about, kWaitMs));
    QCOMPARE(shownTitle(about), QString::fromUtf8("Info  Tarnis Pro"));
    TVersionForm hardware;
    hardware.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hardware, kWaitMs));
    QCOMPARE(shownTitle(hardware), QString::fromUtf8("Hardware Information"));
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  WindowTitleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_title_test.moc"
