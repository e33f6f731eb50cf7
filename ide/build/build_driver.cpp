#include "build_driver.hpp"
#include "asm_includes.hpp"
#include "regular_file.hpp"
#include "tool_output_bound.hpp"

#include "build_folder.hpp"
#include "build_texts.hpp"
#include "checked_file_writer.hpp"
#include "chips.hpp"
#include "asm_output_check.hpp"
#include "compile_input.hpp"
#include "include_markers.hpp"
#include "message_columns.hpp"
#include "message_location.hpp"
#include "move_into_place.hpp"
#include "prepared_text.hpp"
#include "text_marks.hpp"
#include "interpreter_image.hpp"
#include "project_name.hpp"
#include "source_lines.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <csignal>

namespace tarn::build {

namespace {

// The build's own files (the compile input, the preprocessed source rewritten, the joined
// assembler source, the linked byte code) are written whole or not at all: a write cut short
// leaves the earlier file (or none) and gives the system's reason, never a cut file that the
// next tool would read as the whole. They are scratch files or outputs that the next build
// writes again, so they are not synced to the disk.
//
// None of them is written through a symbolic link found at its name: the build refuses it.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) {
  const storage::FileWriteResult written =
      storage::writeFileWhole(path, bytes, storage::FileSync::None, storage::FileLinks::Refuse);
  if (written.ok) return std::nullopt;
  return written.error;
}

}  // namespace

BuildTools FindBuildTools(const QString& program_folder, const QString& compiler_folder) {
  BuildTools tools;
  tools.gpp = FindTool("gpp", program_folder, ToolSearch::Path);
  tools.avra = FindTool("avra", program_folder, ToolSearch::Path);
  tools.tarncomp = FindTool("tarncomp", program_folder, ToolSearch::Folder, compiler_folder);
  return tools;
}

ToolFolders BuildToolFolders(const QString& program_folder, const QString& compiler_folder) {
  const QStringList on_path = ToolSearchFolders(program_folder, ToolSearch::Path);
  return {{"gpp", on_path},
          {"avra", on_path},
          {"tarncomp", ToolSearchFolders(program_folder, ToolSearch::Folder, compiler_folder)}};
}

BuildSurvey SurveyFiles(const QStringList& files) {
  BuildSurvey survey;
  for (const QString& file : files) {
    const QString extension = LowerExtension(file);
    if (extension == u".tc" || extension == u".tbas" || extension == u".asm") ++survey.sources;
    if (extension == u".asm") ++survey.assembler_files;
  }
  return survey;
}

BuildDriver::BuildDriver(MessageLog& log, BuildTools tools) : log_(log), tools_(std::move(tools)) {}

QString BuildDriver::path(const QString& extension) const {
  return QDir(project_->folder).filePath(project_->name + extension);
}

QString BuildDriver::text(const char* key, const QStringList& args) const {
  return BuildText(key, project_->language, args);
}

void BuildDriver::line(const QString& text) {
  log_.append(text);
}

namespace {

// The byte code and call list of an earlier build.
QStringList staleOutputs(const BuildProject& project) {
  if (!tarn::project::IsPlainProjectName(project.name)) return {};
  QStringList paths;
  for (const char* extension : {".bc", ".bca"})
    paths << QDir(project.folder).filePath(project.name + extension);
  return paths;
}

}  // namespace

void BuildDriver::DeleteStaleOutputs(const BuildProject& project) {
  for (const QString& path : staleOutputs(project)) QFile::remove(path);
}

void BuildDriver::DeleteUnfinishedOutputs(const BuildProject& project) {
  // The scratch files went with the build's private folder.
  DeleteStaleOutputs(project);
}

