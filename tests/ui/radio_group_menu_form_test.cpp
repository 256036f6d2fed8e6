/*
 * Runs the radio group dialog modally, lets a scripted user end it in several ways, and checks the
 * number it leaves in the result cell. The caller's cell picks the item chosen at first and
 * receives the outcome. Items must be set before the dialog appears, since the buttons are built
 * from them. A last test checks how caption, width and height follow from the items.
 */
#include "ui/radio_group_menu_form.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "core/text/cp932.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/radio_group.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

std::vector<std::string> FormulaItems() {
  return {CP932("[収支累計] Ｎｏ．1"), CP932("[収支累計] Ｎｏ．2"), CP932("[収支累計] Ｎｏ．3")};
}

enum class Ending { Ok, Cancel, Close, Escape };

TEST(RadioGroupMenuForm, ResultCellAfterOkCancelAndClose) {
  struct Case {
    const char* name;
    int cell;        // the caller's cell on entry
    int click;       // item the user clicks, -1 none
    Ending ending;
    int shownFirst;  // the item chosen when the dialog appears
    int expected;
  };
  const Case cases[] = {
      {"-1 chooses nothing, OK gives -1", -1, -1, Ending::Ok, -1, -1},
      {"the cell's item, OK", 1, -1, Ending::Ok, 1, 1},
      {"another item clicked, OK", 0, 2, Ending::Ok, 0, 2},
      {"Cancel with an item chosen", 1, 2, Ending::Cancel, 1, -1},
      {"closing the window with an item chosen", 1, -1, Ending::Close, 1, -1},
      {"Escape with an item chosen", 2, -1, Ending::Escape, 2, -1},
      {"a cell beyond the items chooses nothing", 7, -1, Ending::Ok, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int cell = c.cell;
    TRadioGroupMenuForm menu(nullptr, &cell);
    menu.Items = FormulaItems();
    // No case expects -99, so the check after exec() also fails if the callback never ran.
    int shownFirst = -99;
    // Registered before exec(), which blocks until the dialog ends; the callback is what ends it.
    testing::WhenShown<TRadioGroupMenuForm>([&](TRadioGroupMenuForm* m) {
      shownFirst = m->RadioGroup1->ItemIndex();
      if (c.click >= 0) m->RadioGroup1->SetItemIndex(c.click);
      switch (c.ending) {
        case Ending::Ok: m->BitBtn1->click(); break;
        case Ending::Cancel: m->BitBtn2->click(); break;
        case Ending::Close: m->close(); break;
        case Ending::Escape: QTest::keyClick(m, Qt::Key_Escape); break;
      }
    });
    menu.exec();
    EXPECT_EQ(shownFirst, c.shownFirst);
    // Cell 7 lies past items 0 to 2, so OK writes -1 and does not leave the 7 standing.
    EXPECT_EQ(cell, c.expected);
  }
}

TEST(RadioGroupMenuForm, InternalCellStartsWithTheFirstItem) {
  TRadioGroupMenuForm menu(nullptr);
  menu.Items = FormulaItems();
  testing::WhenShown<TRadioGroupMenuForm>([](TRadioGroupMenuForm* m) { m->BitBtn1->click(); });
  menu.exec();
  // Without a caller's cell, Result points to a cell that starts at 0, so OK without a click gives
  // 0.
  EXPECT_EQ(*menu.Result, 0);
}

TEST(RadioGroupMenuForm, LayoutCaptionAndHeightRule) {
  for (int items : {1, 3, 5}) {
    TRadioGroupMenuForm menu(nullptr);
    std::vector<std::string> texts(FormulaItems());
    // Cuts the three texts to one or pads them to five with "x".
    texts.resize(items, "x");
    menu.Items = texts;
    menu.setWindowTitle(ToQ(CP932("最適予想式選択")));
    menu.resize(100, menu.height());
    menu.show();
    EXPECT_EQ(menu.RadioGroup1->Count(), items);
    // The height grows with the item count: three items give 15 times kFontPoints.
    EXPECT_EQ(menu.RadioGroup1->height(), TRadioGroupMenuForm::kFontPoints * items * 5);
    EXPECT_GE(menu.width(), 100);
    EXPECT_GE(menu.width(), menu.RadioGroup1->sizeHint().width());  // the texts fit
    EXPECT_FALSE(menu.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(menu.windowTitle(), QString::fromUtf8("最適予想式選択"));
    EXPECT_TRUE(menu.BitBtn1->isDefault());
    menu.reject();
  }
  TRadioGroupMenuForm plain(nullptr);
  EXPECT_EQ(plain.windowTitle(), QString::fromUtf8("機能選択"));
}

}  // namespace
}  // namespace orvex::ui
