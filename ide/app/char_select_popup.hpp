#pragma once
// The character chooser of "Insert Char": the printable characters of the code page in a grid;
// a click (or Enter) on one closes the popup with that character chosen.

#include <QDialog>

class QTableWidget;

class CharSelectPopup : public QDialog {
  Q_OBJECT
 public:
  explicit CharSelectPopup(QWidget* parent = nullptr);
  // The chosen character (after the popup was accepted).
  QChar selected() const { return selected_; }
  // Chooses a character as a click on its cell would; false when the grid does not hold it.
  bool choose(QChar c);

  QTableWidget* grid;

 private:
  QChar selected_;
};
