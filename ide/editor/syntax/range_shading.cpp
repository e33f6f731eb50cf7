/*
 * Draws the marks around the caret and above routines, and keeps them in step with the text. Edits
 * set stale_ and schedule a refresh; caret moves refresh directly. A refresh finds the ranges
 * again if needed, works out the caret's marks and redraws them when they differ from shown_.
 * Ranges are held as UTF-16 offsets into text_, while the editor counts UTF-8 bytes, so positions
 * are converted in both directions.
 */
#include "range_shading.hpp"

#include "utf8_offsets.hpp"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

namespace tarn::syntax {
namespace {

using Sci = QsciScintillaBase;

constexpr int kHighestLineMarker = 24;  // the markers above it draw the fold margin
// Finding the ranges of a text this long (about 1,500 lines) takes some milliseconds: beyond
// it, they are found again only when typing pauses, the marks moving with the text meanwhile.
constexpr long kImmediateLength = 60000;
constexpr int kPauseMs = 150;

bool isGrowKey(const QKeyEvent* key) {
  return key->key() == Qt::Key_Up && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace

RangeShading::RangeShading(QsciScintilla* editor, const Tokenizer& tokenizer,
                           const LexerFormats& formats)
    : QObject(editor), editor_(editor), tokenizer_(tokenizer) {
  editor_->markerDefine(QsciScintilla::Background, kShadeMarker);
  editor_->markerDefine(QsciScintilla::Underline, kSeparatorMarker);
  // The bounds' paper is drawn under the text, their text colour over the token's own.
  editor_->SendScintilla(Sci::SCI_INDICSETSTYLE, kBoundPaperIndicator, Sci::INDIC_FULLBOX);
  editor_->SendScintilla(Sci::SCI_INDICSETALPHA, kBoundPaperIndicator, 255L);
  editor_->SendScintilla(Sci::SCI_INDICSETOUTLINEALPHA, kBoundPaperIndicator, 255L);
  editor_->SendScintilla(Sci::SCI_INDICSETUNDER, kBoundPaperIndicator, 1L);
  editor_->SendScintilla(Sci::SCI_INDICSETSTYLE, kBoundTextIndicator, Sci::INDIC_TEXTFORE);
  applyFormats(formats);
  pause_ = new QTimer(this);
  pause_->setSingleShot(true);
  pause_->setInterval(kPauseMs);
  connect(pause_, &QTimer::timeout, this, &RangeShading::refresh);

  // Scintilla does not allow the document to be changed while it sends this notification, so the
  // handler just records the change and leaves the drawing for later. The applying_ test keeps the
  // marks drawn here from causing another refresh.
  connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int, int type, const char*, int, int, int, int, int, int, int) {
            if (type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)) {
              textChanged();
            } else if ((type & Sci::SC_MOD_CHANGEMARKER) && !applying_) {
              // Another line colour (an error or the execution point) came or went: the
              // shading gives way to it.
              shown_.reset();
              refreshLater();
            }
          });
  // Scrolling alone also sends this signal, but with other flags, and needs no new marks.
  connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_SELECTION)) refresh();
  });
  editor_->installEventFilter(this);
  refreshLater();
}

RangeShading::~RangeShading() {
  // The QPointer is null when the editor itself is being destroyed; there is nothing left to clean
  // then.
  if (!editor_) return;
  editor_->removeEventFilter(this);
  // Stays set to the end, so that deleting the markers does not queue a refresh on an object that
  // is going away.
  applying_ = true;
  editor_->markerDeleteAll(kShadeMarker);
  editor_->markerDeleteAll(kSeparatorMarker);
  const long length = editor_->SendScintilla(Sci::SCI_GETLENGTH);
  for (const int indicator : {kBoundPaperIndicator, kBoundTextIndicator}) {
    editor_->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
    editor_->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0L, length);
  }
  editor_->resetSelectionForegroundColor();
  editor_->resetSelectionBackgroundColor();
}

// Recolours the markers and indicators by number, so marks already placed take the new colours
// without a refresh. The editor's paper is read at this moment; if it changes later, this has to
// be called again.
void RangeShading::applyFormats(const LexerFormats& formats) {
  if (!editor_) return;
  const LexerFormat& shade = formats[kFmtSubBackground];
  const QColor paper = shade.background.isValid() ? shade.background : editor_->paper();
  editor_->setMarkerBackgroundColor(paper, kShadeMarker);
  editor_->SendScintilla(Sci::SCI_INDICSETFORE, kBoundPaperIndicator, paper);
  editor_->SendScintilla(Sci::SCI_INDICSETFORE, kBoundTextIndicator, shade.color);
  const LexerFormat& separator = formats[kFmtLineSeparator];
  editor_->setMarkerBackgroundColor(
      separator.background.isValid() ? separator.background : separator.color, kSeparatorMarker);
  const LexerFormat& marked = formats[kFmtMarkedBlock];
  editor_->setSelectionForegroundColor(marked.color);
  if (marked.background.isValid())
    editor_->setSelectionBackgroundColor(marked.background);
  else
    editor_->resetSelectionBackgroundColor();
}

