#pragma once
// The main window's open and save dialogs. Filters come in the "label|patterns|label|patterns"
// form the environment's texts use ("*.*" means every file). Tests answer the dialogs through
// SetFileDialogAnswer without showing anything.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

enum OpenDialogOption : unsigned { odMultiSelect = 0x1 };

struct FileDialogRequest {
  bool save = false;
  QString title;
  unsigned options = 0;  // open: OpenDialogOption bits
  QString folder;        // open: initial folder
  QString file_name;     // save: initial file name
  QString default_ext;   // without "*." ("tc")
  QStringList filters;   // Qt name filters
};

// The chosen paths (one unless odMultiSelect); empty when cancelled.
QStringList ExecuteOpenDialog(QWidget* parent, const QString& title, unsigned options,
                              const QString& initial_folder, const QString& default_ext,
                              const QString& filter);
// The chosen path, empty when cancelled. No overwrite question: the callers write over the file
// they were given.
QString ExecuteSaveDialog(QWidget* parent, const QString& title, const QString& file_name,
                          const QString& default_ext, const QString& filter);

// "Label (*.a;*.b)|*.a;*.b|..." as Qt name filters ("Label (*.a *.b)").
QStringList QtNameFilters(const QString& filter);
// "*.tprj" and "tc" alike become "tprj" / "tc"; "*.*" and "" give "".
QString PlainExtension(const QString& default_ext);

using FileDialogAnswer = std::function<QStringList(const FileDialogRequest&)>;
void SetFileDialogAnswer(FileDialogAnswer answer);