std::optional<ToolRun> BuildDriver::runTool(const QString& tool_name, const QString& program,
                                            const QStringList& args, bool output_to_list,
                                            bool errors_to_list,
                                            std::function<void(const QString&)> take_line,
                                            const std::function<void()>& on_started,
                                            QByteArray* output, const QString& folder) {
  start_error_.clear();
  if (program.isEmpty()) return std::nullopt;
  ToolLineAssembler lines;
  const auto take = [&](QByteArrayView piece) {
    for (const QString& l : lines.feed(piece)) take_line(l);
  };
  const ToolSink sink = take;
  ToolSink on_output = output_to_list ? sink : ToolSink();
  if (output) on_output = BoundedOutput(output);
  ToolRun run;
  try {
    run = RunTool(program, args, folder.isEmpty() ? project_->folder : folder, on_output,
                  errors_to_list ? sink : ToolSink(), on_started, stop_);
  } catch (const ToolOutputTooLarge& too_large) {
    // The tool is killed: a macro expansion that grows without end.
    line(text("BUILD_OUTPUT_TOO_LARGE", {tool_name, QString::number(too_large.limit)}));
    run.outcome = ToolRun::Outcome::Killed;
    return run;
  }
  if (run.outcome == ToolRun::Outcome::Stopped) {
    stopped_ = true;
    line(text("BUILD_STOPPED", {tool_name}));
    return run;
  }
  if (run.outcome == ToolRun::Outcome::NotStarted) {
    start_error_ = run.error;
    return std::nullopt;
  }
  if (const std::optional<QString> last = lines.flush()) take_line(*last);
  if (run.outcome == ToolRun::Outcome::Killed) {
    if (run.signal == SIGXFSZ)
      line(text("BUILD_FILE_SIZE_LIMIT", {tool_name}));
    else
      line(text("BUILD_KILLED", {tool_name, run.error}));
  }
  return run;
}

QString BuildDriver::notStarted(const char* key, const QString& tool_name,
                                const QString& program) const {
  const QString detail =
      program.isEmpty()
          ? text("BUILD_TOOL_NOT_FOUND",
                 {tool_name, tool_folders_.value(tool_name).join(QStringLiteral(", "))})
          : text("BUILD_TOOL_NOT_STARTED", {program, start_error_});
  return text(key, {"1"}) + u'\n' + detail;
}