bool RangeShading::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
      isGrowKey(static_cast<QKeyEvent*>(event))) {
    // Claimed before any shortcut of the window can take the key.
    event->accept();
    // Qt sends ShortcutOverride first and, once that is accepted, the same key as KeyPress.
    // Growing on the second alone gives one step per press.
    if (event->type() == QEvent::KeyPress) growSelection();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void RangeShading::textChanged() {
  stale_ = true;
  // Marks move and stretch with the text, so equal offsets after an edit would not prove that the
  // right marks are on screen.
  shown_.reset();
  if (editor_->SendScintilla(Sci::SCI_GETLENGTH) > kImmediateLength)
    pause_->start();
  else
    refreshLater();
}

// Several changes before control returns to the event loop share one queued refresh; refresh()
// clears the flag as it starts.
void RangeShading::refreshLater() {
  if (refresh_pending_) return;
  refresh_pending_ = true;
  QMetaObject::invokeMethod(this, &RangeShading::refresh, Qt::QueuedConnection);
}

// Brings text_ and ranges_ up to date together, since the offsets in one are valid just for the
// other. The reference refers to the member, whose contents are replaced by the next search after
// an edit.
const std::vector<SyntaxRange>& RangeShading::ranges() {
  if (stale_) {
    const long length = editor_->SendScintilla(Sci::SCI_GETLENGTH);
    const auto* chars =
        static_cast<const char*>(editor_->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    text_ = chars ? QString::fromUtf8(chars, length) : QString();
    ranges_ = findRanges(tokenizer_, text_);
    stale_ = false;
    separators_stale_ = true;
  }
  return ranges_;
}

// Converts a byte position of the editor: behind a leading "é", which takes two bytes, position 2
// is offset 1.
int RangeShading::offsetOf(long position) const {
  const auto* chars =
      static_cast<const char*>(editor_->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
  return chars ? utf16Length(chars, position) : 0;
}

// The bits match those of SCI_MARKERGET, so marker 1 counts as 0x2. The separator is an underline,
// not a background, and therefore does not keep a line from being shaded.
unsigned RangeShading::otherLineColours() const {
  unsigned mask = 0;
  for (int marker = 0; marker <= kHighestLineMarker; ++marker) {
    if (marker != kShadeMarker &&
        editor_->SendScintilla(Sci::SCI_MARKERSYMBOLDEFINED, marker) == Sci::SC_MARK_BACKGROUND)
      mask |= 1u << marker;
  }
  return mask;
}

void RangeShading::refresh() {
  refresh_pending_ = false;
  // While typing goes on in a long text, the old marks stay. The single-shot timer is no longer
  // active when its timeout arrives, so that call gets through, as does any call after
  // growSelection() has already found the ranges.
  if (!editor_ || (stale_ && pause_->isActive())) return;
  const std::vector<SyntaxRange>& all = ranges();
  if (separators_stale_) showSeparators();
  const int caret = offsetOf(editor_->SendScintilla(Sci::SCI_GETCURRENTPOS));
  CaretMarks marks = caretMarks(all, text_, caret);
  if (shown_ && *shown_ == marks) return;
  showCaretMarks(marks);
  shown_ = std::move(marks);
}

void RangeShading::showSeparators() {
  separators_stale_ = false;
  applying_ = true;
  editor_->markerDeleteAll(kSeparatorMarker);
  for (const long position : bytePositions(text_, routineStarts(ranges_))) {
    const long line = editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    if (line > 0) editor_->markerAdd(int(line - 1), kSeparatorMarker);
  }
  applying_ = false;
}

void RangeShading::showCaretMarks(const CaretMarks& marks) {
  applying_ = true;
  editor_->markerDeleteAll(kShadeMarker);
  if (marks.shaded) {
    const std::vector<long> ends = bytePositions(text_, {marks.shaded->start, marks.shaded->end});
    const long first = editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, ends[0]);
    const long last = editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, ends[1]);
    // A line that shows an error or the execution point keeps that colour.
    const unsigned others = otherLineColours();
    for (long line = first; line <= last; ++line) {
      if (!(editor_->SendScintilla(Sci::SCI_MARKERGET, line) & others))
        editor_->markerAdd(int(line), kShadeMarker);
    }
  }
  const long length = editor_->SendScintilla(Sci::SCI_GETLENGTH);
  // Starts and ends alternate, so two bounds give four positions and the loop below takes them in
  // pairs. Without bounds the old indicators are still cleared.
  std::vector<int> offsets;
  for (const TextSpan& span : marks.bounds) {
    offsets.push_back(span.start);
    offsets.push_back(span.end);
  }
  const std::vector<long> positions = bytePositions(text_, offsets);
  for (const int indicator : {kBoundPaperIndicator, kBoundTextIndicator}) {
    // Clearing and filling act on the current indicator, so it has to be selected first.
    editor_->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
    editor_->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0L, length);
    for (size_t i = 0; i + 1 < positions.size(); i += 2)
      editor_->SendScintilla(Sci::SCI_INDICATORFILLRANGE, positions[i],
                             positions[i + 1] - positions[i]);
  }
  applying_ = false;
}

// Finds stale ranges at once, even during a typing pause, because the selection must be compared
// with the present text. If no larger range exists, the selection stays as it is.
void RangeShading::growSelection() {
  if (!editor_) return;
  const std::vector<SyntaxRange>& all = ranges();
  const int from = offsetOf(editor_->SendScintilla(Sci::SCI_GETSELECTIONSTART));
  const int to = offsetOf(editor_->SendScintilla(Sci::SCI_GETSELECTIONEND));
  const std::optional<TextSpan> grown = grownSelection(all, from, to);
  if (!grown) return;
  const std::vector<long> positions = bytePositions(text_, {grown->start, grown->end});
  editor_->SendScintilla(Sci::SCI_SETSEL, positions[0], positions[1]);
}

}  // namespace tarn::syntax
