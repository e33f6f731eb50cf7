/*
 * Numbers are tried upwards from 1 without limit, so `taken` must eventually refuse one.
 */
#include "untitled_name.hpp"

QString NextUntitledName(const QString& format, const std::function<bool(const QString&)>& taken) {
  for (int n = 1;; ++n) {
    QString name = format;
    name.replace(QLatin1String("%d"), QString::number(n));
    if (!taken(name)) return name;
  }
}
