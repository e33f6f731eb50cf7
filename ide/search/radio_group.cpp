/*
 * Gives each button its index as id in a QButtonGroup, so that the checked id is the item index,
 * and -1 means no choice.
 */
#include "radio_group.hpp"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarn::search {

RadioGroup::RadioGroup(int items, QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items; ++i) {
    auto* b = new QRadioButton(this);
    group_->addButton(b, i);
    layout->addWidget(b);
    buttons_.append(b);
  }
  if (!buttons_.isEmpty()) buttons_.first()->setChecked(true);
  // Both the button going off and the one going on report; only the latter is passed on.
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) emit itemIndexChanged(id);
  });
}

int RadioGroup::ItemIndex() const {
  return group_->checkedId();
}

void RadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < buttons_.size()) {
    buttons_[index]->setChecked(true);
    return;
  }
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // meanwhile.
  group_->setExclusive(false);
  for (QRadioButton* b : buttons_) b->setChecked(false);
  group_->setExclusive(true);
}

void RadioGroup::setItemTexts(const QStringList& texts) {
  for (int i = 0; i < buttons_.size() && i < texts.size(); ++i) buttons_[i]->setText(texts[i]);
}

}  // namespace tarn::search
