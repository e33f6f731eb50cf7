#pragma once
// One entry of a project's to-do list, with every field the to-do stream carries. Dates are
// days since 30 December 1899 as a double (0: no date).

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tarn::project {

enum TodoPriority : uint8_t { tpLowest = 0, tpLow = 1, tpNormal = 2, tpHigh = 3, tpHighest = 4 };
enum TodoStatus : uint8_t { tsNotStarted = 0, tsCompleted = 1, tsInProgress = 2, tsDeferred = 3 };

struct TodoItem {
  bool Complete = false;
  uint8_t Completion = 0;  // percent, 0 to 100
  double CompletionDate = 0;
  double CreationDate = 0;
  double DueDate = 0;
  int32_t ImageIndex = -1;
  QStringList Notes;  // lines
  uint8_t Priority = tpNormal;
  QString Resource;
  uint8_t Status = tsNotStarted;
  QString Subject;
  int32_t Tag = 0;
  double TotalTime = 0;  // hours
  QString Project;
  QString Category;

  bool operator==(const TodoItem&) const = default;
};

using TodoList = std::vector<TodoItem>;

// A day as stored in the date fields, and back (an invalid date for 0).
double TodoDateFromDate(const QDate& date);
QDate TodoDateToDate(double days);

}  // namespace tarn::project
