// The analysis window's runs on the shipped histories: [B], [FFM] with the
// back/forward-test store, the formula choice, the stake and closing during
// a store build.
#include <algorithm>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "core/messages/message_sink.h"
#include "engine/analysis/analysis_run.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/methods/results.h"
#include "engine/regression/stepwise_regression.h"
#include "engine/stores/bf_store.h"
#include "orvex_form_fixture.h"
#include "platform/qt/string_grid.h"
#include "ui/radio_group_menu_form.h"
#include "qt_test_app.h"

namespace orvex {
namespace {

using cp932::ToUtf8;
using testing::OrvexFormFixture;
using ui::SoundSlot;

TEST(OrvexFormRun, BOnMiniLotoShowsTheResultsTheForecastAndTheLossSound) {
  OrvexFormFixture f;
  f.Setting("isFFM", "0");
  ui::TOrvexForm& w = f.Show();
  f.mainWindow.sounds.clear();
  w.sbOrvex3->click();
  EXPECT_TRUE(w.StringGrid2->isVisible());
  EXPECT_FALSE(w.StringGrid1->isVisible());
  EXPECT_FALSE(w.pnl1->isVisible());
  EXPECT_TRUE(w.pnl2->isVisible());
  EXPECT_EQ(f.Text(WindowText::Caption), "  <検証結果＆次回予想>  【重回帰分析＆バックテスト手法】");
  EXPECT_FALSE(w.btTop->isEnabled());
  EXPECT_EQ(f.mainWindow.sounds, (std::vector<SoundSlot>{SoundSlot::AnalysisStart, SoundSlot::Loss}));
  // The newest draw on top, its balance the whole balance.
  const lottbl& last = f.mainWindow.tables[0].back();
  EXPECT_EQ(std::stoi(w.StringGrid2->Cell(1, 1)), last.drawNo);
  EXPECT_EQ(w.StringGrid2->Cell(7, 1), ResultBalanceCell(-160800));
  // A valid forecast: five distinct numbers of 1..31 after "推定数字:".
  const std::string forecast = f.Text(WindowText::Forecast);
  const auto at = forecast.find("推定数字:");
  ASSERT_NE(at, std::string::npos) << forecast;
  std::vector<int> numbers;
  std::string rest = forecast.substr(at + std::string("推定数字:").size());
  for (std::size_t i = 0; i < rest.size() && numbers.size() < 5;) {
    if (std::isdigit(static_cast<unsigned char>(rest[i]))) {
      std::size_t used = 0;
      numbers.push_back(std::stoi(rest.substr(i), &used));
      i += used;
    } else {
      ++i;
    }
  }
  ASSERT_EQ(numbers.size(), 5u);
  for (int n : numbers) EXPECT_TRUE(n >= 1 && n <= 31) << n;
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 5u);
  // The enlarged forecast, its text as the window makes it.
  ASSERT_TRUE(w.LastFixedFont().has_value());
  EXPECT_EQ(ToUtf8(w.LastFixedFont()->text),
            "暦占:無し\n方式:[B]\n\n ↓  ↓  ↓  ↓  ↓  ↓  ↓\n\n" + ToUtf8(w.Context().window.ForecastText));
  EXPECT_EQ(w.LastFixedFont()->caption, w.Context().window.ForecastTitle);
  EXPECT_TRUE(w.LastFixedFont()->keepOpen);
  EXPECT_EQ(w.LastFixedFont()->pointSize, 15);
  EXPECT_EQ(w.LastFixedFont()->placement, 0);
  // The busy animation ran twice, the blink once (18 x 100 ms).
  EXPECT_EQ(std::count(f.sleeps.begin(), f.sleeps.end(), 100), 2 * 2 + 18);

  // The stake box re-prices on the user's choice: 1万円 is 50 tickets.
  w.cbMny->setCurrentIndex(3);
  emit w.cbMny->activated(3);
  EXPECT_EQ(w.StringGrid2->Cell(7, 1), ResultBalanceCell(-8040000));
  EXPECT_EQ(w.Context().inputs.stakeIndex, 3);
  EXPECT_TRUE(f.sink.shown.empty());

