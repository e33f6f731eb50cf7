#pragma once
// A screen of a given size for the offscreen platform: writes the platform's configuration and
// names it in QT_QPA_PLATFORM. Call before the application object is made; keep the returned
// folder until the application ends.

#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<QTemporaryDir> UseOffscreenScreen(QSize size) {
  auto dir = std::make_unique<QTemporaryDir>();
  const QString config = dir->filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return dir;
  file.write(QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1,
                  "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                 .arg(size.width())
                 .arg(size.height())
                 .toUtf8());
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  return dir;
}
