// The build's message list without its widget: the lines in the order they arrived, which of
// them name a source location, and the next/previous navigation state.
#pragma once

#include "message_location.hpp"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::build {

class MessageLog : public QObject {
  Q_OBJECT

 public:
  explicit MessageLog(QObject* parent = nullptr) : QObject(parent) {}

  // Relative paths in message lines are taken from this folder (the project folder).
  void setBaseFolder(const QString& folder) { base_folder_ = folder; }
  const QString& baseFolder() const { return base_folder_; }

  void clear();
  void append(const QString& line);
  int size() const { return int(lines_.size()); }
  const QStringList& lines() const { return lines_; }
  QString line(int index) const { return lines_.value(index); }

  // The location line `index` names, when its file exists.
  std::optional<MessageLocation> location(int index) const;
  // The next located line after index (direction +1) or before it (-1); -1 when none. Line
  // index itself is never looked at.
  int FindMessageLocation(int index, int direction) const;
  // next_location / prev_location from a search either way from index.
  void UpdateErrorNavigation(int index);

  bool next_location = false;
  bool prev_location = false;

 signals:
  void cleared();
  void lineAdded(int index);

 private:
  QStringList lines_;
  QString base_folder_;
};

}  // namespace tarn::build
