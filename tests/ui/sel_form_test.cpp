/*
 * Drives the prize filter dialog: FormActivate fills the threshold list from the main window's
 * draws, then the run button filters those draws and calls the rebuild callback. During the
 * callback the filtered draws stand in the context's DrawHistory, and afterwards the earlier
 * history is back, even when the callback throws. FormActivate has to come before an item is
 * chosen or run. The last test does the same with the shipped draw file and the real factor
 * screen.
 */
#include "ui/sel_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "core/text/cp932.h"
#include "draw_samples.h"
#include "engine/context/analysis_host.h"
#include "engine/draw_fixture.h"
#include "engine/factors/factor_screen.h"
#include "platform/qt/qt_text.h"

namespace orvex::ui {
namespace {

// Supplies the draw tables and silences the rest. Game() stays 0 even in the Loto6 tests, so the
// form has to take its game from ctx.inputs.game.
class FakeMainWindow : public MainWindowLink {
 public:
  std::array<DrawTable, 2> tables;
  const DrawTable& Tables(int game) const override { return tables[game]; }
  int Game() const override { return 0; }
  void ShowDrawTable(int) override {}
  bool SoundsLoaded() const override { return false; }
  void PlaySound(SoundSlot, bool) override {}
};

// Draws of a game with the given first prizes (yen), one per draw.
DrawTable DrawsWithTopPrizes(int game, std::vector<int> prizes) {
  DrawTable t = testing::MakeDraws(game, 1, 2013, 3, 5, static_cast<int>(prizes.size()));
  // Overwrites the first prize only; the draws are numbered from 1, so prizes[i] belongs to draw i
  // + 1.
  for (std::size_t i = 0; i < prizes.size(); ++i) t[i].prizes[0] = prizes[i];
  return t;
}

std::vector<std::string> Items(const QComboBox& box) {
  std::vector<std::string> out;
  // Goes back through CP932 to UTF-8 so that the texts compare with the plain literals of the
  // cases.
  for (int i = 0; i < box.count(); ++i) out.push_back(cp932::ToUtf8(FromQ(box.itemText(i))));
  return out;
}

TEST(SelForm, OfferedThresholdsFollowTheTopPrize) {
  struct Case {
    const char* what;
    int game;
    std::vector<int> prizes;
    std::vector<std::string> items;
  };
  // MiniLoto steps by one million and Loto6 by five, up to and including the top prize: 3,000,000
  // gives three steps, 12,000,000 gives 5 and 10 million.
  const Case cases[] = {
      {"MiniLoto top of exactly 3,000,000", 0, {1200000, 3000000, 0},
       {"全部", "   1百万円以上", "   2百万円以上", "   3百万円以上"}},
      {"MiniLoto top below one million", 0, {999999}, {"全部"}},
      {"Loto6 top of 12 million", 1, {12000000, 5000000}, {"全部", "   5百万円以上", "  10百万円以上"}},
      {"Loto6 top below five million", 1, {4999999}, {"全部"}},
      {"no draws", 1, {}, {"全部"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMainWindow main;
    main.tables[c.game] = DrawsWithTopPrizes(c.game, c.prizes);
    AnalysisContext ctx;
    ctx.inputs.game = c.game;
    TSelForm form(nullptr, {&ctx, &main, nullptr, QPoint(40, 30)});
    form.FormActivate();
    EXPECT_EQ(Items(*form.cbPrz), c.items);
    // The first item, for all draws, has no amount of its own, hence one fewer.
    EXPECT_EQ(form.OfferedAmounts.size(), c.items.size() - 1);
    EXPECT_EQ(form.cbPrz->currentIndex(), 0);
    EXPECT_EQ(form.pos(), QPoint(40, 30));  // opens over the filter button
  }
}

TEST(SelForm, RunRebuildsFromTheFilteredDrawsAndKeepsTheHistory) {
  FakeMainWindow main;
  main.tables[1] = DrawsWithTopPrizes(1, {12000000, 4000000, 5000000, 0, 10500000});
  AnalysisContext ctx;
  ctx.inputs.game = 1;
  ctx.state.DrawHistory[1] = DrawsWithTopPrizes(1, {7, 8});  // the analysis window's own copy
  // A copy by value, so that it still holds the old draws if the form changes the history.
  const DrawTable history = ctx.state.DrawHistory[1];
  std::vector<std::vector<int>> rebuilt;  // draw numbers the factor screen was built from
  // Reads the history while the form is running it, the only moment the filtered draws can be seen
  // there.
  auto rebuild = [&](int game) {
    EXPECT_EQ(game, 1);
    std::vector<int> numbers;
    for (const lottbl& d : ctx.state.DrawHistory[game]) numbers.push_back(d.drawNo);
    rebuilt.push_back(numbers);
  };
  for (int round = 0; round < 2; ++round) {  // the same item again rebuilds again
    TSelForm form(nullptr, {&ctx, &main, rebuild, QPoint()});
    form.FormActivate();
    form.cbPrz->setCurrentIndex(2);  // "  10百万円以上"
    form.btnSelExe->click();
    EXPECT_EQ(form.LastChoice, 2);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.state.DrawHistory[1], history);
  }
  // Item 2 means at least 10 million: of the five prizes only 12,000,000 (draw 1) and 10,500,000
  // (draw 5) pass, once per round.
  EXPECT_EQ(rebuilt, (std::vector<std::vector<int>>{{1, 5}, {1, 5}}));
  // "全部" rebuilds from every draw of the main window's table.
  TSelForm all(nullptr, {&ctx, &main, rebuild, QPoint()});
  all.FormActivate();
  all.btnSelExe->click();
  EXPECT_EQ(rebuilt.back(), (std::vector<int>{1, 2, 3, 4, 5}));
  // A failing rebuild still leaves the history as it was.
  TSelForm failing(nullptr, {&ctx, &main, [](int) { throw std::runtime_error("no"); }, QPoint()});
  failing.FormActivate();
  // Called directly and not by a click, because Qt does not support exceptions passing through its
  // signal delivery.
  EXPECT_THROW(failing.btnSelExeClick(), std::runtime_error);
  EXPECT_EQ(ctx.state.DrawHistory[1], history);
}

TEST(SelForm, ShippedMiniLotoTenMillionsAndAbove) {
  const auto& shipped = testing::ShippedDrawTables();
  ASSERT_FALSE(shipped[0].empty());
  FakeMainWindow main;
  main.tables = shipped;
  QuietAnalysisHost host;
  AnalysisContext ctx;
  ctx.host = &host;
  ctx.inputs.game = 0;
  testing::SetDrawHistories(ctx.state, shipped);
  TSelForm form(nullptr, {&ctx, &main, [&](int game) { BuildFactorScreen(ctx, game); }, QPoint()});
  form.FormActivate();
  const int item = form.cbPrz->findText(ToQ(CP932("  10百万円以上")));
  // Items step by one million, so 10 million sits at index 10; findText gives -1 when the text is
  // absent.
  ASSERT_EQ(item, 10);
  form.cbPrz->setCurrentIndex(item);
  form.btnSelExeClick();
  EXPECT_EQ(ctx.state.FactorTable[0].size(), 819u);
  EXPECT_EQ(ctx.state.DrawHistory[0], shipped[0]);
  // The filter takes the item's index, not an amount in yen, and must agree with the size of the
  // factor table.
  EXPECT_EQ(FilterByFirstPrize(shipped[0], 0, item).size(), 819u);
}

}  // namespace
}  // namespace orvex::ui
