// The analysis window: construction, showing, the factor screen, settings and
// the switches that need no analysis run.
#include <QComboBox>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "engine/almanac/qreki.h"
#include "engine/analysis/analysis_run.h"
#include "engine/factors/factor_export.h"
#include "orvex_form_fixture.h"
#include "platform/qt/radio_group.h"
#include "platform/qt/string_grid.h"
#include "ui/help_texts.h"
#include "qt_test_app.h"

namespace orvex {
namespace {

using cp932::ToUtf8;
using testing::OrvexFormFixture;

TEST(OrvexForm, ConstructionTextsStakesHintsAndHiddenControls) {
  OrvexFormFixture f;
  f.form = std::make_unique<ui::TOrvexForm>(f.mainWindow);
  ui::TOrvexForm& w = *f.form;
  EXPECT_EQ(ToUtf8(w.Text(WindowText::Caption)),
            "  <仮予測因子>  【重回帰分析＆フォワードテスト・フィードバック手法(FFM)】");
  EXPECT_EQ(ToUtf8(w.Text(WindowText::FormulaChoice)), "Ｎｏ.1");
  std::vector<std::string> items;
  for (int i = 0; i < w.cbMny->count(); ++i) items.push_back(w.cbMny->itemText(i).toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"2百円", "1千円", "5千円", "1万円"}));
  EXPECT_EQ(w.cbMny->currentIndex(), 0);
  EXPECT_TRUE(w.btTest->isHidden());
  EXPECT_TRUE(w.sbSelect->isHidden());
  EXPECT_TRUE(w.sbSave->isHidden());
  EXPECT_TRUE(w.IoMode->isHidden());
  EXPECT_EQ(w.IoMode->ItemIndex(), 0);
  EXPECT_EQ(ToUtf8(w.StringGrid1->Cell(0, 0)), "↑ ↓");
  EXPECT_TRUE(w.cbBF->isChecked());
  EXPECT_EQ(w.stResult->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  // The verse and tip lines are there from the start, whole.
  EXPECT_TRUE(w.VerseLines == ui::VerseLines());
  EXPECT_TRUE(w.TipLines == ui::TipLines());
  // A hint "short|long": the short part is the tool tip, the long one goes to
  // StatusBar1 while the pointer is over the control.
  EXPECT_EQ(w.cbMny->toolTip().toStdString(), "１回に投資する金額");
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(w.cbMny, &enter);
  EXPECT_EQ(ToUtf8(w.Text(WindowText::StatusBar1)),
            "１回に投資する金額を指定する。変更すると即座に収支が再計算される。");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w.cbMny, &leave);
  EXPECT_EQ(w.Text(WindowText::StatusBar1), "");
}

