#pragma once
// The editor options' page of the highlighting formats: for each language and each of its
// formats the font colour, the background (or none), bold and italic, with a sample line. The
// page edits a copy; the dialog's owner takes it back after OK.

#include "lexer_format.hpp"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class LexerFormatPage : public QWidget {
  Q_OBJECT
 public:
  explicit LexerFormatPage(QWidget* parent = nullptr);

  void setFormats(tarn::syntax::Language language, const tarn::syntax::LexerFormats& formats);
  const tarn::syntax::LexerFormats& formats(tarn::syntax::Language language) const;

  // Shows a language's format (as choosing it in the two lists does).
  void select(tarn::syntax::Language language, int format);
  // The shown format's colours, as the colour buttons set them after their dialog; an invalid
  // background means none.
  void setColor(const QColor& color);
  void setBackground(const QColor& color);

  QComboBox* language_list;
  QListWidget* format_list;
  QPushButton* color_button;
  QPushButton* background_button;
  QCheckBox* no_background;
  QCheckBox* bold;
  QCheckBox* italic;
  QLabel* sample;

  void retranslate();

 private:
  tarn::syntax::LexerFormat& current();
  void showCurrent();
  void chooseColor(bool background);

  std::array<tarn::syntax::LexerFormats, 2> formats_{};
  bool showing_ = false;
};
