// The update check end to end against an HTTPS server on 127.0.0.1: certificate and signing key
// are made by the test; every address the check asks is recorded and must be a loopback one.
#include "file_size_limit.hpp"
#include "loopback_https_server.hpp"
#include "test_keys.hpp"
#include "update_check.hpp"
#include "message_box.hpp"
#include "update_progress.hpp"
#include "update_texts.hpp"
#include "web_update.hpp"
#include "widget_update_user.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using namespace tarn::update;
using namespace tarn::update::test;

// Runs whole update checks against a local server and judges them by the messages shown, the paths
// requested and the files left in the download folder. init() builds a new server, folder,
// TWebUpdate, RecordingUser and UpdateCheck for each data row, wired to trust the test's own
// certificate and key. A test then sets its routes with offer() and setRoute(), changes settings
// where needed, and calls run(), which returns once the check has finished. After that it reads
// what RecordingUser and the server collected, and cleanup() inspects the recorded addresses
// before it tears the objects down.
Q_DECLARE_METATYPE(Route)

namespace {

// Records what the check shows and answers the download question.
class RecordingUser : public UpdateUser {
 public:
  // Given to any message that offers a Yes button; the default accepts the download. Set it before
  // the check starts.
  int answer = mrYes;
  QStringList messages;
  QStringList folders;
  int shown = 0, hidden = 0;
  QList<qint64> totals;

  // The Yes button is what tells a question from a plain notice, which is answered with mrOk.
  int showMessage(const QString& text, int, MsgDlgButtons buttons) override {
    messages << text;
    return (buttons & mbYes) ? answer : mrOk;
  }
  void showProgress() override { ++shown; }
  void setProgress(qint64, qint64 total) override { totals << total; }
  void hideProgress() override { ++hidden; }
  void openFolder(const QString& folder) override { folders << folder; }
};

// Expected messages are looked up by key in the same texts the program has, so a changed wording
// does not break these tests.
QString text(const char* key) {
  return UpdateTexts().GetLangText(key);
}

QByteArray sha256Hex(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// The loop overwrites every byte, so the uninitialised contents are never used. bounded(256)
// yields 0 to 255.
QByteArray randomBytes(int n) {
  QByteArray out(n, Qt::Uninitialized);
  for (char& c : out) c = char(QRandomGenerator::global()->bounded(256));
  return out;
}

}  // namespace

class WebUpdateTest : public QObject {
  Q_OBJECT

 private:
  // The identity and the key live as long as the test object and serve all tests, while init()
  // replaces the objects below them.
  TlsIdentity identity_ = MakeLoopbackTlsIdentity();
  SigningKey key_;
  std::unique_ptr<LoopbackHttpsServer> server_;
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<TWebUpdate> web_;
  std::unique_ptr<RecordingUser> user_;
  std::unique_ptr<UpdateCheck> check_;
  // Every guard installed in this class appends the address here before it decides, because
  // cleanup() checks this list.
  QList<QUrl> asked_;
  // These 307200 bytes are well above the 64 KiB file-size limit used further down, so that limit
  // cuts the download in the middle.
  QByteArray setup_ = randomBytes(300 * 1024);

  // Only names the folder. It does not exist until the check or a test creates it, which the test
  // of the declined download relies on.
  QString download() const { return folder_->filePath(QStringLiteral("Tarnis Pro Download")); }

  // Serves a signed control file offering `files` at version 9.1.
  void offer(const QByteArray& files, const QByteArray& version = "9.1") {
    // The signature covers exactly the bytes served. A test that later replaces only one of the
    // two routes breaks the match between them.
    const QByteArray control = "format=1\nversion=" + version + "\n" + files;
    server_->setRoute("/webupdate/tarnis.INF", Route{200, control});
    server_->setRoute("/webupdate/tarnis.INF.sig", Route{200, key_.sign(control)});
  }
  // Size and digest always describe setup_, whatever the name, so a test can serve other bytes and
  // have them refused.
  QByteArray setupLine(const QString& name = QStringLiteral("tarnissetupide.exe")) const {
    return "file=" + name.toLatin1() + ";" + QByteArray::number(setup_.size()) + ";" +
           sha256Hex(setup_) + "\n";
  }

  // The same server's address with plain http.
  QByteArray plainHttp(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(server_->port())
        .arg(QLatin1String(path))
        .toLatin1();
  }