TEST(OrvexForm, ShowingBuildsTheFactorScreenNewestDrawFirst) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  EXPECT_EQ(f.Text(WindowText::Msg1), " 過去データ件数=1331 仮予測因子数=216");
  const DrawTable& history = f.mainWindow.tables[0];
  StringGrid& grid = *w.StringGrid1;
  ASSERT_EQ(grid.RowCount(), 1332);
  ASSERT_EQ(grid.ColCount(), 217);
  // The newest draw on top, the oldest at the bottom.
  const lottbl& last = history.back();
  EXPECT_EQ(std::stoi(grid.Cell(1, 1)), last.year);
  EXPECT_EQ(std::stoi(grid.Cell(2, 1)), last.month);
  EXPECT_EQ(std::stoi(grid.Cell(3, 1)), last.day);
  EXPECT_EQ(std::stoi(grid.Cell(1, 1331)), history.front().year);
  // The oldest draw has no earlier draws: its per-window cells are empty
  // (1e306), the almanac cells are not.
  EXPECT_FALSE(grid.Cell(9, 1331).empty());
  EXPECT_EQ(grid.Cell(10, 1331), "");
  EXPECT_NE(grid.Cell(10, 1), "");
  // Every row's summary keeps the date and number of its draw.
  ASSERT_EQ(w.RowSummaries.size(), history.size());
  EXPECT_EQ(w.RowSummaries.back().drawNo, last.drawNo);
  EXPECT_EQ(w.RowSummaries.back().ymd, last.ymd);
  EXPECT_EQ(w.RowSummaries.back().text, DrawHintText(last));
  EXPECT_EQ(w.ProgressBar1->value(), 0);
  EXPECT_TRUE(w.sbOpn6->isVisible());
  EXPECT_FALSE(w.sbOpn5->isVisible());
  EXPECT_TRUE(w.sbOrvex3->isVisible());
  EXPECT_FALSE(w.sbOrvex0->isVisible());

  // The game switch: Loto6, shown in the main window too; the divination
  // factors add three columns.
  w.sbOpn6->click();
  EXPECT_EQ(f.Text(WindowText::Msg1), " 過去データ件数=2037 仮予測因子数=223");
  EXPECT_EQ(f.mainWindow.shownTables, std::vector<int>{1});
  EXPECT_EQ(std::stoi(w.StringGrid1->Cell(1, 1)), f.mainWindow.tables[1].back().year);
  w.cbDivine->setChecked(true);
  EXPECT_EQ(f.Text(WindowText::Msg1), " 過去データ件数=2037 仮予測因子数=226");
  // Rokuyo and sexagenary cells: a blank and the name.
  const std::string rokuyo = w.StringGrid1->Cell(10, 1);
  ASSERT_FALSE(rokuyo.empty());
  EXPECT_EQ(rokuyo[0], ' ');
  EXPECT_LT(RokuyoIndex(rokuyo.substr(1)), 6) << ToUtf8(rokuyo);
  EXPECT_GT(w.StringGrid1->Cell(11, 1).size(), 1u);
  // A divination value that is no valid index shows the blank alone.
  FactorMatrix& table = w.Context().state.FactorTable[1];
  table[0][9] = MissingFactorValue;
  table[0][10] = -3.0;
  table[1][10] = 60.0;
  w.FillFactorGrid();
  const int oldest = w.StringGrid1->RowCount() - 1;  // unsorted: row 1 is the oldest
  EXPECT_EQ(w.StringGrid1->Cell(10, 1), " ");
  EXPECT_EQ(w.StringGrid1->Cell(11, 1), " ");
  EXPECT_EQ(w.StringGrid1->Cell(11, 2), " ");
  EXPECT_GT(w.StringGrid1->Cell(11, oldest).size(), 1u);
  EXPECT_TRUE(f.sink.shown.empty());
}

// Notes the events that would change a widget's place or hide it.
class LayoutEvents : public QObject {
 public:
  std::vector<std::string> seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    const char* what = t == QEvent::Hide ? " hidden" : t == QEvent::Move ? " moved" : " resized";
    if (t == QEvent::Hide || t == QEvent::Move || t == QEvent::Resize)
      seen.push_back(watched->objectName().toStdString() + what);
    return false;
  }
};

// A game switch fills the factor grid row by row, serving the events at each
// row: the grid keeps its place meanwhile (no empty place with the scroll
// strip beside it), and the window keeps its size (the two ball buttons share
// one place and are never shown both), where the screen has room to grow.
TEST(OrvexForm, GameSwitchKeepsTheGridInPlaceWhileItIsFilled) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  testing::Pump(50);
  struct Case {
    int game;
    bool almanac;
    int rows, columns;
  } cases[] = {{1, false, 2037, 223}, {0, false, 1331, 216}, {1, true, 2037, 226}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.game) + (c.almanac ? " with almanac" : ""));
    if (w.cbDivine->isChecked() != c.almanac) w.cbDivine->click();
    testing::Pump(50);
    LayoutEvents events;
    for (QWidget* watched : std::initializer_list<QWidget*>{w.StringGrid1, w.Panel2})
      watched->installEventFilter(&events);
    const QSize size = w.size();
    (c.game == 1 ? w.sbOpn6 : w.sbOpn5)->click();
    testing::Pump(50);
    EXPECT_EQ(events.seen, std::vector<std::string>{});
    EXPECT_EQ(w.size(), size);
    EXPECT_TRUE(w.StringGrid1->isVisible());
    EXPECT_TRUE(w.StringGrid1->updatesEnabled());
    EXPECT_EQ(w.StringGrid1->RowCount() - 1, c.rows);
    EXPECT_EQ(w.StringGrid1->ColCount() - 1, c.columns);
    EXPECT_EQ(std::stoi(w.StringGrid1->Cell(1, 1)), f.mainWindow.tables[c.game].back().year);
  }
}

