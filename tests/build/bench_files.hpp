// What the build's benchmarks share: the median of their runs and writing their files.
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarn::build {

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace tarn::build