BuildResult BuildDriver::run(const BuildProject& project) {
  project_ = &project;
  work_ = nullptr;
  stopped_ = false;
  BuildResult result;
  const BuildSurvey survey = SurveyFiles(project.files);
  result.sources = survey.sources;
  result.assembler_files = survey.assembler_files;
  log_.setBaseFolder(project.folder);
  if (project.chip < 1 || project.chip > 4) {
    result.box = text("BUILD_BAD_CHIP", {QString::number(project.chip)});
    return result;
  }
  if (!tarn::project::IsPlainProjectName(project.name)) {
    result.box = text("BUILD_BAD_NAME", {project.name});
    return result;
  }
  // A file of the project is never taken for one the build writes.
  QStringList inputs = project.files;
  for (const QString& entry : project.libraries)
    inputs << LibraryPath(entry, project.program_folder);
  if (const QString clash = FirstFileAtBuildName(project.folder, project.name, inputs);
      !clash.isEmpty()) {
    result.box = text("BUILD_FILE_AT_OUTPUT_NAME", {clash});
    return result;
  }
  // Nothing of the build is written through a link that someone put at one of its names (the
  // tools would write where it points), and no file a link points at is taken for the
  // build's.
  if (const QString linked = FirstLinkedBuildFile(project.folder, project.name);
      !linked.isEmpty()) {
    result.box = text("BUILD_LINK_REFUSED", {linked});
    return result;
  }
  // Another build of a project of this name in this folder writes the same outputs: it ends
  // first.
  OutputLock lock;
  const OutputLock::Result locked = lock.acquire(project.folder, project.name, stop_, [&] {
    line(text("BUILD_WAITING", {project.name, project.folder}));
  });
  if (locked == OutputLock::Result::Stopped) {
    result.stopped = true;
    return result;
  }
  if (locked == OutputLock::Result::Failed) {
    result.box = text("BUILD_WRITE_FAILED", {lock.path(), lock.error()});
    return result;
  }
  // The build's own files are made new in a private folder beside the outputs and only the
  // outputs are renamed into place: nothing the build writes goes through a link or into a
  // file of the project, whatever appears at its names meanwhile. The folder of a build that
  // was killed goes now.
  SweepDeadScratchFolders(project.folder, kBuildWorkPrefix);
  const ScratchFolder work(project.folder, kBuildWorkPrefix);
  if (!work.isValid()) {
    result.box = text("BUILD_WRITE_FAILED", {project.folder, work.error()});
    return result;
  }
  work_ = &work;
  // Scratch files are removed while the tools run; every way out of here waits for that.
  FileRemover remover;
  // Whatever happens below, no byte code of an earlier build is left to be transferred. It is
  // gone before the compiler writes the new one.
  remover.remove(staleOutputs(project));
  if (survey.sources == 0) {
    result.box = text("IDS_56");
    return result;
  }
  if (const QString unreadable = unreadableInput(); !unreadable.isEmpty()) {
    result.box = unreadable;
    return result;
  }

  // The interpreter's size.
  const QString interpreter =
      QDir(project.program_folder).filePath("Interpreter/" + InterpreterFileName(project.chip));
  InterpreterSize size;
  if (chip_info_of(project.chip).is_32bit()) {
    quint16 id = 0;
    const qint64 length = ReadInterpreterId(interpreter, id);
    if (length >= 0) {
      size.ip_len = GetOrskaIPLen(length);
      size.id = id;
    } else {
      size.ip_len = -1;
    }
  } else {
    size.ip_len = GetFileLength(interpreter);
  }
  if (size.ip_len < 0) {
    result.box = text("IDS_66", {interpreter});
    return result;
  }

  // The compile input.
  CompileInputSpec spec;
  spec.chip = project.chip;
  spec.options = project.options;
  spec.language = project.language;
  spec.program_folder = project.program_folder;
  spec.libraries = project.libraries;
  spec.sources = project.files;
  // The headers' prepared copies live as long as this build; those of a build that was killed
  // go now.
  SweepDeadScratchFolders(QDir::tempPath());
  const ScratchFolder scratch(QDir::tempPath());
  if (!scratch.isValid()) {
    result.box = text("BUILD_WRITE_FAILED", {QDir::tempPath(), scratch.error()});
    return result;
  }
  GppSources gpp_sources(project.folder, scratch.path(), project.language);
  spec.gpp_sources = &gpp_sources;
  const CompileInput input = BuildCompileInput(spec, size, now_());
  if (!input.refused.isEmpty()) {
    result.box = text("BUILD_BAD_PATH", {input.refused});
    return result;
  }
  if (!gpp_sources.failedWrite().isEmpty()) {
    result.box =
        text("BUILD_WRITE_FAILED", {gpp_sources.failedWrite(), gpp_sources.failedWriteReason()});
    return result;
  }
  const QString inc = workPath(".inc");
  const QString tmp = workPath(".tmp");
  if (const auto failed = writeFile(inc, input.bytes)) {
    result.box = fromWork(text("BUILD_WRITE_FAILED", {inc, *failed}));
    return result;
  }

  log_.clear();
  line(text("IDS_90", {project.name}));
  // Faults of the sources that the preprocessor cannot report: they keep the compiler from
  // running, as its own messages do.
  for (const QString& fault : gpp_sources.faults()) line(fault);

  // The preprocessor. Its error lines name the compile input and included files as written:
  // they are put in terms of the sources once the preprocessed file is there.
  // The preprocessed source comes on the preprocessor's standard output and is written here:
  // never through a link, and a disk that is full is told, not left as a short file.
  QStringList gpp_lines;
  QByteArray preprocessed;
  const std::optional<ToolRun> gpp = runTool(
      "gpp", tools_.gpp, GppArguments({}, inc), false, true,
      [&](const QString& l) { gpp_lines.append(l); }, {}, &preprocessed);
  if (!gpp) {
    result.box = notStarted("IDS_94", "gpp", tools_.gpp);
    return result;
  }
  if (stopped_) return stoppedEnd(result, remover);
  const IncludeMap& includes = gpp_sources.includes();
  IncludeMarkers markers(inc, project.folder, input.marks, includes);
  // A literal that its line leaves open is a fault where the preprocessor kept its line.
  QStringList open_literals;
  // So is a 0x1A byte. The compiler's reading would end there, and lose the files after it: it
  // reads a blank in its place, so that the files after it are compiled and their faults
  // reported too, but the build fails.
  QStringList end_of_text;
  // The lines as the compiler reads them, for its columns.
  MessageColumns columns;
  const auto visit_line = [&](const QString& file, int at, QByteArrayView bytes) {
    QByteArray restored = bytes.toByteArray();
    RestoreMarks(restored);
    columns.addExpandedLine(file, at, restored);
    for (const qsizetype index : EndOfTextIndices(bytes)) {
      const QString column = QString::number(ToolColumn(QString::fromLatin1(restored), index));
      end_of_text.append(text("BUILD_SOURCE_FAULT",
                              {file, QString::number(at), column, text("BUILD_END_OF_TEXT")}));
    }
    if (!HoldsOpenQuote(bytes)) return;
    const auto found = includes.open_literals.constFind({file, at});
    if (found != includes.open_literals.constEnd()) open_literals.append(*found);
  };
  const bool gpp_finished = gpp->outcome == ToolRun::Outcome::Finished;
  if (gpp_finished) {
    QByteArray rewritten = markers.rewrite(preprocessed, visit_line);
    RestoreMarks(rewritten);
    // The compile input's lines are named as the project's, not by the private folder's
    // passing name: the symbol file keeps the name.
    rewritten.replace('"' + inc.toUtf8() + '"', '"' + path(".inc").toUtf8() + '"');
    if (const auto failed = writeFile(tmp, rewritten))
      line(text("BUILD_WRITE_FAILED", {path(".tmp"), *failed}));
  }
  // A header read twice repeats its faults: each is told once.
  QStringList messages = open_literals;
  for (const QString& l : gpp_lines) {
    const QString mapped = fromWork(markers.rewriteError(RestoreMarks(l)));
    // The preprocessor's own limit on nesting (files, and the conditionals and macro calls in
    // them): a header that includes itself without a guard names the file it could not enter,
    // where the build names the #include that it read.
    if (l.endsWith(u"Stack depth exceeded during parse")) {
      std::optional<std::pair<QString, int>> at = markers.enteringFrom();
      if (const std::optional<MessageLocation> loc = ParseMessageLocation(mapped); !at && loc)
        at = {loc->path, loc->line};
      if (at) {
        messages.append(text("BUILD_GPP_TOO_DEEP", {QDir::toNativeSeparators(fromWork(at->first)),
                                                    QString::number(at->second)}));
        continue;
      }
    }
    messages.append(mapped);
  }
  QSet<QString> told;
  for (const QString& message : messages) {
    if (!told.contains(message)) line(message);
    told.insert(message);
  }
  // Messages after these keep the compiler from running.
  const qsizetype before_faults = log_.size();
  for (const QString& message : end_of_text) {
    if (!told.contains(message)) line(columns.map(message));
    told.insert(message);
  }
  const qsizetype faults = log_.size() - before_faults;
  int last_exit = gpp_finished ? gpp->exit_code : -1;
  if (gpp_finished && last_exit != 0 && log_.size() - faults <= 1)
    line(text("BUILD_GPP_STATUS", {QString::number(last_exit)}));

  bool compiled = false;
  bool compiler_ran = false;
  // The compiler, when the preprocessor wrote nothing. Once it runs, the compile input is
  // done with. It writes its outputs beside its input, in the private folder, and runs there.
  if (log_.size() - faults <= 1) {
    QStringList args;
    if (project.language == 1) args << "-lang_ger";
    if (project.language == 2) args << "-lang_eng";
    args << tmp;
    remover.wait();
    const std::optional<ToolRun> compiler = runTool(
        "tarncomp", tools_.tarncomp, args, true, false,
        [&](const QString& l) { line(fromWork(columns.map(l))); }, [&] { remover.remove({inc}); },
        nullptr, work.path());
    if (!compiler) {
      result.box = notStarted("IDS_100", "tarncomp", tools_.tarncomp);
      return result;
    }
    if (stopped_) return stoppedEnd(result, remover);
    compiler_ran = compiler->outcome == ToolRun::Outcome::Finished;
    last_exit = compiler->outcome == ToolRun::Outcome::Finished ? compiler->exit_code : -1;
    compiled = last_exit == 0;
    if (compiler->outcome == ToolRun::Outcome::Finished && last_exit != 0 && last_exit != 1)
      line(text("BUILD_STATUS", {QString::number(last_exit)}));
    if (faults > 0 && compiled) {
      // Compiled from a text that the build changed: no byte code of it is left.
      remover.remove({path(".bc"), path(".bca")});
      compiled = false;
      last_exit = 1;
    }
  }

  int first = log_.FindMessageLocation(0, +1);
  result.succeeded = compiled;
  if (survey.assembler_files > 0 && last_exit == 0) {
    linked_ = false;
    result.box = assembleAndLink(project.files, remover);
    if (stopped_) return stoppedEnd(result, remover);
    result.succeeded = compiled && linked_ && result.box.isEmpty();
    first = log_.FindMessageLocation(0, +1);
  } else if (compiled && QFileInfo::exists(workPath(".bca"))) {
    // The program calls assembler routines, but the project has no assembler file to define
    // them: the byte code's calls can never be filled in.
    reportUnlinkedCalls();
    result.succeeded = false;
  }

  if (compiler_ran) {
    if (!publishOutputs(compiled, result.succeeded)) result.succeeded = false;
    first = log_.FindMessageLocation(0, +1);
  }
  result.finished = true;
  result.first_location = first;
  result.symbol_file = path(".tcsym");
  // The preprocessed source went while the assembler ran; what is left goes now.
  remover.remove({inc, tmp, workPath(".bca")});
  remover.wait();
  return result;
}

