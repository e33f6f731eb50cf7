/*
 * Keeps a bounded, duplicate-free list of paths with the newest first, and makes paths absolute.
 */
#include "recent_list.hpp"

#include <QDir>
#include <QFileInfo>

QString WholePath(const QString& path) {
  if (path.isEmpty()) return {};
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void RecentList::add(const QString& path) {
  if (path.isEmpty()) return;
  items_.removeAll(path);
  items_.prepend(path);
  while (items_.size() > limit_) items_.removeLast();
}

void RecentList::remove(const QString& path) {
  items_.removeAll(path);
}

void RecentList::setItems(const QStringList& items) {
  items_.clear();
  for (const QString& item : items) {
    // The comparison is exact, so spellings that differ in case stay separate entries; the first
    // of equal ones wins.
    if (item.trimmed().isEmpty() || items_.contains(item)) continue;
    items_ << item;
    if (items_.size() == limit_) break;
  }
}
