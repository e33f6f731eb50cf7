/*
 * Stores build messages in order, announces changes by signal, and finds neighbouring lines that
 * name a source location. Locations are not stored: each query parses the line again and checks
 * that its file exists.
 */
#include "message_log.hpp"

namespace tarn::build {

void MessageLog::clear() {
  lines_.clear();
  emit cleared();
}

void MessageLog::append(const QString& line) {
  lines_.append(line);
  // Emitted after the append, so a slot can already read the line at this index.
  emit lineAdded(int(lines_.size()) - 1);
}

std::optional<MessageLocation> MessageLog::location(int index) const {
  if (index < 0 || index >= lines_.size()) return std::nullopt;
  return ParseMessageLocation(lines_[index], base_folder_);
}

int MessageLog::FindMessageLocation(int index, int direction) const {
  for (int i = index + direction; i >= 0 && i < lines_.size(); i += direction)
    if (location(i)) return i;
  return -1;
}

void MessageLog::UpdateErrorNavigation(int index) {
  next_location = FindMessageLocation(index, +1) != -1;
  prev_location = FindMessageLocation(index, -1) != -1;
}

}  // namespace tarn::build