BuildResult BuildDriver::stoppedEnd(BuildResult& result, FileRemover& remover) {
  // A byte code the compiler was writing is no build's: it stays in the private folder.
  remover.wait();
  result.stopped = true;
  result.succeeded = false;
  return result;
}

void BuildDriver::asmLine(const QString& message, const QString& joined,
                          const QList<AsmFile>& files) {
  const std::optional<MessageLocation> loc = ParseMessageLocation(message, project_->folder);
  if (loc && QFileInfo(loc->path) == QFileInfo(joined)) {
    if (const std::optional<std::pair<QString, int>> at = MapAsmLine(files, loc->line)) {
      line(QStringLiteral("%1(%2) %3")
               .arg(at->first, QString::number(at->second), loc->text.value_or(QString())));
      return;
    }
  }
  line(fromWork(message));
}

QString BuildDriver::unreadableInput() const {
  QStringList inputs;
  QStringList libraries;
  for (const QString& file : project_->files) {
    const QString extension = LowerExtension(file);
    if (extension == u".tc" || extension == u".tbas" || extension == u".asm") inputs << file;
  }
  for (const QString& entry : project_->libraries) {
    const QString library = LibraryPath(entry, project_->program_folder);
    const QString extension = LowerExtension(library);
    if (extension == u".tc" || extension == u".tbas") inputs << library;
    libraries << library;
  }
  for (const QString& input : inputs) {
    const QFileInfo info(input);
    // A selected library that is not there is the selection's fault: the user is told where it
    // is changed.
    if (!info.exists() && libraries.contains(input)) return text("BUILD_LIBRARY_MISSING", {input});
    if (!info.exists()) return text("BUILD_SOURCE_MISSING", {input});
    if (!info.isFile()) return text("BUILD_SOURCE_NOT_FILE", {input});
    if (!info.isReadable()) return text("BUILD_SOURCE_UNREADABLE", {input});
    if (quint64(info.size()) > MAX_READ_FILE_BYTES)
      return text("BUILD_SOURCE_TOO_LARGE",
                  {input, QString::number(info.size()), QString::number(MAX_READ_FILE_BYTES)});
  }
  return {};
}

