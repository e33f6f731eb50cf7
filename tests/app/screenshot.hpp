#pragma once
// Writes a picture of a window into the build tree's screenshots folder, for a reviewer to look at.

#include <QDir>
#include <QString>
#include <QWidget>
#include <QtTest>

inline void saveScreenshot(QWidget& w, const QString& name) {
  QDir().mkpath(TARN_SCREENSHOT_DIR);
  const QString path = QStringLiteral(TARN_SCREENSHOT_DIR "/") + name + ".png";
  QVERIFY2(w.grab().save(path), qPrintable(path));
}
