/*
 * Lets the user pick one entry of a list and hands its index back through an int cell. The
 * constructor builds the widgets only; the items and the starting choice are read when the dialog
 * is shown, so the caller can fill Items at any time before that. Both buttons end in done, which
 * writes the cell.
 */
#include "ui/radio_group_menu_form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/text/cp932.h"
#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/radio_group.h"
#include "platform/qt/screen.h"

namespace orvex::ui {

TRadioGroupMenuForm::TRadioGroupMenuForm(QWidget* owner) : TRadioGroupMenuForm(owner, nullptr) {}

TRadioGroupMenuForm::TRadioGroupMenuForm(QWidget* owner, int* result)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Result(result ? result : &ownResult_),
      RadioGroup1(new RadioGroup(this)),
      Panel1(new QWidget(this)),
      BitBtn1(new QPushButton(QStringLiteral("OK"), Panel1)),
      BitBtn2(new QPushButton(ToQ(CP932("キャンセル")), Panel1)) {
  setWindowTitle(ToQ(CP932("機能選択")));
  QFont f = JapaneseFont(FontPitch::Proportional, PointsToPixels(kFontPoints, ScreenPixelsPerInch()));
  setFont(f);
  BitBtn1->setDefault(true);
  BitBtn1->setAutoDefault(true);
  BitBtn2->setAutoDefault(false);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(4, 4, 4, 4);
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(RadioGroup1);
  layout->addWidget(Panel1);
}

TRadioGroupMenuForm::~TRadioGroupMenuForm() = default;

void TRadioGroupMenuForm::FormActivate() {
  RadioGroup1->SetItems(Items);
  // Four items give 9 x 4 x 5 = 180 pixels. This has to be set before sizeHint is asked below,
  // which depends on it.
  RadioGroup1->setFixedHeight(kFontPoints * static_cast<int>(Items.size()) * 5);
  RadioGroup1->SetItemIndex(*Result);
  // Sized to the contents, at least as wide as the caller made it.
  layout()->activate();
  const QSize hint = sizeHint();
  // Qt sets WA_Resized on an explicit resize, so a width counts as the caller's only if one was
  // given: 100 against a hint of 140 becomes 140.
  const bool callerWidth = testAttribute(Qt::WA_Resized);
  resize(callerWidth ? std::max(width(), hint.width()) : hint.width(), hint.height());
  move(CenteredOnScreen(this));
}

void TRadioGroupMenuForm::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) FormActivate();
  QDialog::showEvent(e);
}

void TRadioGroupMenuForm::done(int r) {
  *Result = r == QDialog::Accepted ? RadioGroup1->ItemIndex() : -1;
  // The cell is written before this call, which hides the dialog and emits finished, so a slot
  // told of the end already finds the outcome.
  QDialog::done(r);
}

}  // namespace orvex::ui
