#include "tarn_lexer.hpp"

#include "utf8_offsets.hpp"

#include <Qsci/qsciscintilla.h>

#include <QGuiApplication>
#include <QPalette>

namespace tarn::syntax {
namespace {

// Line state bit: the line starts inside a token that began on an earlier line (a block
// comment, a continued preprocessor line). Styling never restarts on such a line.
constexpr uint32_t kInsideToken = 0x80000000u;

}  // namespace

TarnLexer::TarnLexer(const LexerDefinition& definition, QObject* parent)
    : QsciLexerCustom(parent),
      definition_(definition),
      tokenizer_(definition),
      formats_(defaultFormats(definition.language)),
      language_name_(definition.name.toUtf8()) {
  for (int i = 0; i < kFormatCount; ++i) applyFormat(i);
}

TarnLexer::~TarnLexer() {
  delete shading_;
}

const char* TarnLexer::language() const {
  return language_name_.constData();
}

QString TarnLexer::description(int style) const {
  return formatName(style);
}

QColor TarnLexer::defaultColor(int style) const {
  return style >= 0 && style < kFormatCount ? formats_[style].color
                                            : QsciLexer::defaultColor(style);
}

QColor TarnLexer::defaultPaper(int style) const {
  if (style >= 0 && style < kFormatCount && formats_[style].background.isValid()) {
    return formats_[style].background;
  }
  return QGuiApplication::palette().color(QPalette::Base);
}

QFont TarnLexer::defaultFont(int style) const {
  return style >= 0 && style < kFormatCount ? formats_[style].font : formats_[0].font;
}

bool TarnLexer::defaultEolFill(int style) const {
  return style == kFmtLineSeparator;
}

void TarnLexer::setFormat(int index, const LexerFormat& format) {
  if (index < 0 || index >= kFormatCount) return;
  formats_[index] = format;
  applyFormat(index);
  if (shading_) shading_->applyFormats(formats_);
}

void TarnLexer::setFormats(const LexerFormats& formats) {
  formats_ = formats;
  for (int i = 0; i < kFormatCount; ++i) applyFormat(i);
  if (shading_) shading_->applyFormats(formats_);
}

void TarnLexer::setEditor(QsciScintilla* editor) {
  // The shading lives exactly as long as the lexer is attached to the editor.
  delete shading_;
  QsciLexerCustom::setEditor(editor);
  if (editor) shading_ = new RangeShading(editor, tokenizer_, formats_);
}

void TarnLexer::applyFormat(int index) {
  setColor(defaultColor(index), index);
  setPaper(defaultPaper(index), index);
  setFont(defaultFont(index), index);
  setEolFill(defaultEolFill(index), index);
}

void TarnLexer::styleText(int start, int end) {
  QsciScintilla* ed = editor();
  if (!ed || end <= start) return;
  const long doc_length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);

  // Restart at the start of a line that begins outside every token; the lines before the
  // asked range are styled already and their states hold.
  long line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
  auto lineState = [&](long l) {
    return static_cast<uint32_t>(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, l));
  };
  while (line > 0 && (lineState(line) & kInsideToken)) --line;
  const long restart = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  RangeTracker tracker(definition_.language, line > 0 ? lineState(line) & ~kInsideToken : 0);

  const auto* chars = static_cast<const char*>(
      ed->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
  if (!chars) return;
  const QString text = QString::fromUtf8(chars + restart, doc_length - restart);
  const int size = static_cast<int>(text.size());
  auto nextLineStart = [&](int pos) {
    if (pos <= 0) return 0;
    if (text[pos - 1] == u'\n') return pos;
    const qsizetype nl = text.indexOf(u'\n', pos);
    return nl < 0 ? size : static_cast<int>(nl) + 1;
  };
  int stop = nextLineStart(utf16Length(chars + restart, end - restart));

  startStyling(static_cast<int>(restart));
  int cur = 0;  // UTF-16 position reached
  int line_level = tracker.foldDepth();
  auto endLine = [&](uint32_t next_state, int next_level) {
    int level = QsciScintillaBase::SC_FOLDLEVELBASE + line_level;
    if (next_level > line_level) level |= QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
    ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, line, level);
    ++line;
    ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, static_cast<long>(next_state));
    line_level = next_level;
  };
  // Default style up to pos, closing each line on the way.
  auto gapTo = [&](int pos) {
    if (pos <= cur) return;
    const QStringView gap = QStringView(text).mid(cur, pos - cur);
    setStyling(utf8Bytes(gap), kFmtDefault);
    for (qsizetype i = 0; i < gap.size(); ++i) {
      if (gap[i] == u'\n') endLine(tracker.state(), tracker.foldDepth());
    }
    cur = pos;
  };

  tokenizer_.scan(text, 0, -1, [&](const Token& t) {
    if (t.start >= stop) return false;
    gapTo(t.start);
    const QStringView tt = QStringView(text).mid(t.start, t.length);
    const int level_before = tracker.foldDepth();
    const RangeTracker::Step step = tracker.feed(t, tt);
    setStyling(utf8Bytes(tt), t.format);
    for (qsizetype i = 0; i < tt.size(); ++i) {
      if (tt[i] != u'\n') continue;
      // A token that ends with its line break is still open (a comment running to the end of
      // the text, a define continued by a backslash): text typed on the next line joins it,
      // so that line is inside the token too.
      if (t.start + i + 1 < t.end()) {
        endLine(kInsideToken, level_before + (step.comment_fold ? 1 : 0));
      } else {
        endLine(kInsideToken, tracker.foldDepth());
      }
    }
    cur = t.end();
    if (cur > stop) stop = nextLineStart(cur);
    return true;
  });
  gapTo(stop);
  if (stop >= size) {
    // The last line: its level, without a fold that opens below it.
    ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, line,
                      QsciScintillaBase::SC_FOLDLEVELBASE + line_level);
  }
}

TarnCLexer::TarnCLexer(QObject* parent) : TarnLexer(tarnCDefinition(), parent) {}

TarnBasicLexer::TarnBasicLexer(QObject* parent) : TarnLexer(tarnBasicDefinition(), parent) {}

}  // namespace tarn::syntax
