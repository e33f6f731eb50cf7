/*
 * Walks the .include lines of the assembler sources depth first and collects a message for each
 * target that exists but cannot be read as a regular file. Scan resolves a name, checks the target
 * and only then descends into it, so an included pipe or device is never opened for its lines. One
 * Scan serves all sources, sharing the visited files and the messages.
 */
#include "asm_includes.hpp"

#include "regular_file.hpp"
#include "source_lines.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace tarn::build {

namespace {

// Included files deeper than this are not followed (the assembler stops such chains itself).
constexpr int kMaxAsmIncludeDepth = 16;

// Anchored at the line start, so an .include behind other text, such as a comment sign, does not
// match.
const QRegularExpression& includeLine() {
  static const QRegularExpression re(QStringLiteral(R"re(^\s*\.include\s+"([^"]*)")re"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

regular_file_read check(const QString& path) {
  return check_regular_file(QFile::encodeName(path).toStdString());
}

class Scan {
 public:
  Scan(const QString& project_folder, bool german)
      : project_folder_(project_folder), german_(german) {}

  void file(const QString& path, int depth) {
    // The visited set ends include cycles and keeps a file shared by several sources from
    // repeating its messages. Sources start at depth 0, so depth 16 is still read and 17 is not.
    if (depth > kMaxAsmIncludeDepth || seen_.contains(path)) return;
    seen_.insert(path);
    const std::optional<QStringList> lines = ReadSourceLines(path);
    if (!lines) return;
    for (qsizetype i = 0; i < lines->size(); ++i) {
      const QRegularExpressionMatch m = includeLine().match(lines->at(i));
      if (!m.hasMatch()) continue;
      const QString name = m.captured(1);
      const QString target = resolve(name, path);
      if (target.isEmpty()) continue;
      const regular_file_read r = check(target);
      if (r.status == regular_file_read::OK) {
        file(target, depth + 1);
      } else if (r.status != regular_file_read::MISSING) {
        refused_ << QStringLiteral("%1(%2) .include \"%3\": %4")
                        .arg(QDir::toNativeSeparators(path), QString::number(i + 1), name,
                             QString::fromStdString(read_refusal_text(
                                 QDir::toNativeSeparators(target).toStdString(), r, german_)));
      }
    }
  }

  QStringList refused() const { return refused_; }

 private:
  // The name as the assembler finds it; empty when no candidate exists.
  QString resolve(const QString& name, const QString& includer) const {
    if (name.isEmpty()) return {};
    // Returned even if nothing is there; check() then gives MISSING and no message follows.
    if (QFileInfo(name).isAbsolute()) return name;
    // The order matters: a file in the project folder hides one of the same name beside the
    // includer.
    for (const QString& folder : {project_folder_, QFileInfo(includer).absolutePath()}) {
      const QString candidate = QDir(folder).filePath(name);
      // A link that leads nowhere is no candidate; one to a device is.
      if (QFileInfo::exists(candidate)) return candidate;
    }
    return {};
  }

  QString project_folder_;
  bool german_;
  QSet<QString> seen_;
  QStringList refused_;
};

}  // namespace

QStringList RefusedAsmIncludes(const QStringList& sources, const QString& project_folder,
                               bool german) {
  Scan scan(project_folder, german);
  for (const QString& path : sources)
    if (path.endsWith(QStringLiteral(".asm"), Qt::CaseInsensitive)) scan.file(path, 0);
  return scan.refused();
}

}  // namespace tarn::build
