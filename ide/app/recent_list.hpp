#pragma once
// A recent-files list of the main window's menu: newest first, each path once, at most `limit`.

#include <QString>
#include <QStringList>

// The path as the recent lists and the last project keep it: absolute and clean, so that it
// names the same file whatever folder the environment is started from next.
QString WholePath(const QString& path);

class RecentList {
 public:
  explicit RecentList(int limit) : limit_(limit) {}

  // Puts the path at the top (moving it there when it is already listed) and drops the oldest
  // entries beyond the limit.
  void add(const QString& path);
  void remove(const QString& path);
  void clear() { items_.clear(); }

  const QStringList& items() const { return items_; }
  // Stored items: empty lines are dropped and the limit applied.
  void setItems(const QStringList& items);
  int limit() const { return limit_; }

 private:
  int limit_;
  QStringList items_;
};
