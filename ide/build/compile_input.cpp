#include "compile_input.hpp"

#include "chips.hpp"
#include "interpreter_image.hpp"
#include "source_lines.hpp"

#include <QDir>

namespace tarn::build {

namespace {

bool isSourceExtension(const QString& extension) {
  return extension == u".tc" || extension == u".tbas";
}

bool canName(const QString& path) {
  return !path.contains(u'"') && !path.contains(u'\r') && !path.contains(u'\n');
}

class Writer {
 public:
  explicit Writer(GppSources* gpp_sources) : gpp_sources_(gpp_sources) {}

  void line(const QByteArray& bytes) {
    out_ += bytes + "\r\n";
    ++lines_;
  }
  void line(const QString& text) { line(ToCodePage(text)); }
  void line(const char* text) { line(QByteArray(text)); }

  // Language lines, the marker and the file's lines. The marker carries the path's own bytes,
  // so that messages name the real file; the text goes in the 8-bit code page.
  bool file(const QString& path) {
    const std::optional<QList<QByteArray>> lines = readLines(path);
    if (!lines) return false;
    // The compiler nests one parse in another at every Language line, so a line for each of
    // thousands of sources would nest too deep: it is written where the language changes.
    const QString extension = LowerExtension(path);
    for (const QString& l : LanguageLines(extension))
      if (extension != language_ || !l.startsWith(u"#pragma Language")) line(l);
    language_ = extension;
    line("#xline 0 \"" + path.toUtf8() + "\"");
    marks_.append({lines_, path});
    for (const QByteArray& l : *lines) line(l);
    return true;
  }

  QByteArray take() { return std::move(out_); }
  QList<SourceMarker> takeMarks() { return std::move(marks_); }

 private:
  std::optional<QList<QByteArray>> readLines(const QString& path) {
    if (gpp_sources_) return gpp_sources_->source(path);
    const std::optional<SourceText> text = ReadSourceText(path);
    if (!text) return std::nullopt;
    QList<QByteArray> bytes;
    for (const QString& l : text->lines) bytes.append(text->encode(l));
    return bytes;
  }

  GppSources* gpp_sources_;
  QString language_;  // the extension of the last file written
  QByteArray out_;
  int lines_ = 0;
  QList<SourceMarker> marks_;
};

}  // namespace

QStringList LanguageLines(const QString& extension) {
  const QString meta = R"(#mode meta "\w#\w" "\n" " " " " "\n" "" "")";
  if (extension == u".tc")
    return {"#mode standard cpp", meta, R"(#pragma Language "TarnC" "null")", "#define TARNC 1"};
  // TarnBasic's "'" comments are blanked before the preprocessor reads a source (see
  // comment_blanker.hpp), so an apostrophe left is text: in a string, also in a #define's.
  if (extension == u".tbas")
    return {"#mode standard cpp", R"(#mode nostring "'")", meta,
            R"(#pragma Language "TarnBasic" "null")", "#define BASIC 1"};
  return {};
}

QString LibraryPath(const QString& entry, const QString& program_folder) {
  if (entry.contains(u'/')) return entry;
  return QDir(program_folder).filePath("Libraries/" + entry);
}

CompileInput BuildCompileInput(const CompileInputSpec& spec, const InterpreterSize& interpreter,
                               const QDateTime& now) {
  CompileInput result;
  QStringList libraries;
  for (const QString& entry : spec.libraries)
    libraries.append(LibraryPath(entry, spec.program_folder));
  for (const QStringList* paths : {&std::as_const(libraries), &spec.sources}) {
    for (const QString& path : *paths) {
      if (!canName(path)) {
        result.refused = path;
        return result;
      }
    }
  }

  Writer w(spec.gpp_sources);
  const QString word = ChipModelWord(spec.chip);
  w.line(QString("#pragma Chip \"%1\"").arg(word));
  w.line(QString("#define %1 1").arg(word));
  w.line(QString("#pragma IPLen \"%1\"").arg(interpreter.ip_len));
  const chip_info& facts = chip_info_of(spec.chip);
  if (facts.is_32bit() && interpreter.id)
    w.line(QString("#pragma IPCS \"%1\"").arg(*interpreter.id, 0, 16));
  if (facts.virna_family) w.line("#define VIRNA_ARCH 1");
  if (facts.can_bus) w.line("#define CANBUS_SUPP 1");
  if (spec.options & kOptDebug) w.line("#define DEBUG 1");
  if (spec.options & kOptMapFile) w.line("#define MAPFILE 1");
  w.line(QString("#pragma Options \"%1\"").arg(spec.options));
  const QDate date = now.date();
  const QTime time = now.time();
  w.line(QString::asprintf("#define __DATE__ \"%02d.%02d.%4d\"", date.day(), date.month(),
                           date.year()));
  w.line(QString::asprintf("#define __TIME__ \"%02d:%02d:%02d\"", time.hour(), time.minute(),
                           time.second()));
  if (spec.language == 1) w.line(R"(#pragma CompLang "LANG_GER")");
  if (spec.language == 2) w.line(R"(#pragma CompLang "LANG_ENG")");

  for (const QString& path : libraries)
    if (isSourceExtension(LowerExtension(path))) w.file(path);
  for (const QString& path : spec.sources) {
    const QString extension = LowerExtension(path);
    if (!isSourceExtension(extension) || !w.file(path)) continue;
    w.line(extension == u".tc" ? "#undef TARNC" : "#undef BASIC");
  }
  result.bytes = w.take();
  result.marks = w.takeMarks();
  return result;
}

}  // namespace tarn::build
