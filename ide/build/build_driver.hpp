// One build of a project: the compile input, the preprocessor, the compiler and, for projects
// with assembler files, the assembler step that links the assembled code into the byte code.
// The window does what comes before (the survey of the sources and saving them) and after
// (loading the symbol file, showing the first located message, telling the editors); this
// driver runs the rest and returns what the window has to act on.
#pragma once

#include "asm_link.hpp"
#include "file_remover.hpp"
#include "message_log.hpp"
#include "tool_lines.hpp"
#include "tool_runner.hpp"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarn::build {

class ScratchFolder;

// What the build reads of the project and the program.
struct BuildProject {
  int chip = 0;            // 1 to 4
  int options = 0;         // the project's options word
  int language = 0;        // 1 German, 2 English
  QString folder;          // the project folder: the tools' working folder
  QString name;            // the project name: "<folder>/<name>.inc" and so on
  QStringList files;       // the project's files, full paths, project order
  QStringList libraries;   // the checked libraries in list order: a bare name or a path
  QString program_folder;  // holds "Interpreter" and "Libraries"
};

// Full paths of the tools; an empty path is a tool that was not found.
struct BuildTools {
  QString gpp;
  QString tarncomp;
  QString avra;
};

// The tools as the program looks for them: gpp and avra in program_folder's "bin" when there,
// else on PATH; tarncomp in "bin", else in compiler_folder (beside the environment). The
// environment looks them up at every build, so a tool installed meanwhile is found.
BuildTools FindBuildTools(const QString& program_folder, const QString& compiler_folder);
// The folders FindBuildTools looks in, by tool name ("gpp", "tarncomp", "avra").
using ToolFolders = QHash<QString, QStringList>;
ToolFolders BuildToolFolders(const QString& program_folder, const QString& compiler_folder);

struct BuildResult {
  // A message box to show (an error with the button OK); empty when none.
  QString box;
  // The build reached its end: the symbol file is to be loaded and the byte code counts as not
  // transferred. False when a box stopped it early.
  bool finished = false;
  // The byte code was written: the last tool ended with status 0 and, for a project with
  // assembler files, its code was linked.
  bool succeeded = false;
  // The first located message line, or -1.
  int first_location = -1;
  // A stop request ended the build: the tool that ran was killed, nothing after it ran and its
  // scratch files and any byte code are gone.
  bool stopped = false;
  QString symbol_file;
  int sources = 0;  // TarnC, TarnBasic and assembler files listed
  int assembler_files = 0;
};

struct BuildSurvey {
  int sources = 0;
  int assembler_files = 0;
};
// Counts the project's sources and assembler files by extension (existence is not checked).
BuildSurvey SurveyFiles(const QStringList& files);

class BuildDriver {
 public:
  BuildDriver(MessageLog& log, BuildTools tools);

  // The clock of the __DATE__ and __TIME__ lines (local time).
  void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
  // Where the tools were looked for: what the message about a tool that was not found names.
  void setToolFolders(ToolFolders folders) { tool_folders_ = std::move(folders); }
  // A request on stop ends the running tool and the build.
  void setStop(ToolStop* stop) { stop_ = stop; }

  // Runs the build of project from the interpreter image on.
  BuildResult run(const BuildProject& project);

  // The project's byte code and call list are removed (as when a build fails before the
  // compiler could write them).
  static void DeleteStaleOutputs(const BuildProject& project);
  // What a build that did not end leaves in the project folder: a byte code of an earlier
  // build (its scratch files went with its private folder).
  static void DeleteUnfinishedOutputs(const BuildProject& project);

 private:
  QString path(const QString& extension) const;
  QString text(const char* key, const QStringList& args = {}) const;
  void line(const QString& text);
  std::optional<ToolRun> runTool(const QString& tool_name, const QString& program,
                                 const QStringList& args, bool output_to_list, bool errors_to_list,
                                 std::function<void(const QString&)> take_line = {},
                                 const std::function<void()>& on_started = {},
                                 QByteArray* output = nullptr, const QString& folder = {});
  // Why the build cannot read one of its sources or assembler files; empty when it can.
  QString unreadableInput() const;
  // Names the assembler files that hold no code, when the assembler made none.
  void reportAsmWithoutCode(const QList<AsmFile>& files);
  // The box for a tool that could not be started: the key's text ("cannot execute ..."), then
  // the tool with the folders it was looked for in, or its path and why it did not start.
  QString notStarted(const char* key, const QString& tool_name, const QString& program) const;
  // Names every routine of the call list as missing and removes the byte code.
  void reportUnlinkedCalls();
  QString assembleAndLink(const QStringList& asm_sources, FileRemover& remover);
  // Renames the outputs that the tools wrote into the private folder into the project folder:
  // the symbol file, memory map, definitions file and listing, and the byte code when it counts.
  // False (with a line) when one could not be put in place.
  bool publishOutputs(bool compiled, bool with_byte_code);
  // The file of the project name with the extension in the build's private folder.
  QString workPath(const QString& extension) const;
  // A tool's line with the private folder's paths put as the project folder's.
  QString fromWork(QString text) const;
  BuildResult stoppedEnd(BuildResult& result, FileRemover& remover);
  void asmLine(const QString& text, const QString& joined, const QList<AsmFile>& files);

  MessageLog& log_;
  BuildTools tools_;
  ToolFolders tool_folders_;
  std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
  const BuildProject* project_ = nullptr;
  const ScratchFolder* work_ = nullptr;  // the build's private folder, while it runs
  QString start_error_;                  // why the last tool did not start
  bool linked_ = false;                  // the assembler step linked its code into the byte code
  ToolStop* stop_ = nullptr;
  bool stopped_ = false;  // a tool of this build was ended by a stop request
};

}  // namespace tarn::build
