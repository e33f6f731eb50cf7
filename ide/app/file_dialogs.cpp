#include "file_dialogs.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "lang_table.hpp"
#include "message_box.hpp"
#include "regular_file_reader.hpp"

namespace {

FileDialogAnswer& answer() {
  static FileDialogAnswer hook;
  return hook;
}

QString qtPatterns(const QString& patterns) {
  QStringList out;
  for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    out << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
  }
  return out.join(QLatin1Char(' '));
}

// The names typed into the name field: one name, or several each in double quotes.
QStringList typedNames(const QString& text) {
  const QString typed = text.trimmed();
  if (!typed.contains(QLatin1Char('"')))
    return typed.isEmpty() ? QStringList() : QStringList{typed};
  QStringList names;
  const QStringList parts = typed.split(QLatin1Char('"'));
  for (qsizetype i = 1; i < parts.size(); i += 2)
    if (!parts[i].trimmed().isEmpty()) names << parts[i];
  return names;
}

// Tells the names typed into the name field that name no file, and the files that are no
// regular files (a named pipe, a device, a folder: never opened), one a line.
void tellRefused(const QStringList& missing, const QStringList& reasons) {
  if (missing.isEmpty() && reasons.isEmpty()) return;
  QStringList lines;
  for (const QString& name : missing)
    lines << LangPick("Datei nicht gefunden: ", "File not found: ") + name;
  lines << reasons;
  ShowMessageBox(lines.join(QLatin1Char('\n')), mtError, mbOK);
}

// Every existing file the user named in the name field, in the order typed, then what else was
// selected. The dialog itself returns only the names its type filter shows: a name typed
// beside them ("defs.h" with "*.tbas" shown) was dropped without a word. A typed name that
// names no file is told (the dialog checks a single name itself, not one of several).
QStringList namedFiles(const QFileDialog& dialog) {
  QStringList files;
  QStringList missing;
  QStringList reasons;
  if (const auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    const QDir folder = dialog.directory();
    for (const QString& name : typedNames(field->text())) {
      const QString path = QDir::cleanPath(folder.absoluteFilePath(name));
      const tarn::storage::RegularFileRead regular = tarn::storage::checkRegularFile(path);
      if (regular.missing)
        missing << name;
      else if (!regular.ok)
        reasons << regular.reason;  // said for what it is: never "not found"
      else if (!files.contains(path))
        files << path;
    }
  }
  tellRefused(missing, reasons);
  for (const QString& path : dialog.selectedFiles())
    if (!files.contains(path)) files << path;
  return files;
}

// The open dialog. Asked to accept names of which none is there, Qt's own dialog names only
// the first of them; this one names each, and stays open for the user to correct them.
class OpenFilesDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (fileMode() == QFileDialog::ExistingFiles && field != nullptr) {
      const QStringList names = typedNames(field->text());
      QStringList missing;
      QStringList reasons;
      for (const QString& name : names) {
        const tarn::storage::RegularFileRead regular =
            tarn::storage::checkRegularFile(QDir::cleanPath(directory().absoluteFilePath(name)));
        if (regular.missing)
          missing << name;
        else if (!regular.ok)
          reasons << regular.reason;
      }
      if (!names.isEmpty() && missing.size() + reasons.size() == names.size()) {
        tellRefused(missing, reasons);
        return;
      }
    }
    QFileDialog::accept();
  }
};

QStringList runDialog(QFileDialog& dialog, const FileDialogRequest& request) {
  if (answer()) return answer()(request);
  dialog.setWindowTitle(request.title);
  dialog.setNameFilters(request.filters);
  dialog.setDefaultSuffix(request.default_ext);
  if (dialog.exec() != QDialog::Accepted) return {};
  if (dialog.fileMode() == QFileDialog::ExistingFiles) return namedFiles(dialog);
  return dialog.selectedFiles();
}

}  // namespace

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString label = parts[i];
    const int paren = label.indexOf(QLatin1Char('('));
    if (paren > 0) label = label.left(paren).trimmed();
    out << QStringLiteral("%1 (%2)").arg(label, qtPatterns(parts[i + 1]));
  }
  return out;
}

QString PlainExtension(const QString& default_ext) {
  QString ext = default_ext.trimmed();
  if (ext.startsWith(QLatin1String("*"))) ext.remove(0, 1);
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  if (ext == QLatin1String("*")) ext.clear();
  return ext;
}

QStringList ExecuteOpenDialog(QWidget* parent, const QString& title, unsigned options,
                              const QString& initial_folder, const QString& default_ext,
                              const QString& filter) {
  FileDialogRequest request{false,
                            title,
                            options,
                            initial_folder,
                            QString(),
                            PlainExtension(default_ext),
                            QtNameFilters(filter)};
  OpenFilesDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((options & odMultiSelect) ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
  if (!initial_folder.isEmpty()) dialog.setDirectory(initial_folder);
  QStringList chosen = runDialog(dialog, request);
  if (!(options & odMultiSelect) && chosen.size() > 1) chosen = chosen.mid(0, 1);
  return chosen;
}

QString ExecuteSaveDialog(QWidget* parent, const QString& title, const QString& file_name,
                          const QString& default_ext, const QString& filter) {
  FileDialogRequest request{
      true, title, 0, QString(), file_name, PlainExtension(default_ext), QtNameFilters(filter)};
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!file_name.isEmpty()) dialog.selectFile(file_name);
  const QStringList chosen = runDialog(dialog, request);
  return chosen.isEmpty() ? QString() : chosen.first();
}

void SetFileDialogAnswer(FileDialogAnswer hook) {
  answer() = std::move(hook);
}
