// The analysis window's texts hold only while they are true: the transfer
// notice goes when the transfer ended, a game switch takes the other game's
// result line and row away; the clipboard items have their hints; the hint
// panel elides only where it lacks the room, with the whole hint as its tip.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QToolButton>

#include "orvex_form_fixture.h"

namespace orvex {
namespace {

using testing::OrvexFormFixture;

TEST(OrvexFormStaleTexts, TransferNoticeAndTheOtherGamesLinesGoWhenNoLongerTrue) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  EXPECT_NE(f.Text(WindowText::StatusBar1), "仮予測因子を画面に転送中．．．");
  w.SetText(WindowText::Result, CP932("1等=0件 2等=0件 3等=0件 4等=9件"));
  w.SetText(WindowText::StatusBar2, CP932("R0001 ミニロト"));
  w.sbOpn6->click();
  QApplication::processEvents();
  EXPECT_EQ(f.Text(WindowText::Result), "");
  EXPECT_EQ(f.Text(WindowText::StatusBar2), "");
  EXPECT_TRUE(w.stResult->text().isEmpty());
  EXPECT_NE(f.Text(WindowText::StatusBar1), "仮予測因子を画面に転送中．．．");
}

TEST(OrvexFormStaleTexts, ClipboardItemsHaveTheirHints) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  const struct {
    QAction* item;
    const char* hint;
  } cases[] = {{w.CSV1, "CSV形式(カンマ区切り)"},
               {w.TSV1, "TSV形式(TAB区切り) ※Excelなどに直接貼り付けることが可能。"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.item->toolTip().toStdString(), c.hint);
    c.item->hover();
    EXPECT_EQ(f.Text(WindowText::StatusBar1), c.hint);
  }
}

TEST(OrvexFormStaleTexts, HintPanelElidesOnlyWhenNarrowerThanItsText) {
  OrvexFormFixture f;
  f.Setting("O_Width", "2000");
  ui::TOrvexForm& w = f.Show();
  const std::string hint =
      CP932("現在表示中の表データをクリップボードにコピーします。"
            "「貼り付け」機能を持つ他のアプリケーション（Excel等）に転送できます。");
  w.SetText(WindowText::StatusBar1, hint);
  w.StatusBar1->repaint();
  EXPECT_TRUE(w.StatusBar1->toolTip().isEmpty());  // room enough: whole, no tip
  w.resize(640, w.height());
  QApplication::processEvents();
  w.StatusBar1->repaint();
  EXPECT_EQ(w.StatusBar1->toolTip().toStdString(), cp932::ToUtf8(hint));
}

}  // namespace
}  // namespace orvex
