// Screenshots of the download's progress window in both languages, with a known size and with
// the busy bar of an unknown size.
#include "active_language.hpp"
#include "update_progress.hpp"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using tarn::update::UpdateProgressWindow;

// Runs the real progress window once per data row, compares its label and bar, and then saves a
// picture of it. Each row pairs a language with a total, while the 3 Mbytes received stay the
// same. A failed comparison leaves the function early, so a picture is written only for a window
// that showed the expected values.
class UpdateScreenshots : public QObject {
  Q_OBJECT

 private slots:
  void progressWindow_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("de") << kLangGerman << qint64(8 * 1048576) << "update_progress_de"
                        << "Download 3.00  Mbytes von 8.00";
    QTest::newRow("en") << kLangEnglish << qint64(8 * 1048576) << "update_progress_en"
                        << "Download 3.00 Mbytes of 8.00";
    QTest::newRow("en, unknown size") << kLangEnglish << qint64(-1) << "update_progress_busy_en"
                                      << "Download 3.00 Mbytes";
  }
  void progressWindow() {
    QFETCH(int, language);
    QFETCH(qint64, total);
    QFETCH(QString, name);
    QFETCH(QString, label);
    LangDispatcher::instance().setActiveLanguage(language);
    UpdateProgressWindow window;
    window.show();
    window.setProgress(3 * 1048576, total);
    QCOMPARE(window.LMDSimpleLabel1->text(), label);
    if (total > 0) {
      // 3 of 8 Mbytes is 37.5 percent, and the fraction is dropped.
      QCOMPARE(window.cxProgressBar1->value(), 37);
    } else {
      // A QProgressBar whose minimum and maximum are both 0 shows the busy animation.
      QCOMPARE(window.cxProgressBar1->maximum(), 0);  // busy
    }
    QTest::qWait(50);
    // QPixmap::save() does not create missing folders.
    QDir().mkpath(TARN_SCREENSHOT_DIR);
    const QString path = QStringLiteral(TARN_SCREENSHOT_DIR "/") + name + ".png";
    QVERIFY2(window.grab().save(path), qPrintable(path));
  }
};

QTEST_MAIN(UpdateScreenshots)
#include "update_screenshots.moc"
