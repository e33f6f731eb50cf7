#pragma once
// RadioGroup: a framed group of radio buttons with one chosen item (ItemIndex), as the dialogs'
// option groups are.

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace tarn::search {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit RadioGroup(int items, QWidget* parent = nullptr);

  int ItemIndex() const;
  // An index outside the items chooses none.
  void SetItemIndex(int index);
  void setItemTexts(const QStringList& texts);
  QRadioButton* item(int i) const { return buttons_.value(i); }

 signals:
  void itemIndexChanged(int index);

 private:
  QButtonGroup* group_;
  QList<QRadioButton*> buttons_;
};

}  // namespace tarn::search
