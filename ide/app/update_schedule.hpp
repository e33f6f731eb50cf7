#pragma once
// When start-up runs the automatic update check.

#include <QDateTime>

class TrsStorage;

// Days since 1899-12-30 with the time of day as fraction (the key store's date values), and back.
double ToStoreDateTime(const QDateTime& time);
QDateTime FromStoreDateTime(double value);

// Reads the last check time from "\MainForm.rsMainPropSaver\UpdateTime" (a missing or unreadable
// value counts as `now` and is stored); when `update_check` is on and at least `update_days`
// whole days lie between the last check and now, stores now and answers true: run the check.
bool UpdateCheckDue(TrsStorage& settings, const QDateTime& now, bool update_check, int update_days);