void BuildDriver::reportAsmWithoutCode(const QList<AsmFile>& files) {
  QStringList paths;
  bool named = false;
  for (const AsmFile& file : files) {
    paths << file.path;
    QFile f(file.path);
    if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed().isEmpty()) {
      line(text("BUILD_ASM_EMPTY", {file.path}));
      named = true;
    }
  }
  if (!named) line(text("BUILD_ASM_NO_CODE", {paths.join(QStringLiteral(", "))}));
}

void BuildDriver::reportUnlinkedCalls() {
  QByteArray no_code;
  const CallListResult calls = ApplyAsmCallList(workPath(".bca"), no_code, {});
  for (const QString& name : calls.missing) line(text("IDS_98", {name}));
  if (QFile::remove(workPath(".bc"))) line(text("BUILD_BC_DELETED", {path(".bc")}));
}

QString BuildDriver::assembleAndLink(const QStringList& asm_sources, FileRemover& remover) {
  const BuildProject& project = *project_;
  const QString bca = workPath(".bca");
  const QString bc = workPath(".bc");
  if (!QFileInfo::exists(bca)) {
    line(text("IDS_58"));
    linked_ = true;  // nothing to link: the compiler's byte code stands
    return {};
  }
  // From here on the byte code holds unfilled calls: any end but success removes it.
  bool linked = false;
  QString box;
  // The assembler runs in the private folder: the joined source, the definitions file beside
  // it and every file the assembler writes are the build's own.
  const QString own_name = "$" + project.name;
  const QString own = QDir(work_->path()).filePath(own_name);
  const QString joined = own + ".asm";
  const auto finish = [&] {
    if (!linked && QFile::exists(bc)) {
      QFile::remove(bc);
      line(text("BUILD_BC_DELETED", {path(".bc")}));
    }
    return box;
  };

  const QString interpreter =
      QDir(project.program_folder).filePath("Interpreter/" + InterpreterFileName(project.chip));
  const qint64 interpreter_length = GetFileLength(interpreter);
  const qint64 bc_length = GetFileLength(bc);
  if (bc_length < 0) {
    box = text("IDS_171", {path(".bc")});
    return finish();
  }
  if (interpreter_length < 0) {
    box = text("IDS_66", {interpreter});
    return finish();
  }
  qint64 start = interpreter_length + bc_length;
  if (start >= kAsmMaxCodeStart) {
    box = text("IDS_5");
    return finish();
  }
  start += start & 1;

  // The assembler would wait for ever on a named pipe or read a device without end.
  const QStringList refused_includes =
      RefusedAsmIncludes(asm_sources, project.folder, project.language == 1);
  for (const QString& refused : refused_includes) line(refused);
  if (!refused_includes.isEmpty()) return finish();

  QList<AsmFile> files;
  if (const auto failed = writeFile(
          joined, JoinAsmSources(project.chip, start, project.name, asm_sources, files))) {
    line(fromWork(text("BUILD_WRITE_FAILED", {joined, *failed})));
    return finish();
  }
  line(text("IDS_70"));
  // While the assembler runs, the compiler's input is removed. The assembler files' includes
  // are found in the project folder, as before the assembler ran there.
  const std::optional<ToolRun> avra = runTool(
      "avra", tools_.avra, {"-I", project.folder, "-m", own_name + ".map", "-l", "asm.lst", joined},
      false, true, [&](const QString& l) { asmLine(l, joined, files); },
      [&] { remover.remove({workPath(".tmp")}); }, nullptr, work_->path());
  if (!avra) {
    box = notStarted("IDS_77", "avra", tools_.avra);
    return finish();
  }

  if (avra->outcome == ToolRun::Outcome::Finished && avra->exit_code == 0) {
    // The assembler ends with status 0 also when the disk took only part of what it wrote.
    if (const std::optional<CutAsmOutput> cut =
            FindCutAsmOutput(own + ".hex", own + ".map", QDir(work_->path()).filePath("asm.lst"),
                             project.language)) {
      line(fromWork(text("BUILD_ASM_OUTPUT_CUT", {"avra", cut->path, cut->reason})));
      // Nothing of that run is put in place, its listing neither.
      QFile::remove(QDir(work_->path()).filePath("asm.lst"));
      return finish();
    }
    QFile hex(own + ".hex");
    QByteArray image(kAsmImageSize, '\0');
    QFile bc_file(bc);
    if (!hex.open(QIODevice::ReadOnly | QIODevice::Text)) {
      line(text("IDS_79"));
    } else if (const HexImage read = ReadIntelHex(hex, image);
               read.end == 0 || read.overflow || read.end <= start) {
      if (read.overflow)
        line(text("IDS_80"));
      else
        reportAsmWithoutCode(files);
    } else if (!bc_file.open(QIODevice::ReadOnly)) {
      // left as the compiler wrote it
    } else {
      QByteArray code = bc_file.readAll();
      bc_file.close();
      // The assembled code sits at its .org: behind the interpreter and the byte code, on an
      // even address.
      if ((interpreter_length + code.size()) & 1) code.append('\0');
      code.append(image.constData() + start, read.end - start);
      const QString map_path = own + ".map";
      const std::optional<QList<AsmSymbol>> map =
          QFileInfo::exists(map_path) ? ReadAsmMap(map_path) : std::nullopt;
      if (!map) {
        line(text("IDS_83"));
      } else {
        const CallListResult calls = ApplyAsmCallList(bca, code, *map);
        for (const QString& name : calls.missing) line(text("IDS_98", {name}));
        for (const QString& call : calls.outside) line(text("BUILD_CALL_OUTSIDE", {call}));
        if (!calls.failed()) {
          if (const auto failed = writeFile(bc, code)) {
            line(text("IDS_85"));
            line(text("BUILD_WRITE_FAILED", {path(".bc"), *failed}));
          } else {
            linked = linked_ = true;
            line(text("IDS_86"));
          }
        }
      }
    }
  }
  return finish();
}

