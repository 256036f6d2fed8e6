// A titled group of radio buttons with one selected item (or none), kept by
// its index: the platform's radio group.
#pragma once

#include <QGroupBox>
#include <string>
#include <vector>

class QButtonGroup;
class QGridLayout;

namespace orvex {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit RadioGroup(QWidget* parent = nullptr);

  // Replaces the items (CP932 captions); no item is selected afterwards.
  void SetItems(const std::vector<std::string>& captions);
  int Count() const;
  // The selected item, -1 when none.
  int ItemIndex() const;
  // Selects the item; an index outside the items selects none.
  void SetItemIndex(int index);
  // Items are laid out in this many columns (at least 1).
  void SetColumns(int columns);

 signals:
  void itemChosen(int index);

 private:
  void Relayout();
  QButtonGroup* buttons_;
  QGridLayout* layout_;
  int columns_ = 1;
};

}  // namespace orvex
