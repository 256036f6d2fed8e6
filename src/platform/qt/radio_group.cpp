/*
 * Keeps a box of radio buttons whose ids in the button group are the item indexes. Selection,
 * lookup and the click signal all rest on those ids. Changes of the items or of the column count
 * end in Relayout, which walks the ids from 0.
 */
#include "platform/qt/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include "platform/qt/qt_text.h"

namespace orvex {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
  buttons_->setExclusive(true);
  // idClicked follows a click, not setChecked, so SetItemIndex emits no itemChosen.
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { emit itemChosen(id); });
}

void RadioGroup::SetItems(const std::vector<std::string>& captions) {
  // buttons() returns a copy of the list, so the group may shrink inside the loop.
  for (QAbstractButton* b : buttons_->buttons()) {
    buttons_->removeButton(b);
    delete b;
  }
  for (std::size_t i = 0; i < captions.size(); ++i) {
    auto* b = new QRadioButton(ToQ(captions[i]), this);
    buttons_->addButton(b, static_cast<int>(i));
  }
  Relayout();
}

int RadioGroup::Count() const { return static_cast<int>(buttons_->buttons().size()); }

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* b = buttons_->button(index)) {
    b->setChecked(true);
    return;
  }
  // None: an exclusive group cannot uncheck its last button directly.
  if (QAbstractButton* b = buttons_->checkedButton()) {
    buttons_->setExclusive(false);
    b->setChecked(false);
    buttons_->setExclusive(true);
  }
}

void RadioGroup::SetColumns(int columns) {
  columns_ = columns < 1 ? 1 : columns;
  Relayout();
}

void RadioGroup::Relayout() {
  const int n = Count();
  // Rounded up: 5 items in 2 columns give 3 per column, so item 3 opens column 1 at row 0.
  const int perColumn = (n + columns_ - 1) / columns_;
  for (int i = 0; i < n; ++i) {
    QAbstractButton* b = buttons_->button(i);
    layout_->removeWidget(b);
    layout_->addWidget(b, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
  }
}

}  // namespace orvex
