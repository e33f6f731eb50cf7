// The main window's transfer progress bar: position in percent, the percent or a given text,
// green while writing, yellow during a repeat, red when the repeats are used up.
#pragma once

#include <QColor>
#include <QProgressBar>

#include "link_ui.hpp"

class LinkProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit LinkProgressBar(QWidget* parent = nullptr);

  void apply(const tarn::link::ProgressState& state);
  tarn::link::ProgressColour colour() const { return colour_; }
  static QColor colourOf(tarn::link::ProgressColour colour);

 private:
  tarn::link::ProgressColour colour_ = tarn::link::ProgressColour::Green;
};