// The engine steps the bar by reading its position back: every step counts,
// also those the bar shows later, and the last one is shown once the events
// are served (or at once when a new range begins).
TEST(OrvexForm, ProgressStepsAreKeptWhenTheBarShowsThemLater) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  w.SetProgressMax(5000);
  w.SetProgressPosition(0);
  for (int i = 0; i < 4000; ++i) w.SetProgressPosition(w.ProgressPosition() + 1);
  EXPECT_EQ(w.ProgressPosition(), 4000);
  testing::Pump(60);
  EXPECT_EQ(w.ProgressBar1->value(), 4000);
  w.SetProgressPosition(4001);
  w.SetProgressPosition(4002);
  w.SetProgressMax(10000);
  EXPECT_EQ(w.ProgressBar1->value(), 4002);
  EXPECT_EQ(w.ProgressPosition(), 4002);
  w.SetProgressPosition(20000);  // past the end: no step
  EXPECT_EQ(w.ProgressPosition(), 4002);
}

TEST(OrvexForm, SettingsChooseTheMethodAndTheCalendarFactors) {
  struct Case {
    const char* isFfm;  // nullptr: absent
    const char* divine;
    bool ffm;
    bool divineChecked;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, false}, {"1", "1", true, true}, {"0", "0", false, false},
      {"2", "2", true, false},          {"x", "x", false, false}, {"-1", " 1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isFfm ? c.isFfm : "absent");
    OrvexFormFixture f;
    if (c.isFfm) f.Setting("isFFM", c.isFfm);
    if (c.divine) f.Setting("Divine", c.divine);
    ui::TOrvexForm& w = f.Show();
    EXPECT_EQ(w.cbBF->isChecked(), c.ffm);
    EXPECT_EQ(w.cbB->isChecked(), !c.ffm);
    EXPECT_EQ(w.Context().inputs.ffm, c.ffm);
    EXPECT_EQ(w.cbDivine->isChecked(), c.divineChecked);
    EXPECT_EQ(f.Text(WindowText::Caption),
              std::string("  <仮予測因子>  ") +
                  (c.ffm ? "【重回帰分析＆フォワードテスト・フィードバック手法(FFM)】"
                         : "【重回帰分析＆バックテスト手法】"));
    EXPECT_EQ(f.Text(WindowText::Msg1),
              c.divineChecked ? " 過去データ件数=1331 仮予測因子数=219"
                              : " 過去データ件数=1331 仮予測因子数=216");
    // The run button's hint follows the method read at the showing.
    EXPECT_EQ(ToUtf8(w.LongHint(w.sbOrvex3)).rfind(c.ffm ? "重回帰分析＆ＦＦＭにより" : "重回帰分析により", 0),
              0u);
    w.close();
    EXPECT_EQ(f.StoredSetting("isFFM"), c.ffm ? "1" : "0");
    EXPECT_EQ(f.StoredSetting("Divine"), c.divineChecked ? "1" : "0");
    EXPECT_EQ(f.StoredSetting("O_State"), "0");
  }
}

TEST(OrvexForm, SizeSettingsAndTheMaximisedState) {
  {
    OrvexFormFixture f;
    f.Setting("O_Width", "700");
    f.Setting("O_Height", "abc");
    ui::TOrvexForm& w = f.Show();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.width(), 700);
    EXPECT_EQ(w.height(), 480);
    w.close();
    EXPECT_EQ(f.StoredSetting("O_Width"), "700");
    EXPECT_EQ(f.StoredSetting("O_Height"), "480");
  }
  OrvexFormFixture f;
  f.Setting("O_State", "1");
  f.Setting("O_Width", "300");
  ui::TOrvexForm& w = f.Show();
  EXPECT_TRUE(w.isMaximized());
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(f.StoredSetting("O_State"), "1");
  EXPECT_EQ(f.StoredSetting("O_Width"), std::to_string(w.width()));
}

TEST(OrvexForm, ThePlaceIsTheFrameCornerWhenReadAndWhenSaved) {
  // The offscreen platform draws a frame around the window, as a window
  // manager does.
  OrvexFormFixture f;
  f.Setting("O_Left", "60");
  f.Setting("O_Top", "45");
  ui::TOrvexForm& w = f.Show();
  EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(60, 45));
  w.close();
  EXPECT_EQ(f.StoredSetting("O_Left"), "60");
  EXPECT_EQ(f.StoredSetting("O_Top"), "45");
  f.Show();  // shown again in the same run
  EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(60, 45));
}

