// The main window's update check: the start-up schedule runs it without asking, the action asks;
// each failure is told once. The server address is a closed port on 127.0.0.1: nothing leaves
// the machine.
#include "active_language.hpp"
#include "ide_application.hpp"
#include "link_worker.hpp"
#include "main_form.hpp"
#include "main_form_link.hpp"
#include "main_form_update.hpp"
#include "message_box.hpp"
#include "test_settings_folder.hpp"
#include "update_check.hpp"
#include "update_texts.hpp"
#include "web_update.hpp"

#include <QAction>
#include <QDir>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// An https address on 127.0.0.1 where nobody listens.
QUrl closedLoopbackUrl() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QUrl(QStringLiteral("https://127.0.0.1:%1/webupdate/tarnis.INF").arg(port));
}

}  // namespace

class MainUpdateTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScopedMessageBoxAnswer> answer_;
  QDateTime now_ = QDateTime(QDate(2026, 3, 2), QTime(10, 0));

  std::unique_ptr<TMainForm> start(const QDateTime& now) {
    TMainForm::StartInfo info;
    info.now = [now] { return now; };
    info.update_url = closedLoopbackUrl();
    auto form = std::make_unique<TMainForm>(info);
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
  QStringList texts() const {
    QStringList out;
    for (const MessageBoxRequest& r : answer_->requests()) out << r.text;
    return out;
  }
  static bool idle(TMainForm& form) { return !form.findChild<MainUpdate*>()->check().running(); }
  // Closes once the port opening of the start is through: on a loaded machine it may still run,
  // and the window then closes only after it ended, later than the settings are looked at.
  static void close(TMainForm& form) {
    QVERIFY(form.link_controller->worker().WaitIdle(kWaitMs));
    QVERIFY(form.close());
  }

 private slots:
  void init() {
    ResetTestSettingsFolder();
    LangDispatcher::instance().setActiveLanguage(kLangEnglish);
    answer_ = std::make_unique<ScopedMessageBoxAnswer>(mrOk);
  }
  void cleanup() { answer_.reset(); }

  void downloadFolderIsInTheDocuments() {
    auto form = start(now_);
    QCOMPARE(form->download_folder,
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                 "/Tarnis Pro Download");
    QCOMPARE(form->findChild<MainUpdate*>()->web().downloadFolder(), form->download_folder);
    close(*form);
  }

  void scheduleChecksOnlyWhenDue() {
    {
      auto form = start(now_);  // the first start only stores its time
      QVERIFY(idle(*form));
      close(*form);
    }
    {
      auto form = start(now_.addSecs(23 * 3600));
      // A check would fail at once on the closed port; give it time to be told.
      QTest::qWait(200);
      QVERIFY(idle(*form));
      close(*form);
    }
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(" | ")));
    // Due: the refused connection may already be told while the window is shown, so wait for
    // the message rather than expecting the check to be still running.
    auto form = start(now_.addDays(1));
    QTRY_VERIFY_WITH_TIMEOUT(!texts().isEmpty() && idle(*form), kWaitMs);
    // Not interactive, yet a failed connection is told, once.
    QTest::qWait(100);
    QCOMPARE(texts(), QStringList{UpdateTexts().GetLangText("IDS_186")});
    close(*form);
  }

  void actionAsksAndTellsOneFailure() {
    auto form = start(now_);
    auto* action = form->findChild<QAction*>("CheckUpdate1");
    QVERIFY(action != nullptr);
    QVERIFY(action->isEnabled());
    QCOMPARE(action->text(), QStringLiteral("Check for Update"));
    action->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);
    QCOMPARE(texts(), QStringList{UpdateTexts().GetLangText("IDS_186")});
    LangDispatcher::instance().setActiveLanguage(kLangGerman);
    QCOMPARE(action->text(), QStringLiteral("Nach Update suchen"));
    close(*form);
  }

  void restartIsRefusedAndACloseRequestClosesTheWindow() {
    auto form = start(now_);
    tarn::update::TWebUpdate& web = form->findChild<MainUpdate*>()->web();
    QVERIFY(web.restart_permission && !web.restart_permission());
    web.restartApp();
    QVERIFY(form->isVisible());
    // The port opened at start-up first: a close while a job still runs asks about stopping
    // it, which a loaded machine would otherwise get to see here.
    QVERIFY(form->link_controller->worker().WaitIdle(kWaitMs));
    emit web.appDoClose();
    QVERIFY(!form->isVisible());
  }

  void withoutServerNothingIsAsked() {
    TMainForm form;  // no address: every check reports no connection without any transfer
    form.CheckForUpdate(true);
    QTRY_VERIFY_WITH_TIMEOUT(idle(form), kWaitMs);
    QCOMPARE(texts(), QStringList{UpdateTexts().GetLangText("IDS_186")});
  }
};

int main(int argc, char** argv) {
  IdeApplication app(argc, argv);
  MainUpdateTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_update_test.moc"
