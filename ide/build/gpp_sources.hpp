// What the preprocessor reads in place of the project's sources and the headers they include.
//
// Comments are blanked out first (see comment_blanker.hpp). And the preprocessor looks for an
// included file only beside the name its includer was written with, as seen from its working
// folder, which misses a file beside a header named from elsewhere ("sub/inner.h" including
// "deep.h"). So every #include line here names the absolute path of its file, found beside the
// file that includes it, else in the project folder. The sources' lines go into the compile
// input; each header is read through a prepared copy of its own in a scratch folder, whose
// includes are rewritten in the same way. The copies' names lead back to the headers. Each file
// is read on its own terms first (see prepared_text.hpp): what it leaves open ends with it, and
// the faults that the preprocessor or the build report are written out here.
//
// An include that names something that is no file (a folder, a pipe, a device: the preprocessor
// would wait on it for ever), or that lies deeper in a chain of includes than kMaxIncludeDepth,
// is not handed to the preprocessor: its line becomes a fault reported where the preprocessor
// reads it, so that an include in text it skips gives no message and opens nothing.
#pragma once

#include "comment_blanker.hpp"
#include "include_markers.hpp"
#include "prepared_text.hpp"
#include "source_lines.hpp"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tarn::build {

// Includes nest at most this deep: the preprocessor's own limit (48 files one inside the other)
// ends its run with a message that names no include.
inline constexpr int kMaxIncludeDepth = 40;

class GppSources {
 public:
  // project_folder: where an include not found beside its includer is looked for;
  // scratch_folder: an existing folder that receives the headers' prepared copies; language:
  // of the messages about the files' faults (1 German, else English).
  GppSources(QString project_folder, QString scratch_folder, int language = 2);

  // The lines of a source as the compile input holds them: text in the 8-bit code page, the
  // included files' names in UTF-8, as the file system names them. None when it cannot be read.
  std::optional<QList<QByteArray>> source(const QString& path);

  // The prepared copies and the includes that named no file, for the marker rewrite.
  const IncludeMap& includes() const { return includes_; }
  // A prepared copy that could not be written, and the system's reason; empty when all were.
  const QString& failedWrite() const { return failed_write_; }
  const QString& failedWriteReason() const { return failed_reason_; }
  // Faults that the build reports before the preprocessor runs, as message lines.
  const QStringList& faults() const { return faults_; }

 private:
  QList<QByteArray> prepare(const QString& path, const SourceText& source, CommentRules rules);
  // The prepared copy of a header for the given rules, made on first use.
  QString copyOf(const QString& header, CommentRules rules);
  QString find(const QString& name, const QString& includer) const;
  QString message(const QString& path, const TextFaultAt& fault) const;
  // The line stands for a fault that the preprocessor reports where it reads the line (not
  // where it skips it): a "#warning" whose message becomes the given one.
  QByteArray faultLine(const QString& path, int line, const QString& message);
  // Why a header that is a file cannot be read; empty when it can (or its copy is made).
  QString unreadable(const QString& header, CommentRules rules) const;
  // What the name would open that is not a readable file; empty when nothing is in the way.
  QString notAFile(const QString& name, const QString& includer) const;

  QString project_folder_;
  QString scratch_folder_;
  QHash<QString, QString> copies_;  // header and rules -> its prepared copy
  IncludeMap includes_;
  QString failed_write_;
  QString failed_reason_;
  int language_;
  QStringList faults_;
  int depth_ = 0;  // headers being prepared, one inside the other
};

}  // namespace tarn::build