TEST(OrvexForm, EscapeDoesNotCloseTheWindow) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&w, &escape);
  QApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(f.StoredSetting("isFFM"), "");  // FormClose has not run
}

TEST(OrvexForm, MethodSwitchClearsBothGamesAndTheCalendarSwitchTellsWhenResultsWereCleared) {
  OrvexFormFixture f;
  f.Setting("isFFM", "1");
  ui::TOrvexForm& w = f.Show();
  AnalysisState& s = w.Context().state;
  // No results: the factor screen is rebuilt silently.
  w.cbDivine->setChecked(true);
  EXPECT_TRUE(w.Popups().empty());
  EXPECT_EQ(f.Text(WindowText::Msg1), " 過去データ件数=1331 仮予測因子数=219");
  // With results: cleared, and the pop-up says the factors decreased.
  s.Picks[1] = {{1}};
  w.cbDivine->setChecked(false);
  EXPECT_TRUE(s.Picks[1].empty());
  ASSERT_EQ(w.Popups().size(), 1u);
  EXPECT_EQ(ToUtf8(w.Popups()[0].caption), "分析結果初期化");
  EXPECT_EQ(ToUtf8(w.Popups()[0].text), "重回帰分析で使用する仮予測因子が減少したため、分析結果を初期化しました。");
  EXPECT_EQ(w.Popups()[0].margin, 10);
  EXPECT_EQ(w.Popups()[0].milliseconds, 3000);
  s.Picks[0] = {{1}};
  w.cbDivine->setChecked(true);
  ASSERT_EQ(w.Popups().size(), 2u);
  EXPECT_NE(ToUtf8(w.Popups()[1].text).find("増加"), std::string::npos);
  // In batch mode: cleared without the pop-up.
  w.SetBatchMode(true);
  s.Picks[0] = {{1}};
  w.cbDivine->setChecked(false);
  EXPECT_TRUE(s.Picks[0].empty());
  EXPECT_EQ(w.Popups().size(), 2u);
  w.SetBatchMode(false);

  // Method switch: clicking the checked [FFM] box checks [B] and clears both.
  s.Picks[0] = {{1}};
  s.FfmPicks[1][2] = {{1}};
  w.cbBF->click();
  EXPECT_FALSE(w.cbBF->isChecked());
  EXPECT_TRUE(w.cbB->isChecked());
  EXPECT_FALSE(w.Context().inputs.ffm);
  EXPECT_TRUE(s.Picks[0].empty());
  EXPECT_TRUE(s.FfmPicks[1][2].empty());
  EXPECT_EQ(f.Text(WindowText::Caption), "  <仮予測因子>  【重回帰分析＆バックテスト手法】");
  // The hint stays the one of the showing.
  EXPECT_EQ(ToUtf8(w.LongHint(w.sbOrvex3)).rfind("重回帰分析＆ＦＦＭにより", 0), 0u);
}

TEST(OrvexForm, ClosingWhileTheFactorScreenIsBuiltClosesAfterItWithoutTheBatchProbe) {
  OrvexFormFixture f;
  f.form = std::make_unique<ui::TOrvexForm>(f.mainWindow);
  ui::TOrvexForm& w = *f.form;
  int probes = 0;
  w.BatchProbe = [&] { ++probes; };
  bool busyAtClose = false;
  QTimer::singleShot(0, &w, [&] {
    busyAtClose = w.EngineBusy();
    w.close();
  });
  f.Show();
  testing::Pump(50);
  EXPECT_TRUE(busyAtClose);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(f.StoredSetting("isFFM"), "0");  // FormClose ran
  // The next showing is a whole one.
  f.Show();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(probes, 1);
  EXPECT_TRUE(w.sbOrvex3->isEnabled());
}

TEST(OrvexForm, BusyAnimationSleepsThePartsTwentyOneTimes) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  f.sleeps.clear();
  w.AnimateBusy();
  EXPECT_EQ(f.sleeps, (std::vector<int>{100, 50, 25, 25, 50, 0, 100, 50, 25, 12, 12, 25, 0, 50,
                                        33, 16, 8, 8, 16, 0, 33}));
  EXPECT_TRUE(w.sbOrvex3->isVisible());
  EXPECT_FALSE(w.sbOrvex0->isVisible() || w.sbOrvex1->isVisible() || w.sbOrvex2->isVisible());
}