  // Back to the factors: the factor screen with the formula choice at No.1.
  w.sbToFactor->click();
  EXPECT_TRUE(w.StringGrid1->isVisible());
  EXPECT_TRUE(w.pnl1->isVisible());
  EXPECT_FALSE(w.pnl2->isVisible());
  EXPECT_EQ(f.Text(WindowText::Caption), "  <仮予測因子>  【重回帰分析＆バックテスト手法】");
}

// A back/forward-test store of the first `draws` draws of the game, built
// as the analysis tool builds it (no windows), in the working folder.
void BuildStore(int game, int draws) {
  QuietAnalysisHost quiet;
  quiet.tables = testing::ShippedDrawTables();
  quiet.tables[game].resize(draws);
  AnalysisContext ctx;
  ctx.host = &quiet;
  ctx.inputs.game = game;
  ctx.inputs.ffm = true;
  ctx.inputs.batchMode = true;
  testing::SetDrawHistories(ctx.state, quiet.tables);
  ctx.state.FactorWindows = FactorWindowsOfGame(game);
  BuildFactorCatalogue(ctx);
  // A batch build records its boxes (a failed fit's) in a sink of its own and
  // leaves the regression's report switched on for the test.
  MessageSink& before = Messages();
  const bool suppressed = MulRegErrorSuppressed;
  LoggingMessageSink own;
  SetMessageSink(&own);
  const AnalysisRunStatus status = RunAnalysis(ctx).status;
  SetMessageSink(&before);
  MulRegErrorSuppressed = suppressed;
  ASSERT_EQ(status, AnalysisRunStatus::Shown);
}

int BackTestPopups(const ui::TOrvexForm& w) {
  int n = 0;
  for (const auto& p : w.Popups()) n += ToUtf8(p.caption) == "重回帰分析でバックテスト中";
  return n;
}

constexpr int kPrefix = 80;  // MiniLoto draws of the [FFM] tests

TEST(OrvexFormRun, FfmExtendsTheStoreByOneWindowAndTheFormulaChoiceRerunsWithoutAFit) {
  OrvexFormFixture f;
  BuildStore(0, kPrefix - 1);
  f.mainWindow.tables[0].resize(kPrefix);
  f.Setting("isFFM", "1");
  std::vector<int> offered;
  int answer = 1;
  ui::TOrvexForm& w = f.Show();
  w.sbOrvex3->click();
  EXPECT_EQ(BackTestPopups(w), 1);
  EXPECT_TRUE(w.StringGrid2->isVisible());
  EXPECT_TRUE(w.btTop->isEnabled());
  EXPECT_EQ(f.Text(WindowText::Caption),
            "  <検証結果＆次回予想>  【重回帰分析＆フォワードテスト・フィードバック手法(FFM)】");
  const std::string store = testing::ReadFileBytes(f.dir.file(BfFileName(0, false)));
  const AnalysisState& s = w.Context().state;
  ASSERT_FALSE(s.FfmPicks[0][1].empty());

  // The choice dialog: three items, No.1 chosen; cancelled here.
  std::vector<std::string> items;
  std::string title;
  testing::WhenShown<ui::TRadioGroupMenuForm>([&](ui::TRadioGroupMenuForm* menu) {
    items = menu->Items;
    title = menu->windowTitle().toStdString();
    EXPECT_EQ(*menu->Result, 0);
    menu->BitBtn2->click();
  });
  w.btTop->click();
  EXPECT_EQ(title, "最適予想式選択");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(ToUtf8(items[0]), "[収支累計] Ｎｏ．1");
  EXPECT_EQ(ToUtf8(items[2]), "[収支累計] Ｎｏ．3");
  EXPECT_EQ(f.Text(WindowText::FormulaChoice), "Ｎｏ.1");

  // No.2: "Ｎｏ.2" and the run again on the held formulas.
  w.SetFormulaChooser([&](int current) {
    offered.push_back(current);
    return answer;
  });
  w.btTop->click();
  EXPECT_EQ(offered, std::vector<int>{0});
  EXPECT_EQ(f.Text(WindowText::FormulaChoice), "Ｎｏ.2");
  EXPECT_EQ(s.FormulaNo, 1);
  EXPECT_EQ(s.Picks[0], s.FfmPicks[0][1]);
  EXPECT_EQ(BackTestPopups(w), 1);
  EXPECT_EQ(testing::ReadFileBytes(f.dir.file(BfFileName(0, false))), store);
  EXPECT_EQ(ToUtf8(w.LastFixedFont()->text).rfind("暦占:無し\n方式:[FFM]\n最適予想式選択:Ｎｏ.2\n\n", 0), 0u);

  // Cancel: nothing changes, nothing runs.
  answer = -1;
  const auto sounds = f.mainWindow.sounds.size();
  w.btTop->click();
  EXPECT_EQ(offered, (std::vector<int>{0, 1}));
  EXPECT_EQ(f.Text(WindowText::FormulaChoice), "Ｎｏ.2");
  EXPECT_EQ(s.FormulaNo, 1);
  EXPECT_EQ(f.mainWindow.sounds.size(), sounds);

  // Back to the factors resets the choice to No.1.
  w.sbToFactor->click();
  EXPECT_EQ(f.Text(WindowText::FormulaChoice), "Ｎｏ.1");
  EXPECT_EQ(s.FormulaNo, 0);
}

TEST(OrvexFormRun, ClosingDuringAStoreBuildWritesNothingHoldsNothingAndShowsNothingMore) {
  OrvexFormFixture f;
  BuildStore(0, kPrefix - 3);
  const std::string name = BfFileName(0, false);
  const std::string before = testing::ReadFileBytes(f.dir.file(name));
  f.mainWindow.tables[0].resize(kPrefix);
  f.Setting("isFFM", "1");
  ui::TOrvexForm& w = f.Show();
  // While a store window's pop-up waits, no modal window keeps a close
  // (the window manager's) from reaching the analysis window.
  std::vector<QWidget*> modalDuringPopups;
  w.SetSleeper([&](int ms) {
    if (ms == 3000) modalDuringPopups.push_back(QApplication::activeModalWidget());
  });
  std::vector<std::pair<std::string, bool>> enabled;
  QTimer::singleShot(0, &w, [&] {
    for (QWidget* c : std::initializer_list<QWidget*>{w.sbOrvex3, w.cbBF, w.cbB, w.cbDivine,
                                                        w.sbOpn5, w.sbOpn6, w.btTop, w.stTop,
                                                        w.cbMny, w.sbToFactor, w.sbSelect})
      enabled.emplace_back(c->objectName().toStdString(), c->isEnabled());
    w.close();
    enabled.emplace_back("still visible", w.isVisible());
  });
  w.sbOrvex3->click();
  QApplication::processEvents();
  ASSERT_EQ(enabled.size(), 12u);
  for (const auto& [control, on] : enabled) EXPECT_EQ(on, control == "still visible") << control;
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(BackTestPopups(w), 1);
  EXPECT_EQ(modalDuringPopups, std::vector<QWidget*>{nullptr});
  EXPECT_EQ(testing::ReadFileBytes(f.dir.file(name)), before);
  for (int g = 0; g < 2; ++g) {
    EXPECT_TRUE(w.Context().state.Picks[g].empty());
    EXPECT_TRUE(w.Context().state.FfmPicks[g][0].empty());
  }
  EXPECT_FALSE(w.LastFixedFont().has_value());
  EXPECT_TRUE(f.sink.shown.empty());
  EXPECT_EQ(f.StoredSetting("isFFM"), "1");  // FormClose ran after the build unwound
  // Enabled again for the next showing.
  EXPECT_TRUE(w.sbOrvex3->isEnabled());
}

// Every time a run serves the window's events (a [B] run, then an [FFM] run
// that extends its store by one window) the controls that would change what
// the run works on are tried: none is enabled and none changes anything.
TEST(OrvexFormRun, ControlsTriedDuringEveryServedWaitOfARunAreDisabledAndChangeNothing) {
  OrvexFormFixture f;
  BuildStore(0, kPrefix - 1);
  f.mainWindow.tables[0].resize(kPrefix);
  ui::TOrvexForm& w = f.Show();
  int tries = 0;
  std::vector<std::string> enabledDuringRun;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, &w, [&] {
    if (!w.EngineBusy()) return;
    ++tries;
    for (QWidget* c : std::initializer_list<QWidget*>{w.sbOrvex3, w.cbBF, w.cbB, w.cbDivine, w.sbOpn5,
                                                        w.sbOpn6, w.cbMny, w.sbToFactor, w.btTop})
      if (c->isEnabled()) enabledDuringRun.push_back(c->objectName().toStdString());
    w.cbBF->click();
    w.cbB->click();
    w.cbDivine->click();
    w.sbOpn5->click();
    w.sbOpn6->click();
  });
  probe.start();
  for (const bool ffm : {false, true}) {
    if (w.cbBF->isChecked() != ffm) w.cbBF->click();
    const int before = tries;
    w.sbOrvex3->click();
    QApplication::processEvents();
    EXPECT_GT(tries, before) << "ffm " << ffm;
    EXPECT_TRUE(w.StringGrid2->isVisible()) << "ffm " << ffm;
    EXPECT_EQ(w.cbBF->isChecked(), ffm);
    EXPECT_NE(w.cbB->isChecked(), ffm);
    EXPECT_FALSE(w.cbDivine->isChecked());
    EXPECT_EQ(w.Game(), 0);
    EXPECT_FALSE(w.Context().state.Picks[0].empty());
    w.sbToFactor->click();
  }
  probe.stop();
  EXPECT_EQ(enabledDuringRun, std::vector<std::string>{});
  EXPECT_TRUE(f.mainWindow.shownTables.empty());  // no game switch reached the main window
}

}  // namespace
}  // namespace orvex