  // Runs one check to its end.
  void run(bool interactive) {
    // The spy must exist before the check starts: a check can finish inside CheckForUpdate(), and
    // waiting for a signal that has already passed would run into the time limit. A QVERIFY that
    // fails here leaves only run(); the calling test is marked as failed but goes on.
    QSignalSpy done(check_.get(), &UpdateCheck::finished);
    check_->CheckForUpdate(interactive);
    if (done.isEmpty()) QVERIFY(done.wait(kWaitMs));
    QVERIFY(!check_->running());
  }

 private slots:
  void init() {
    server_ = std::make_unique<LoopbackHttpsServer>(identity_);
    QVERIFY(server_->port() != 0);
    folder_ = std::make_unique<QTemporaryDir>();
    web_ = std::make_unique<TWebUpdate>();
    // The server has to exist first, since its port is part of this address.
    web_->setControlUrl(QUrl(server_->url("/webupdate/tarnis.INF")));
    web_->setPublicKey(key_.publicKey());
    web_->setCaCertificates({server_->certificate()});
    web_->setDownloadFolder(download());
    web_->setCurrentVersion(QStringLiteral("2.31"));
    web_->setTimeout(10000);
    asked_.clear();
    // This guard records and lets everything through. Tests about redirects install a stricter
    // one, which must keep recording.
    web_->setAddressGuard([this](const QUrl& url) {
      asked_ << url;
      return true;
    });
    user_ = std::make_unique<RecordingUser>();
    check_ = std::make_unique<UpdateCheck>(*web_, *user_);
  }

  void cleanup() {
    // Nothing ever left the loopback range.
    for (const QUrl& url : asked_)
      QVERIFY2(QHostAddress(url.host()).isLoopback(), qPrintable(url.toString()));
    // Taken down in the reverse order of use: the check works on web_, and web_ talks to the
    // server.
    check_.reset();
    web_.reset();
    server_.reset();
  }

