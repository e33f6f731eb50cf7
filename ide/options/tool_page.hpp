#pragma once
// The "Werkzeuge" page: the external tools as consecutive triples of a list (name, program
// path, parameters), the names shown in a list, and the three fields of the chosen tool.

#include <QString>
#include <QStringList>

namespace tarn::options {

class ToolPage {
 public:
  explicit ToolPage(QStringList& tool_list) : tool_list_(tool_list) {}

  // The fields.
  QString name, path, param;

  int count() const { return int((tool_list_.size() + 2) / 3); }
  QStringList names() const;  // every third entry
  int selected() const { return selected_; }

  // Appends the fields as a new tool and selects it; false (nothing added) when the name or the
  // path is empty.
  bool Add();
  // The chosen tool takes the fields; nothing without a chosen tool.
  void Change();
  // Removes the chosen tool; the one now at its place (or the new last) is chosen.
  void Delete();
  // Chooses a tool (clamped to the last one) and shows it in the fields; nothing without tools.
  void Select(int index);
  // After the list was replaced: the first tool chosen.
  void Fill();

 private:
  QString entry(int i) const { return i < tool_list_.size() ? tool_list_[i] : QString(); }

  QStringList& tool_list_;
  int selected_ = -1;
};

}  // namespace tarn::options
