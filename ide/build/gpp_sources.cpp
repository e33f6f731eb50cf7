/*
 * Turns a source file, and the headers reached through its #include lines, into text the
 * preprocessor can read without searching for files. source() reads one file and passes it to
 * prepare(), which records the file's faults and then works line by line: ordinary lines are
 * encoded, and an include is resolved with find() and either refused through faultLine() or
 * pointed at a copy from copyOf(). copyOf() calls prepare() again for the header, so the two
 * recurse down the include chain. The maps they fill last as long as the object, so a header
 * shared by two sources under the same rules is prepared once. Read the collected faults and any
 * failed write only after the last source() call.
 */
#include "gpp_sources.hpp"

#include "build_texts.hpp"
#include "checked_file_writer.hpp"
#include "regular_file.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace tarn::build {

namespace {

// An #include line with its name in quotes or angle brackets (the preprocessor reads both
// alike). Directive lines may have blanks before and after the "#".
const QRegularExpression& includeLine() {
  // Only one of the two groups takes part in a match: 1 for a quoted name, 2 for one in angle
  // brackets. An #include followed by anything else, such as a macro name, does not match and
  // passes through as an ordinary line.
  static const QRegularExpression kInclude(
      QStringLiteral(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re"));
  return kInclude;
}

// A header has one prepared copy per comment rules.
QString copyKey(const QString& header, CommentRules rules) {
  return header + QLatin1String(rules == CommentRules::Basic ? "\n'" : "\n/");
}

}  // namespace

GppSources::GppSources(QString project_folder, QString scratch_folder, int language)
    : project_folder_(std::move(project_folder)),
      scratch_folder_(std::move(scratch_folder)),
      language_(language) {}

std::optional<QList<QByteArray>> GppSources::source(const QString& path) {
  const std::optional<SourceText> text = ReadSourceText(path);
  if (!text) return std::nullopt;
  // The rules follow the source's extension and are handed down to its headers, whatever their own
  // extensions.
  return prepare(path, *text, CommentRulesFor(LowerExtension(path)));
}

QString GppSources::find(const QString& name, const QString& includer) const {
  if (QFileInfo(name).isAbsolute())
    return QFileInfo(name).isFile() ? QDir::cleanPath(name) : QString();
  // The includer is the header's real path, not its copy's, so names are looked up beside the
  // original. The includer's folder wins when both folders hold the name.
  for (const QString& folder : {QFileInfo(includer).absolutePath(), project_folder_}) {
    const QString candidate = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return {};
}

QString GppSources::notAFile(const QString& name, const QString& includer) const {
  QStringList candidates;
  if (QFileInfo(name).isAbsolute()) {
    candidates << QDir::cleanPath(name);
  } else {
    for (const QString& folder : {QFileInfo(includer).absolutePath(), project_folder_})
      candidates << QDir::cleanPath(QDir(folder).absoluteFilePath(name));
  }
  // Existence alone is enough here because find() has already turned down these same candidates as
  // regular files. Called before find(), this would report ordinary files too.
  for (const QString& candidate : candidates)
    if (QFileInfo::exists(candidate)) return candidate;
  return {};
}

QList<QByteArray> GppSources::prepare(const QString& path, const SourceText& source,
                                      CommentRules rules) {
  QList<QByteArray> out;
  if (source.lines.isEmpty()) return out;
  const PreparedText prepared = PrepareText(source.lines.join(u'\n'), rules);
  for (const TextFaultAt& fault : prepared.open_literals)
    includes_.open_literals.insert({path, fault.line}, message(path, fault));
  if (prepared.open_end)
    includes_.open_ends.insert({path, prepared.open_end_line}, message(path, *prepared.open_end));
  // A line that already has a warning gets no second message about its directive tail.
  QSet<int> warned_lines;
  for (const WarnedFault& warned : prepared.warnings) {
    includes_.open_ends.insert({path, warned.line}, message(path, warned.fault));
    warned_lines.insert(warned.line);
  }
  for (const TextFaultAt& fault : prepared.directive_tails)
    if (!warned_lines.contains(fault.line)) faults_.append(message(path, fault));
  const QStringList& lines = prepared.lines;
  out.reserve(lines.size());
  // One output line is made per prepared line, refused includes as well, so index i stays line i +
  // 1. The faults stored by path and line are looked up by that number.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const QRegularExpressionMatch m = includeLine().match(line);
    if (!m.hasMatch()) {
      out.append(source.encode(line));
      continue;
    }
    // A group that took no part starts at -1: for #include <a.h>, group 1 gives -1 and group 2 is
    // used.
    const int group = m.capturedStart(1) >= 0 ? 1 : 2;
    const QString name = m.captured(group);
    const QString found = find(name, path);
    if (found.isEmpty()) {
      if (const QString other = notAFile(name, path); !other.isEmpty()) {
        out.append(
            faultLine(path, int(i) + 1,
                      BuildText("BUILD_INCLUDE_NOT_FILE", language_,
                                {QDir::toNativeSeparators(path), QString::number(i + 1), other})));
        continue;
      }
      // Left as written: the preprocessor reports it, and its message gets the name.
      includes_.missing.insert({path, int(i) + 1}, name);
      out.append(source.encode(line));
      continue;
    }
    // A header over the bound of a read is not read, here or by the preprocessor.
    if (const qint64 size = QFileInfo(found).size(); quint64(size) > MAX_READ_FILE_BYTES) {
      out.append(
          faultLine(path, int(i) + 1,
                    BuildText("BUILD_INCLUDE_TOO_LARGE", language_,
                              {QDir::toNativeSeparators(path), QString::number(i + 1), found,
                               QString::number(size), QString::number(MAX_READ_FILE_BYTES)})));
      continue;
    }
    // depth_ is 0 for the source's own lines and 40 inside the fortieth nested header, where a
    // header without a copy is refused. One already copied needs no further reading and passes.
    if (depth_ >= kMaxIncludeDepth && !copies_.contains(copyKey(found, rules))) {
      // The chain ends here, with one message: nothing deeper is read.
      out.append(faultLine(path, int(i) + 1,
                           BuildText("BUILD_INCLUDE_TOO_DEEP", language_,
                                     {QDir::toNativeSeparators(path), QString::number(i + 1), name,
                                      QString::number(kMaxIncludeDepth)})));
      continue;
    }
    if (const QString why = unreadable(found, rules); !why.isEmpty()) {
      out.append(faultLine(path, int(i) + 1,
                           BuildText("BUILD_INCLUDE_UNREADABLE", language_,
                                     {QDir::toNativeSeparators(path), QString::number(i + 1),
                                      QDir::toNativeSeparators(found), why})));
      continue;
    }
    // Only the name is replaced; the delimiters and the rest of the line stay. The parts are
    // encoded separately because the path is UTF-8 and the text around it is not.
    out.append(source.encode(QStringView(line).first(m.capturedStart(group))) +
               copyOf(found, rules).toUtf8() +
               source.encode(QStringView(line).sliced(m.capturedEnd(group))));
  }
  return out;
}

QByteArray GppSources::faultLine(const QString& path, int line, const QString& message) {
  // The #warning text is only a placeholder: rewriteError() finds this message by path and line
  // and returns it instead.
  includes_.open_ends.insert({path, line}, message);
  return "#warning include refused";
}

QString GppSources::unreadable(const QString& header, CommentRules rules) const {
  if (copies_.contains(copyKey(header, rules))) return {};
  QFile file(header);
  if (file.open(QIODevice::ReadOnly)) return {};
  return file.errorString();
}

QString GppSources::message(const QString& path, const TextFaultAt& fault) const {
  // An enumerator missing from the switch would be reported as an open comment.
  const char* key = "BUILD_OPEN_COMMENT";
  switch (fault.fault) {
    case TextFault::OpenComment: key = "BUILD_OPEN_COMMENT"; break;
    case TextFault::OpenConditional: key = "BUILD_OPEN_CONDITIONAL"; break;
    case TextFault::OpenString: key = "BUILD_OPEN_STRING"; break;
    case TextFault::OpenChar: key = "BUILD_OPEN_CHAR"; break;
    case TextFault::DirectiveTail: key = "BUILD_DIRECTIVE_TAIL"; break;
    case TextFault::StrayDirective: key = "BUILD_STRAY_DIRECTIVE"; break;
  }
  return BuildText("BUILD_SOURCE_FAULT", language_,
                   {path, QString::number(fault.line), QString::number(fault.column),
                    BuildText(key, language_, {fault.directive})});
}

QString GppSources::copyOf(const QString& header, CommentRules rules) {
  const QString key = copyKey(header, rules);
  if (const auto known = copies_.constFind(key); known != copies_.constEnd()) return *known;
  const std::optional<SourceText> text = ReadSourceText(header);
  // A header that cannot be read is left to the preprocessor, which reports it.
  if (!text) return header;
  // Each copy has a folder of its own, so that it keeps its header's file name.
  const QString folder = QDir(scratch_folder_).filePath(QString::number(copies_.size()));
  // The folder number is taken before this copy is entered: the first header gets 0, and the first
  // new one it includes gets 1. Entries are not removed, so no number comes twice.
  const QString copy = QDir(folder).filePath(QFileInfo(header).fileName());
  // Known before its includes are prepared: headers that include each other end here.
  copies_.insert(key, copy);
  // The marker rewrite looks this key up as a cleaned absolute path, while filePath() merely
  // joins, so scratch_folder_ has to be absolute and clean already.
  includes_.originals.insert(copy, header);
  // The last line gets a line end too, so that the marker for the return does not land behind the
  // header's text.
  QByteArray bytes;
  ++depth_;
  for (const QByteArray& line : prepare(header, *text, rules)) bytes += line + '\n';
  --depth_;
  // A scratch file: whole or not at all, but not synced. A folder that could not be made
  // fails the write, which gives the reason.
  QDir().mkpath(folder);
  const storage::FileWriteResult written =
      storage::writeFileWhole(copy, bytes, storage::FileSync::None);
  // The first failure is kept and later ones are dropped. The path is returned even so, and the
  // caller learns of the failure only from failedWrite().
  if (!written.ok && failed_write_.isEmpty()) {
    failed_write_ = copy;
    failed_reason_ = written.error;
  }
  return copy;
}

}  // namespace tarn::build
