/*
 * Converts between QDateTime and fractional day numbers, and decides with them whether an update
 * check is due, keeping the last check's time in the settings.
 */
#include "update_schedule.hpp"

#include "trs_exception.hpp"
#include "trs_storage.hpp"

#include <cmath>

namespace {

const QString kUpdateTimeKey = QStringLiteral("\\MainForm.rsMainPropSaver\\UpdateTime");
const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
constexpr double kMsPerDay = 86400000.0;

}  // namespace

// For example, 1899-12-31 06:00 gives 1.25.
double ToStoreDateTime(const QDateTime& time) {
  // Local wall-clock time, as the user's clock shows it.
  const QDateTime wall(time.date(), time.time(), Qt::UTC);
  return double(kEpoch.msecsTo(wall)) / kMsPerDay;
}

QDateTime FromStoreDateTime(double value) {
  const QDateTime wall = kEpoch.addMSecs(qint64(std::llround(value * kMsPerDay)));
  return QDateTime(wall.date(), wall.time());
}

bool UpdateCheckDue(TrsStorage& settings, const QDateTime& now, bool update_check,
                    int update_days) {
  const double now_value = ToStoreDateTime(now);
  double last = now_value;
  try {
    last = settings.ReadDateTime(kUpdateTimeKey, now_value);
  } catch (const TrsException&) {
    last = now_value;  // a damaged value counts as missing
  }
  // Storing now starts the waiting period, even while checks are switched off.
  if (last == now_value) settings.WriteDateTime(kUpdateTimeKey, last);
  if (!update_check) return false;
  // Elapsed time counts, not calendar dates: 1.9 days truncates to 1, so an interval of 2 is not
  // yet reached.
  const double days = std::trunc(now_value - last);
  if (days < update_days) return false;
  settings.WriteDateTime(kUpdateTimeKey, now_value);
  return true;
}