  void acceptedDownloadLandsAndIsAnnounced_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("announced");
    QTest::newRow("setup") << "tarnissetupide.exe" << true;
    // The setup file is recognised without regard to case, yet the file on disk keeps the spelling
    // of the control file.
    QTest::newRow("setup in capitals") << "TarnisSetupIDE.EXE" << true;
    QTest::newRow("other file") << "release-notes.txt" << false;
  }
  void acceptedDownloadLandsAndIsAnnounced() {
    QFETCH(QString, name);
    QFETCH(bool, announced);
    offer(setupLine(name));
    server_->setRoute("/webupdate/" + name, Route{200, setup_});
    run(false);
    // The download question comes in an automatic check as well. value(0) gives an empty string
    // when there was no message, so the comparison fails without an out-of-range access.
    QCOMPARE(user_->messages.value(0), text("IDS_189"));
    QFile file(QDir(download()).filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), setup_);
    QVERIFY(!QFile::exists(file.fileName() + ".part"));
    QCOMPARE(user_->shown, 1);
    QCOMPARE(user_->hidden, 1);
    QVERIFY(!user_->totals.isEmpty());
    // The last progress report must carry the full size of 307200 bytes.
    QCOMPARE(user_->totals.last(), qint64(setup_.size()));
    if (announced) {
      QCOMPARE(user_->messages.size(), 2);
      QVERIFY(user_->messages[1].contains('"' + name + '"'));
      QVERIFY(user_->messages[1].contains(download()));
      // Only the setup file leads to a second message and an opened folder; other files just land
      // in the folder.
      QCOMPARE(user_->folders, QStringList{download()});
    } else {
      QCOMPARE(user_->messages.size(), 1);
      QVERIFY(user_->folders.isEmpty());
    }
  }

  void unknownSizeGivesBusyFigures() {
    offer(setupLine());
    // The third value, false, makes the server leave out the length, so the total is reported as
    // -1.
    server_->setRoute("/webupdate/tarnissetupide.exe", Route{200, setup_, false, 300});
    run(false);
    QVERIFY(QFile::exists(QDir(download()).filePath("tarnissetupide.exe")));
    QVERIFY(!user_->totals.isEmpty());
    QVERIFY(user_->totals.contains(-1));
  }

  void declinedDownloadFetchesNothing() {
    offer(setupLine());
    server_->setRoute("/webupdate/tarnissetupide.exe", Route{200, setup_});
    user_->answer = mrNo;
    run(true);
    QCOMPARE(user_->messages, QStringList{text("IDS_189")});
    QVERIFY(!server_->requests().contains("/webupdate/tarnissetupide.exe"));
    // Saying no must leave no trace on disk, not even an empty folder.
    QVERIFY(!QDir(download()).exists());
  }

  void nothingNewIsToldOnlyWhenAsked_data() {
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QByteArray>("version");
    // init() sets the current version to 2.31. 2.30.9 is older because 30 is less than 31, and
    // 2.31.0 below counts as the same version.
    QTest::newRow("interactive, same") << true << QByteArray("2.31");
    QTest::newRow("interactive, older") << true << QByteArray("2.30.9");
    QTest::newRow("automatic, same") << false << QByteArray("2.31.0");
  }
  void nothingNewIsToldOnlyWhenAsked() {
    QFETCH(bool, interactive);
    QFETCH(QByteArray, version);
    offer(setupLine(), version);
    run(interactive);
    // An automatic check with nothing to offer must stay silent.
    QCOMPARE(user_->messages, interactive ? QStringList{text("IDS_188")} : QStringList{});
  }

  // Each of these makes the control file unusable: one IDS_187, nothing else, nothing fetched.
  // A download that the file system cuts short (this process's file-size limit, as a full disk
  // would) leaves an earlier file of that name as it was, leaves no part behind, and tells the
  // user the file and the reason.
  void downloadCutShortKeepsTheEarlierFileAndTellsWhy() {
    offer(setupLine());
    server_->setRoute("/webupdate/tarnissetupide.exe", Route{200, setup_});
    QVERIFY(QDir().mkpath(download()));
    const QString target = QDir(download()).filePath("tarnissetupide.exe");
    {
      // The inner block closes the file, so its contents are on disk before the check runs.
      QFile earlier(target);
      QVERIFY(earlier.open(QIODevice::WriteOnly));
      earlier.write("an earlier download");
    }
    {
      // The limit holds for the whole process, so the block ends it as soon as the check is over.
      // 64 KiB leaves room for the start of the 300 KiB download but not for all of it.
      tarn::testing::ScopedFileSizeLimit limit(64 * 1024);
      QVERIFY(limit.set());
      run(false);
    }
    QCOMPARE(user_->messages.size(), 2);
    QCOMPARE(user_->messages[0], text("IDS_189"));
    QVERIFY2(user_->messages[1].contains(target), qPrintable(user_->messages[1]));
    // EFBIG is the error a write gives beyond the file-size limit; its system text must reach the
    // user.
    QVERIFY2(user_->messages[1].contains(qt_error_string(EFBIG)), qPrintable(user_->messages[1]));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an earlier download"));
    // Hidden files are listed too, so a leftover part file whose name starts with a dot would be
    // found.
    QCOMPARE(QDir(download()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"tarnissetupide.exe"});
  }

  void refusedControlFiles_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("control file missing (404)") << 0;
    QTest::newRow("signature missing") << 1;
    QTest::newRow("signed by another key") << 2;
    QTest::newRow("signature of other text") << 3;
    QTest::newRow("signed but unparsable") << 4;
    QTest::newRow("file name with a path") << 5;
    QTest::newRow("plain http address") << 6;
    QTest::newRow("untrusted certificate") << 7;
    QTest::newRow("control file too large") << 8;
    QTest::newRow("redirect to plain http") << 9;
    QTest::newRow("redirect of the signature to plain http") << 10;
  }
  void refusedControlFiles() {
    QFETCH(int, kind);
    // Every case starts from a valid offer and a file ready to fetch, and then spoils one thing.
    // For kinds 4 and 5 that means a second offer(), which replaces both routes.
    offer(setupLine());
    server_->setRoute("/webupdate/tarnissetupide.exe", Route{200, setup_});
    SigningKey other;
    switch (kind) {
      case 0: server_->setRoute("/webupdate/tarnis.INF", Route{404, "gone"}); break;
      case 1: server_->setRoute("/webupdate/tarnis.INF.sig", Route{404, "gone"}); break;
      case 2: {
        // This is byte for byte the text offer() serves, so the key is the only thing wrong with
        // the signature.
        const QByteArray c = "format=1\nversion=9.1\n" + setupLine();
        server_->setRoute("/webupdate/tarnis.INF.sig", Route{200, other.sign(c)});
        break;
      }
      case 3:
        // Here the key is right and the signed text is not the one served.
        server_->setRoute("/webupdate/tarnis.INF.sig", Route{200, key_.sign("format=1\n")});
        break;
      // offer() signs this text as well, so the signature holds and the refusal has to come from
      // the parser. The same goes for the next case.
      case 4: offer("this is no control file"); break;
      case 5: offer("file=../tarnissetupide.exe;1;" + sha256Hex("x") + "\n"); break;
      case 6:
        // The guard from init() lets this address pass, so the refusal cannot come from the guard.
        web_->setControlUrl(
            QUrl(QStringLiteral("http://127.0.0.1:%1/webupdate/tarnis.INF").arg(server_->port())));
        break;
      case 7:
        // Each call makes a new identity, so the server's certificate does not match the one
        // trusted here.
        web_->setCaCertificates({QSslCertificate(MakeLoopbackTlsIdentity().certificate_pem)});
        break;
      case 8: {
        // The added # characters form a comment line and the signature fits, which leaves the size
        // as the only reason to refuse.
        const QByteArray big =
            "format=1\nversion=9.1\n" + setupLine() + QByteArray(kMaxControlSize, '#');
        server_->setRoute("/webupdate/tarnis.INF", Route{200, big});
        server_->setRoute("/webupdate/tarnis.INF.sig", Route{200, key_.sign(big)});
        break;
      }
      case 9:
      case 10: {
        // The guard refuses what the real one refuses: anything but https.
        web_->setAddressGuard([this](const QUrl& url) {
          // The refused http address is recorded too, and cleanup() accepts it because it is on
          // 127.0.0.1.
          asked_ << url;
          return url.scheme() == QLatin1String("https");
        });
        server_->setRedirect(kind == 9 ? "/webupdate/tarnis.INF" : "/webupdate/tarnis.INF.sig",
                             plainHttp("/elsewhere"));
        break;
      }
    }
    QSignalSpy statuses(web_.get(), &TWebUpdate::status);
    run(true);
    QCOMPARE(user_->messages, QStringList{text("IDS_187")});
    // Exactly one status may be reported, even where both the control file and its signature are
    // affected.
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses[0][0].toInt(), kStatusBadControl);
    // No contents of a refused control file may stay available afterwards.
    QVERIFY(!web_->control());
    QVERIFY(!server_->requests().contains("/webupdate/tarnissetupide.exe"));
    if (kind == 6) QVERIFY(server_->requests().isEmpty());
    QVERIFY(!server_->requests().contains("/elsewhere"));
  }

  // A file that differs from what the control file says is deleted; one IDS_187.
  void refusedDownloads_data() {
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<bool>("length");
    QTest::newRow("one byte more") << setup_ + "x" << true;
    // Without a length from the server, the surplus byte shows only in what actually arrives.
    QTest::newRow("one byte more, unknown size") << setup_ + "x" << false;
    QTest::newRow("one byte less") << setup_.left(setup_.size() - 1) << true;
    QByteArray changed = setup_;
    // XOR with 0x55 changes any byte value, so the random data always ends up different. The size
    // stays the same and only the digest can tell.
    changed[1000] = char(changed[1000] ^ 0x55);
    QTest::newRow("other content") << changed << true;
  }
  void refusedDownloads() {
    QFETCH(QByteArray, served);
    QFETCH(bool, length);
    offer(setupLine());
    server_->setRoute("/webupdate/tarnissetupide.exe", Route{200, served, length});
    run(false);
    // The question still comes first, because the control file itself is good; the refusal follows
    // after the transfer.
    QCOMPARE(user_->messages, (QStringList{text("IDS_189"), text("IDS_187")}));
    QVERIFY(user_->folders.isEmpty());
    QCOMPARE(QDir(download()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // The progress display must be closed after a failed download as well.
    QCOMPARE(user_->hidden, 1);
  }

  // A download redirected to plain http is a refusal (status 2), and the aborted reply is not
  // read from once it is closed.
  void downloadRedirectedToHttpIsRefused() {
    // Reading from a closed reply only makes Qt print a warning, so the warning is turned into a
    // failure. This has to be in place before the check runs.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
    web_->setAddressGuard([this](const QUrl& url) {
      asked_ << url;
      return url.scheme() == QLatin1String("https");
    });
    offer(setupLine());
    server_->setRedirect("/webupdate/tarnissetupide.exe", plainHttp("/elsewhere"));
    QSignalSpy statuses(web_.get(), &TWebUpdate::status);
    run(false);
    QCOMPARE(user_->messages, (QStringList{text("IDS_189"), text("IDS_187")}));
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses[0][0].toInt(), kStatusBadControl);
    QCOMPARE(QDir(download()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    QVERIFY(!server_->requests().contains("/elsewhere"));
  }

  void missingFileOnTheServer() {
    // No route is set for the setup file, so the control file promises something the server does
    // not have.
    offer(setupLine());
    run(true);
    QCOMPARE(user_->messages, (QStringList{text("IDS_189"), text("IDS_187")}));
    QCOMPARE(QDir(download()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  }

  void refusedConnectionIsToldOnce_data() {
    QTest::addColumn<bool>("interactive");
    QTest::newRow("interactive") << true;
    QTest::newRow("automatic") << false;
  }
  void refusedConnectionIsToldOnce() {
    QFETCH(bool, interactive);
    // A port on 127.0.0.1 that nobody listens on any more.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe after reading its number leaves a
    // port that refuses connections at once.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    web_->setControlUrl(
        QUrl(QStringLiteral("https://127.0.0.1:%1/webupdate/tarnis.INF").arg(port)));
    run(interactive);
    // Unlike a check that finds nothing new, a failed connection is told in automatic checks too.
    QCOMPARE(user_->messages, QStringList{text("IDS_186")});
  }

  void noAddressIsNoConnection() {
    // An empty address counts as a missing connection, IDS_186, and not as a bad control file.
    web_->setControlUrl(QUrl());
    run(true);
    QCOMPARE(user_->messages, QStringList{text("IDS_186")});
    QVERIFY(server_->requests().isEmpty());
  }

  // A server that stops sending, or trickles its answer so slowly that the check would never
  // end, stops the check with one message that says so, long before the server would finish.
  void stallingServersEndTheCheck_data() {
    // Route can travel in a data column because of the Q_DECLARE_METATYPE at the top.
    QTest::addColumn<Route>("control");
    QTest::addColumn<int>("stall_ms");
    QTest::addColumn<int>("check_limit_ms");
    const QByteArray body(4096, 'x');
    // In the first three rows the 300 ms stall time must act, since the limit for the whole check
    // is a distant 60 s. In the last row a byte arrives every 50 ms, so the 1000 ms stall time
    // never runs out and the 800 ms check limit has to act. Sending all 4096 bytes would take
    // about 205 s.
    QTest::newRow("stops after half") << Route{.body = body, .pause_ms = 60000} << 300 << 60000;
    QTest::newRow("stops after the headers")
        << Route{.body = body, .trickle_ms = 60000} << 300 << 60000;
    QTest::newRow("never answers") << Route{.body = body, .silent = true} << 300 << 60000;
    QTest::newRow("trickles a byte each 50 ms")
        << Route{.body = body, .trickle_ms = 50} << 1000 << 800;
  }
  void stallingServersEndTheCheck() {
    QFETCH(Route, control);
    QFETCH(int, stall_ms);
    QFETCH(int, check_limit_ms);
    server_->setRoute("/webupdate/tarnis.INF", control);
    web_->setTimeout(stall_ms);
    web_->setCheckTimeLimit(check_limit_ms);
    QElapsedTimer clock;
    clock.start();
    run(true);
    // 10 s is generous for a slow machine but far below the 60 s pauses, so waiting for the server
    // to go on would fail here.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(user_->messages, QStringList{text("UPDATE_STALLED")});
  }

  // A download the server ends early is told as cut short, by name; one that stalls as
  // stalled. Neither leaves a file behind.
  void downloadsEndedEarlyAreToldAsSuch_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("stall_ms");
    QTest::addColumn<QString>("message");
    const QString name = QStringLiteral("tarnissetupide.exe");
    // A third of 307200 bytes is 102400, so the connection ends with part of the file already
    // delivered.
    const int third = int(setup_.size() / 3);
    // The cut is told however slowly the machine runs: no stall may come first.
    QTest::newRow("connection ends at a third")
        << Route{.body = setup_, .cut_after = third} << kWaitMs
        << text("UPDATE_TRUNCATED").replace(QLatin1String("%s"), name);
    QTest::newRow("stops sending")
        << Route{.body = setup_, .pause_ms = 60000} << 500 << text("UPDATE_STALLED");
  }
  void downloadsEndedEarlyAreToldAsSuch() {
    QFETCH(Route, route);
    QFETCH(int, stall_ms);
    QFETCH(QString, message);
    offer(setupLine());
    server_->setRoute("/webupdate/tarnissetupide.exe", route);
    web_->setTimeout(stall_ms);
    run(false);
    QCOMPARE(user_->messages, QStringList({text("IDS_189"), message}));
    QVERIFY(QDir(download()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }

  // The download writes a new file of its own beside the target: a link lying where a part file
  // might be expected is never written through.
  void linksBesideTheTargetAreNotWrittenThrough() {
    offer(setupLine());
    server_->setRoute("/webupdate/tarnissetupide.exe", Route{200, setup_});
    QVERIFY(QDir().mkpath(download()));
    const QString victim = folder_->filePath("victim");
    {
      QFile f(victim);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("keep me");
    }
    // Both likely part names, with and without a leading dot, point to the victim file. Opening
    // either one for writing would change its contents.
    for (const char* name : {"tarnissetupide.exe.part", ".tarnissetupide.exe.part"})
      QVERIFY(QFile::link(victim, QDir(download()).filePath(name)));
    run(false);
    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    QFile landed(QDir(download()).filePath("tarnissetupide.exe"));
    QVERIFY(landed.open(QIODevice::ReadOnly));
    // The links must not stop the download either: the whole file still has to arrive.
    QCOMPARE(landed.readAll(), setup_);
  }

  // Cancel in the real progress window stops a download that trickles, says nothing more and
  // leaves no file.
  void progressWindowCancelStopsTheDownload() {
    offer(setupLine());
    // At 20 ms a step the 307200 bytes would take far longer than the test waits, so the download
    // is surely still running when Cancel is clicked.
    server_->setRoute("/webupdate/tarnissetupide.exe", Route{.body = setup_, .trickle_ms = 20});
    ScopedMessageBoxAnswer yes(mrYes);
    WidgetUpdateUser window_user(nullptr, [](const QString&) {});
    UpdateCheck check(*web_, window_user);
    // The handler needs the check and the check needs the user object, so it can only be set once
    // both exist.
    window_user.setCancelHandler([&check] { check.cancel(); });
    QSignalSpy done(&check, &UpdateCheck::finished);
    check.CheckForUpdate(false);
    // The window appears only after the question has been answered and the download has begun, so
    // the test has to wait for it before it can click.
    QTRY_VERIFY_WITH_TIMEOUT(
        window_user.progressWindow() != nullptr && window_user.progressWindow()->isVisible(),
        kWaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(window_user.progressWindow(), kWaitMs));
    QTest::mouseClick(window_user.progressWindow()->cancel_button, Qt::LeftButton);
    // The click may end the check at once, in which case the signal is already counted and there
    // is nothing to wait for.
    if (done.isEmpty()) QVERIFY(done.wait(kWaitMs));
    QCOMPARE(yes.requests().size(), 1);  // the download question, nothing after it
    QVERIFY(!web_->busy());
    QVERIFY(QDir(download()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }

  void cancelledCheckSaysNothing() {
    offer(setupLine());
    // run() would wait for the end, so the check is started directly and can be aborted while it
    // is busy.
    check_->CheckForUpdate(true);
    QVERIFY(web_->busy());
    QSignalSpy done(check_.get(), &UpdateCheck::finished);
    web_->abort();
    if (done.isEmpty()) QVERIFY(done.wait(kWaitMs));
    QVERIFY(user_->messages.isEmpty());
  }

  void secondCheckWhileRunningIsIgnored() {
    // The offered version equals the current one, so a single check ends with one message and no
    // download.
    offer(setupLine(), "2.31");
    QSignalSpy done(check_.get(), &UpdateCheck::finished);
    check_->CheckForUpdate(true);
    check_->CheckForUpdate(true);
    QVERIFY(done.wait(kWaitMs));
    // Another 100 ms of events gives a second run, had one been started, the time to report its
    // own end.
    QTest::qWait(100);
    QCOMPARE(done.size(), 1);
    QCOMPARE(user_->messages, QStringList{text("IDS_188")});
  }
};

QTEST_MAIN(WebUpdateTest)
#include "web_update_test.moc"
