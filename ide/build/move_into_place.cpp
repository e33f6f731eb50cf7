/*
 * Renames a file onto its destination in a single call, returning the system's error text on
 * failure.
 */
#include "move_into_place.hpp"

#include <QFile>

#include <cerrno>
#include <cstdio>

namespace tarn::build {

std::optional<QString> MoveIntoPlace(const QString& from, const QString& to) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
    return std::nullopt;
  return qt_error_string(errno);
}

}  // namespace tarn::build
