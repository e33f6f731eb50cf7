/*
 * Edits the tool list in place through a reference to its owner's list. Tool i occupies the
 * entries 3i to 3i + 2, and count() rounds up, so a last tool with missing entries still counts.
 * Each edit ends by selecting a tool again or clearing the fields, which keeps them in step with
 * the list.
 */
#include "tool_page.hpp"

#include <algorithm>

namespace tarn::options {

QStringList ToolPage::names() const {
  QStringList out;
  for (int i = 0; i < tool_list_.size(); i += 3) out.append(tool_list_[i]);
  return out;
}

bool ToolPage::Add() {
  if (name.isEmpty() || path.isEmpty()) return false;
  // A stored list cut short gets its last tool completed first, so the triples stay aligned.
  while (tool_list_.size() % 3 != 0) tool_list_.append(QString());
  tool_list_ << name << path << param;
  name.clear();
  path.clear();
  param.clear();
  Select(count() - 1);
  return true;
}

void ToolPage::Change() {
  if (selected_ < 0 || selected_ >= count()) return;
  while (tool_list_.size() < (selected_ + 1) * 3) tool_list_.append(QString());
  tool_list_[selected_ * 3] = name;
  tool_list_[selected_ * 3 + 1] = path;
  tool_list_[selected_ * 3 + 2] = param;
  Select(selected_);
}

void ToolPage::Delete() {
  if (selected_ < 0 || selected_ >= count()) return;
  const int first = selected_ * 3;
  // The last tool may be short: with 7 entries, deleting tool 2 removes just the entry at 6.
  const int n = int(std::min<qsizetype>(3, tool_list_.size() - first));
  tool_list_.remove(first, n);
  if (count() == 0) {
    selected_ = -1;
    name.clear();
    path.clear();
    param.clear();
    return;
  }
  // The same index now means the following tool; after the last one was deleted, Select clamps it
  // to the new last.
  Select(selected_);
}

void ToolPage::Select(int index) {
  if (count() == 0) return;
  selected_ = std::clamp(index, 0, count() - 1);
  name = entry(selected_ * 3);
  path = entry(selected_ * 3 + 1);
  param = entry(selected_ * 3 + 2);
}

void ToolPage::Fill() {
  selected_ = -1;
  // Select does nothing on an empty list, so the old tool's fields are cleared here.
  if (count() == 0) {
    name.clear();
    path.clear();
    param.clear();
  }
  Select(0);
}

}  // namespace tarn::options
