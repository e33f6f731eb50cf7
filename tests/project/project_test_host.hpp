/*
 * Stands in for the application around a project. Requests that carry a path or text are added to
 * string lists, those without one raise a counter, and questions are answered from fields the test
 * sets beforehand. A test therefore sets the answers, runs the project, then reads the lists.
 */
#pragma once
// A project host that records what the project asked of it, and helpers for project folders.

#include "project.hpp"

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarn::project::testing {

struct RecordingHost : ProjectHost {
  QStringList messages;
  QStringList closed_editors;
  QStringList opened;
  QStringList symbol_files;
  QStringList renamed;
  QStringList recent;
  // Stays empty unless the test sets it, so the file chooser answers with no file by default.
  std::optional<QString> new_file;
  int changes = 0;
  int array_closes = 0;
  int breakpoint_clears = 0;
  int new_options = 0;
  int new_cpu = 1;
  QString program_folder;

  bool closeProjectEditors(const QStringList& paths) override {
    // Appends the paths one by one, so the batches of several calls run together in one flat list.
    closed_editors << paths;
    return true;
  }
  void showProjectMessage(const QString& text, int) override { messages << text; }
  void projectChanged() override { ++changes; }
  void addRecentProject(const QString& path) override { recent << path; }
  void openProjectSource(const QString& path) override { opened << path; }
  void projectFileRenamed(const QString& from, const QString& to) override {
    // Both names share one entry: renaming a.tc to b.tc is kept as "a.tc -> b.tc".
    renamed << from + QStringLiteral(" -> ") + to;
  }
  std::optional<QString> chooseNewProjectFile(const QString&) override { return new_file; }
  int newProjectOptions() override { return new_options; }
  int newProjectCpu() override { return new_cpu; }
  QString programFolder() override { return program_folder; }
  void loadSymbolFile(const QString& path) override { symbol_files << path; }
  void closeArrayWindows() override { ++array_closes; }
  void clearBreakpoints() override { ++breakpoint_clears; }
};

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // WriteOnly empties an existing file first, so the bytes replace its content.
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// A missing file and an empty one both give an empty array.
inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tarn::project::testing
