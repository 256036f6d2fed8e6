// TRadioGroupMenuForm: the choice dialog, a list of radio choices that gives
// back the chosen index. Created by its caller for one use:
//
//   int choice = current;                       // -1: nothing chosen at first
//   TRadioGroupMenuForm menu(this, &choice);
//   menu.Items = {...};                          // CP932 texts
//   menu.setWindowTitle(...); menu.resize(100, menu.height());   // optional
//   menu.exec();
//   // choice: the chosen index after OK, -1 after Cancel or closing
//
// Caption "機能選択", no title-bar buttons, sized to its contents (at least the
// width the caller gives it), centred on the screen.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QPushButton;

namespace orvex {
class RadioGroup;
}

namespace orvex::ui {

class TRadioGroupMenuForm : public QDialog {
  Q_OBJECT

 public:
  // With an internal result cell holding 0 (the first item chosen at first).
  explicit TRadioGroupMenuForm(QWidget* owner);
  // With the caller's result cell: its value is the item chosen at first
  // (-1 or any index outside the items: none); it receives the outcome.
  TRadioGroupMenuForm(QWidget* owner, int* result);
  ~TRadioGroupMenuForm() override;

  std::vector<std::string> Items;  // the choices (CP932), added at activation
  int* Result;                     // the result cell (never null)

  // The font size of the group in points; the group is this x items x 5
  // pixels high.
  static constexpr int kFontPoints = 9;

  RadioGroup* RadioGroup1;
  QWidget* Panel1;
  QPushButton* BitBtn1;  // "OK"
  QPushButton* BitBtn2;  // Cancel

  // Activation: the items into the group, its height, the cell's item chosen,
  // the size to the contents and the place on the screen.
  void FormActivate();

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  int ownResult_ = 0;
};

}  // namespace orvex::ui
