#pragma once
// The new-project dialog: asks for the project name. OK closes it only for a name that can name
// the project's files (IsPlainProjectName); an empty name gives IDS_0 of its own table.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TNewProjForm : public QDialog {
  Q_OBJECT

 public:
  explicit TNewProjForm(QWidget* parent = nullptr);

  QString GetLangText(const char* key) const;
  QString projectName() const;
  void setProjectName(const QString& name);
  void BitBtn1Click();

  QLineEdit* LMDEdit1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;

 private:
  void retranslate();
  QLabel* label_ = nullptr;
};
