// Pictures of two reference pages of the shipped help as a text browser shows them: the TarnC
// types (a table and a sample) and the TarnBasic statements, in English and German.
#include "screenshot.hpp"

#include <QTextBrowser>
#include <QUrl>
#include <QtTest>

class HelpScreenshots : public QObject {
  Q_OBJECT

 private slots:
  void referencePages_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::newRow("tc types eng") << "Tarnis-Pro-Eng/tc_types.html"
                                  << "help_tc_types_eng";
    QTest::newRow("tbas statements eng") << "Tarnis-Pro-Eng/tb_statements.html"
                                         << "help_tb_statements_eng";
    QTest::newRow("tc types ger") << "Tarnis-Pro-Ger/tc_types.html"
                                  << "help_tc_types_ger";
    QTest::newRow("tbas statements ger") << "Tarnis-Pro-Ger/tb_statements.html"
                                         << "help_tb_statements_ger";
  }
  void referencePages() {
    QFETCH(QString, page);
    QFETCH(QString, name);
    QTextBrowser browser;
    browser.resize(760, 1000);
    browser.setSource(QUrl::fromLocalFile(QStringLiteral(TARN_HELP_DIR "/") + page));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser, kWaitMs));
    // The page was found and laid out: its title and its sample are there.
    QVERIFY(browser.toPlainText().contains(QStringLiteral("TarnC")) ||
            browser.toPlainText().contains(QStringLiteral("TarnBasic")));
    QVERIFY(browser.toPlainText().contains(QStringLiteral("main")));
    saveScreenshot(browser, name);
  }
};

QTEST_MAIN(HelpScreenshots)
#include "help_screenshots.moc"
