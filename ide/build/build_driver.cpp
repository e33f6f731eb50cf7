#include "build_driver.hpp"

#include "build_folder.hpp"
#include "build_texts.hpp"
#include "checked_file_writer.hpp"
#include "chips.hpp"
#include "compile_input.hpp"
#include "expanded_columns.hpp"
#include "include_markers.hpp"
#include "message_location.hpp"
#include "prepared_text.hpp"
#include "interpreter_image.hpp"
#include "project_name.hpp"
#include "source_lines.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <csignal>
#include <map>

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
  if (!tarn::project::IsPlainProjectName(project.name)) return;
  const QDir folder(project.folder);
  for (const char* extension : {".inc", ".tmp", ".bca", ".bc"})
    QFile::remove(folder.filePath(project.name + extension));
}

std::optional<ToolRun> BuildDriver::runTool(const QString& tool_name, const QString& program,
                                            const QStringList& args, bool output_to_list,
                                            bool errors_to_list,
                                            std::function<void(const QString&)> take_line,
                                            const std::function<void()>& on_started,
                                            QByteArray* output) {
  start_error_.clear();
  if (program.isEmpty()) return std::nullopt;
  ToolLineAssembler lines;
  const auto take = [&](QByteArrayView piece) {
    for (const QString& l : lines.feed(piece)) take_line(l);
  };
  const ToolSink sink = take;
  ToolSink on_output = output_to_list ? sink : ToolSink();
  if (output) on_output = [output](QByteArrayView piece) { output->append(piece); };
  ToolRun run = RunTool(program, args, project_->folder, on_output,
                        errors_to_list ? sink : ToolSink(), on_started, stop_);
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

namespace {

using ExpandedLines = QHash<std::pair<QString, int>, QByteArray>;
using SourceTexts = std::map<QString, std::optional<SourceText>>;

// A compiler message whose column counts in a line that a macro expansion changed, with the
// column put on the line as its file holds it.
QString sourceColumn(const QString& message, const ExpandedLines& expanded, SourceTexts& sources) {
  const std::optional<MessageLocation> loc = ParseMessageLocation(message);
  if (!loc || loc->column <= 0) return message;
  const auto found = expanded.constFind({loc->path, loc->line});
  if (found == expanded.constEnd() || found->isNull()) return message;
  auto source = sources.find(loc->path);
  if (source == sources.end()) source = sources.emplace(loc->path, ReadSourceText(loc->path)).first;
  if (!source->second || loc->line > source->second->lines.size()) return message;
  // One byte is one character in the code page.
  const auto decode = [&](const QByteArray& bytes) {
    return source->second->keeps_utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
  };
  const QString held = decode(source->second->encode(source->second->lines[loc->line - 1]));
  const int column = SourceColumn(held, decode(*found), loc->column);
  const QString at = loc->path + u'(' + QString::number(loc->line) + u',';
  const QString written = at + QString::number(loc->column) + u')';
  if (column == loc->column || !message.startsWith(written)) return message;
  return at + QString::number(column) + u')' + message.mid(written.size());
}

}  // namespace

BuildResult BuildDriver::run(const BuildProject& project) {
  project_ = &project;
  stopped_ = false;
  BuildResult result;
  const BuildSurvey survey = SurveyFiles(project.files);
  result.sources = survey.sources;
  result.assembler_files = survey.assembler_files;
  log_.setBaseFolder(project.folder);
  if (project.chip < 1 || project.chip > 4) return result;
  if (!tarn::project::IsPlainProjectName(project.name)) {
    result.box = text("BUILD_BAD_NAME", {project.name});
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
  if (!gpp_sources.refusals().isEmpty()) {
    // The preprocessor would wait for ever on a folder or run out of stack in the chain: it
    // does not run, and the includes are named where they stand.
    log_.clear();
    line(text("IDS_90", {project.name}));
    for (const IncludeRefusal& refused : gpp_sources.refusals()) {
      const QString at = QDir::toNativeSeparators(refused.file);
      const QString number = QString::number(refused.line);
      if (refused.kind == IncludeRefusal::Kind::NotAFile)
        line(text("BUILD_INCLUDE_NOT_FILE", {at, number, refused.name}));
      else
        line(text("BUILD_INCLUDE_TOO_DEEP",
                  {at, number, refused.name, QString::number(kMaxIncludeDepth)}));
    }
    result.finished = true;
    result.first_location = log_.FindMessageLocation(0, +1);
    result.symbol_file = path(".tcsym");
    return result;
  }
  const QString inc = path(".inc");
  const QString tmp = path(".tmp");
  if (const auto failed = writeFile(inc, input.bytes)) {
    result.box = text("BUILD_WRITE_FAILED", {inc, *failed});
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
  // The lines as the compiler reads them, for its columns.
  ExpandedLines expanded_lines;
  SourceTexts source_texts;
  const auto find_open_literals = [&](const QString& file, int at, QByteArrayView bytes) {
    // A line that the preprocessor skipped holds no column; a header read twice with other
    // macros has no one expanded line.
    if (!bytes.trimmed().isEmpty()) {
      const auto known = expanded_lines.constFind({file, at});
      if (known == expanded_lines.constEnd())
        expanded_lines.insert({file, at}, bytes.toByteArray());
      else if (*known != bytes)
        expanded_lines.insert({file, at}, QByteArray());
    }
    if (!HoldsOpenQuote(bytes)) return;
    const auto found = includes.open_literals.constFind({file, at});
    if (found != includes.open_literals.constEnd()) open_literals.append(*found);
  };
  const bool gpp_finished = gpp->outcome == ToolRun::Outcome::Finished;
  if (gpp_finished) {
    QByteArray rewritten = markers.rewrite(preprocessed, find_open_literals);
    RestoreQuotes(rewritten);
    if (const auto failed = writeFile(tmp, rewritten))
      line(text("BUILD_WRITE_FAILED", {tmp, *failed}));
  }
  // A header read twice repeats its faults: each is told once.
  QStringList messages = open_literals;
  for (const QString& l : gpp_lines) messages.append(markers.rewriteError(RestoreQuotes(l)));
  QSet<QString> told;
  for (const QString& message : messages) {
    if (!told.contains(message)) line(message);
    told.insert(message);
  }
  int last_exit = gpp_finished ? gpp->exit_code : -1;
  if (gpp_finished && last_exit != 0 && log_.size() <= 1)
    line(text("BUILD_GPP_STATUS", {QString::number(last_exit)}));

  bool compiled = false;
  // The compiler, when the preprocessor wrote nothing. Once it runs, the compile input is
  // done with (a compiler that cannot start leaves it, as the preprocessor's would).
  if (log_.size() <= 1) {
    QStringList args;
    if (project.language == 1) args << "-lang_ger";
    if (project.language == 2) args << "-lang_eng";
    args << tmp;
    remover.wait();
    const std::optional<ToolRun> compiler = runTool(
        "tarncomp", tools_.tarncomp, args, true, false,
        [&](const QString& l) { line(sourceColumn(l, expanded_lines, source_texts)); },
        [&] { remover.remove({inc}); });
    if (!compiler) {
      result.box = notStarted("IDS_100", "tarncomp", tools_.tarncomp);
      return result;
    }
    if (stopped_) return stoppedEnd(result, remover);
    last_exit = compiler->outcome == ToolRun::Outcome::Finished ? compiler->exit_code : -1;
    compiled = last_exit == 0;
    if (compiler->outcome == ToolRun::Outcome::Finished && last_exit != 0 && last_exit != 1)
      line(text("BUILD_STATUS", {QString::number(last_exit)}));
  }

  int first = log_.FindMessageLocation(0, +1);
  result.succeeded = compiled;
  if (survey.assembler_files > 0 && last_exit == 0) {
    linked_ = false;
    result.box = assembleAndLink(project.files, remover);
    if (stopped_) return stoppedEnd(result, remover);
    result.succeeded = compiled && linked_ && result.box.isEmpty();
    first = log_.FindMessageLocation(0, +1);
  } else if (compiled && QFileInfo::exists(path(".bca"))) {
    // The program calls assembler routines, but the project has no assembler file to define
    // them: the byte code's calls can never be filled in.
    reportUnlinkedCalls();
    result.succeeded = false;
  }

  result.finished = true;
  result.first_location = first;
  result.symbol_file = path(".tcsym");
  // The preprocessed source went while the assembler ran; what is left goes now.
  remover.remove({inc, tmp, path(".bca")});
  remover.wait();
  return result;
}

BuildResult BuildDriver::stoppedEnd(BuildResult& result, FileRemover& remover) {
  // A byte code the compiler was writing is no build's.
  remover.remove({path(".inc"), path(".tmp"), path(".bca"), path(".bc")});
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
  line(message);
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
  const CallListResult calls = ApplyAsmCallList(path(".bca"), no_code, {});
  for (const QString& name : calls.missing) line(text("IDS_98", {name}));
  const QString bc = path(".bc");
  if (QFile::remove(bc)) line(text("BUILD_BC_DELETED", {bc}));
}

QString BuildDriver::assembleAndLink(const QStringList& asm_sources, FileRemover& remover) {
  const BuildProject& project = *project_;
  const QString bca = path(".bca");
  const QString bc = path(".bc");
  if (!QFileInfo::exists(bca)) {
    line(text("IDS_58"));
    linked_ = true;  // nothing to link: the compiler's byte code stands
    return {};
  }
  // From here on the byte code holds unfilled calls: any end but success removes it.
  bool linked = false;
  QString box;
  const QString own = QDir(project.folder).filePath("$" + project.name);
  const QString joined = own + ".asm";
  const auto finish = [&] {
    if (!linked && QFile::exists(bc)) {
      QFile::remove(bc);
      line(text("BUILD_BC_DELETED", {bc}));
    }
    return box;
  };

  const QString interpreter =
      QDir(project.program_folder).filePath("Interpreter/" + InterpreterFileName(project.chip));
  const qint64 interpreter_length = GetFileLength(interpreter);
  const qint64 bc_length = GetFileLength(bc);
  if (bc_length < 0) {
    box = text("IDS_171", {bc});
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

  QList<AsmFile> files;
  if (const auto failed = writeFile(
          joined, JoinAsmSources(project.chip, start, project.name, asm_sources, files))) {
    line(text("BUILD_WRITE_FAILED", {joined, *failed}));
    return finish();
  }
  line(text("IDS_70"));
  // While the assembler runs, the compiler's input is removed.
  const std::optional<ToolRun> avra = runTool(
      "avra", tools_.avra, {"-m", "$" + project.name + ".map", "-l", "asm.lst", joined}, false,
      true, [&](const QString& l) { asmLine(l, joined, files); },
      [&] { remover.remove({path(".tmp")}); });
  if (!avra) {
    box = notStarted("IDS_77", "avra", tools_.avra);
    return finish();
  }
  // The assembler's outputs that are not read are removed while its code is linked.
  remover.remove({own + ".obj", own + ".eep.hex", own + ".cof", joined});

  if (avra->outcome == ToolRun::Outcome::Finished && avra->exit_code == 0) {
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
            line(text("BUILD_WRITE_FAILED", {bc, *failed}));
          } else {
            linked = linked_ = true;
            line(text("IDS_86"));
          }
        }
      }
    }
  }
  remover.remove({own + ".hex", own + ".map"});
  return finish();
}

}  // namespace tarn::build
