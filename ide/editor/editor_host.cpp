#include "editor_host.hpp"

#include <QFileDialog>
#include <QMessageBox>

namespace tarn::editor {

namespace {

// "Text (*.a)|*.a|All (*.*)|*.*" as a file dialog takes it: "Text (*.a);;All (*.*)".
QString dialogFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList names;
  for (qsizetype i = 0; i < parts.size(); i += 2) names << parts.at(i);
  return names.join(u";;");
}

}  // namespace

EditorHost& EditorHost::fallback() {
  static EditorHost host;
  return host;
}

EditorDebugger& EditorHost::debugger() {
  static EditorDebugger none;
  return none;
}

int EditorHost::askYesNoCancel(QWidget* parent, const QString& text) {
  switch (QMessageBox::question(parent, QString(), text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    default: return kAnswerCancel;
  }
}

void EditorHost::showError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QString(), text);
}

std::optional<QString> EditorHost::ExecuteSaveDialog(QWidget* parent, const QString& title,
                                                     const QString& file_name,
                                                     const QString& default_ext,
                                                     const QString& filter) {
  QFileDialog dialog(parent, title, QString(), dialogFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(default_ext);
  dialog.selectFile(file_name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace tarn::editor
