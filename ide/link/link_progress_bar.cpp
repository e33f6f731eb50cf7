/*
 * Draws each progress state whole: colour, value, text and visibility all come from the one given,
 * so nothing of the previous state lingers.
 */
#include "link_progress_bar.hpp"

#include <QPalette>

using tarn::link::ProgressColour;

LinkProgressBar::LinkProgressBar(QWidget* parent) : QProgressBar(parent) {
  setObjectName(QStringLiteral("cxProgressBar1"));
  setRange(0, 100);
  setTextVisible(true);
  setVisible(false);
  apply({});
}

QColor LinkProgressBar::colourOf(ProgressColour colour) {
  switch (colour) {
    case ProgressColour::Yellow: return QColor(0xFF, 0xFF, 0x00);
    case ProgressColour::Red: return QColor(0xFF, 0x00, 0x00);
    case ProgressColour::Green: break;
  }
  // Reached for Green, and for a value outside the enum.
  return QColor(0x28, 0xD3, 0x00);
}

// A percent sign in a given text gets a zero-width space after it, so "40%p" stays text instead of
// becoming the bar's own percent.
void LinkProgressBar::apply(const tarn::link::ProgressState& state) {
  colour_ = state.colour;
  QPalette p = palette();
  p.setColor(QPalette::Highlight, colourOf(state.colour));
  p.setColor(QPalette::HighlightedText, Qt::black);
  setPalette(p);
  setValue(qBound(0, state.position, 100));
  // The bar reads %p, %v and %m in its format; a given text is shown as it is.
  setFormat(state.text.empty() ? QStringLiteral("%p%")
                               : QString::fromStdString(state.text)
                                     .replace(QLatin1Char('%'), QStringLiteral("%\u200b")));
  setVisible(state.visible);
}