TEST(OrvexForm, ABatchSleepsNotAndSavesNoSettingsAndAShownCsvButtonFollowsTheGame) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  // No pauses while nobody watches: a batch run or a continuous test.
  for (const bool batch : {true, false}) {
    w.SetBatchMode(batch);
    w.SetBusy(!batch);
    f.sleeps.clear();
    w.AnimateBusy();
    w.BlinkForecast();
    EXPECT_TRUE(f.sleeps.empty()) << (batch ? "batch" : "busy");
  }
  w.SetBatchMode(false);
  w.SetBusy(false);

  // Hidden, the CSV button leaves the path alone; shown, each factor screen
  // names its game's file and says so in the hint.
  w.sbOpnClick(1);
  EXPECT_TRUE(w.Context().window.CsvPath.empty());
  w.sbSave->show();
  w.sbOpnClick(1);
  const std::string path = (std::filesystem::current_path() / "Text" / "L4Orv.csv").string();
  EXPECT_EQ(w.Context().window.CsvPath, path);
  EXPECT_TRUE(std::filesystem::is_directory("Text"));
  const std::string hint = FactorCsvHint(path);
  EXPECT_EQ(w.LongHint(w.sbSave), hint.substr(hint.find('|') + 1));

  // A batch start leaves the user's settings as they were.
  w.BatchStarted = true;
  w.close();
  EXPECT_EQ(f.StoredSetting("isFFM"), "");
  EXPECT_EQ(f.StoredSetting("O_Width"), "");
}

TEST(OrvexForm, AnEmptyHistoryShowsNoRowsAndARunTellsWhy) {
  OrvexFormFixture f;
  f.mainWindow.tables[0].clear();
  f.Setting("isFFM", "0");
  ui::TOrvexForm& w = f.Show();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(f.Text(WindowText::Msg1), " 過去データ件数=0 仮予測因子数=216");
  EXPECT_LE(w.StringGrid1->RowCount(), 2);
  w.sbOrvex3->click();
  ASSERT_EQ(f.sink.shown.size(), 1u);
  EXPECT_EQ(ToUtf8(f.sink.shown[0]), "データ数が少ないため分析できません。");
  EXPECT_TRUE(w.StringGrid1->isVisible());
}

TEST(OrvexForm, ClosingClosesAVisibleChartWindowAndForgetsADestroyedOne) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  auto* chart = new QWidget;
  w.ChartWindow = chart;
  chart->show();
  w.close();
  EXPECT_FALSE(chart->isVisible());
  // A chart window destroyed meanwhile is no longer reached by the close.
  f.Show();
  chart->show();
  delete chart;
  EXPECT_EQ(w.ChartWindow, nullptr);
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(f.StoredSetting("isFFM"), "0");
}

TEST(OrvexForm, ScrollPanelsScrollBothGrids) {
  OrvexFormFixture f;
  ui::TOrvexForm& w = f.Show();
  std::vector<std::vector<std::string>> rows(300, std::vector<std::string>(7, "1"));
  w.FillResultGrid(rows);
  StringGrid& factors = *w.StringGrid1;
  StringGrid& results = *w.StringGrid2;
  const auto click = [](QWidget* panel) { QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2)); };
  // The factor grid in view; then the results grid, the factor grid kept
  // where it was scrolled while hidden.
  for (StringGrid* shown : {&factors, &results}) {
    SCOPED_TRACE(shown->objectName().toStdString());
    w.ShowFactorGrid(shown == &factors);
    QApplication::processEvents();
    const int page = shown->VisibleRowCount();
    ASSERT_GT(page, 2);
    click(w.pnlBottom);  // the last page of rows in view
    const int lastPage = shown->TopRow();
    EXPECT_GE(lastPage + page, shown->RowCount() - 1);
    EXPECT_LE(lastPage + page, shown->RowCount());
    click(w.pnlPageup);
    EXPECT_LT(shown->TopRow(), lastPage);
    click(w.pnlTop);
    EXPECT_EQ(shown->TopRow(), 1);
    click(w.pnlPagedown);
    EXPECT_GT(shown->TopRow(), 1);
    click(w.pnlBottom);
  }
  // Both were scrolled by the last click.
  EXPECT_GT(factors.TopRow(), 1000);
  EXPECT_GT(results.TopRow(), 200);
}

}  // namespace
}  // namespace orvex