bool BuildDriver::publishOutputs(bool compiled, bool with_byte_code) {
  const BuildProject& project = *project_;
  // A compiler that ends without errors removes the memory map of an earlier build when it
  // writes none.
  if (compiled && !(project.options & kOptMapFile)) QFile::remove(path(".map"));
  QStringList names;
  for (const char* extension : {".tcsym", ".map", ".def"})
    names << project.name + QLatin1String(extension);
  names << QStringLiteral("asm.lst");
  if (with_byte_code) names << project.name + ".bc";
  bool all = true;
  for (const QString& name : names) {
    const QString from = QDir(work_->path()).filePath(name);
    if (!QFileInfo::exists(from)) continue;
    const QString to = QDir(project.folder).filePath(name);
    if (const std::optional<QString> failed = MoveIntoPlace(from, to)) {
      line(text("BUILD_WRITE_FAILED", {to, *failed}));
      all = false;
    }
  }
  return all;
}

QString BuildDriver::workPath(const QString& extension) const {
  return QDir(work_->path()).filePath(project_->name + extension);
}

QString BuildDriver::fromWork(QString text) const {
  if (!work_) return text;
  return text.replace(work_->path() + u'/', QDir::cleanPath(project_->folder) + u'/');
}

}  // namespace tarn::build
