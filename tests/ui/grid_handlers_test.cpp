/*
 * Drives the handlers of the factor grid and the results grid with mouse and key events and checks
 * what comes out through their hooks: status texts, random lines and chart column lists. The
 * factor grid tests share a fixture whose hooks append to vectors, so a test can check the content
 * and the number of calls. The handlers keep sort flags and chosen columns between events, so the
 * events within a test must stay in their order. The last test hands a column list straight to a
 * chart window.
 */
#include "ui/grid_handlers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/text/cp932.h"
#include "draw_samples.h"
#include "platform/qt/qt_text.h"
#include "ui/chart_view_form.h"
#include "widgets/control_routines.h"

namespace orvex::ui {
namespace {

// A factor grid of `factors` columns over three draws, filled oldest first
// and shown newest first as the window shows it, with dates in columns 1 to 3
// and the draw number in column 4.
struct FactorGridFixture {
  AnalysisContext ctx;
  StringGrid grid;
  std::vector<RowSummary> summaries;
  std::vector<StatusTexts> statuses;
  std::vector<std::string> lines;
  std::vector<std::vector<int>> charts;
  // Read when a number is drawn, not when the hooks are built, so a test can change them between
  // two events.
  std::vector<int> draws{0, 0};  // the random source's two draws
  // Declared last, so grid, ctx and summaries exist when it takes them. The hooks capture this, so
  // the fixture must not be copied or moved.
  FactorGridHandlers handlers{grid, ctx, summaries,
                              GridHooks{[this](const StatusTexts& s) { statuses.push_back(s); },
                                        [this](const std::string& l) { lines.push_back(l); },
                                        [this](const std::vector<int>& c) { charts.push_back(c); },
                                        [this] {
                                          // Each call of this hook starts a new count at draws[0];
                                          // the shared pointer keeps one count even if the
                                          // RandomDraw is copied.
                                          auto next = std::make_shared<std::size_t>(0);
                                          return RandomDraw([this, next] { return draws[(*next)++ % 2]; });
                                        }}};

  explicit FactorGridFixture(int factors) {
    ctx.inputs.game = 0;
    const DrawTable history = testing::MakeDraws(0, 700, 2013, 3, 5, 3);
    summaries = MakeRowSummaries(history);
    Fill(factors, history);
  }
  // Refills the same grid with another column count while the handlers keep their state. factors
  // must be at least 4, because the first four cells of each row are overwritten.
  void Fill(int factors, const DrawTable& history) {
    auto& notes = ctx.state.FactorNotes[0];
    notes.clear();
    for (int i = 0; i < factors; ++i) notes.push_back("note" + std::to_string(i + 1));
    TextTable table;
    for (auto it = history.begin(); it != history.end(); ++it) {
      std::vector<std::string> row(static_cast<std::size_t>(factors), "   1");
      row[0] = cp932::Format("%4d", it->year);
      row[1] = cp932::Format("%2d", it->month);
      row[2] = cp932::Format("%2d", it->day);
      row[3] = cp932::Format("%4d", it->drawNo);
      table.push_back(row);
    }
    std::vector<std::string> heads(static_cast<std::size_t>(factors), "h"), rowNames;
    TableToGrid(table, grid, nullptr, true, false, heads, rowNames);
    // Column 0 holds the row labels; sorting it downwards turns oldest first into newest first.
    SortGridByColumn(grid, 0, false);
  }
  std::vector<std::string> Column(int col) {
    std::vector<std::string> out;
    for (int r = 1; r < grid.RowCount(); ++r) out.push_back(cp932::Trim(grid.Cell(col, r)));
    return out;
  }
};

TEST(GridHandlers, HeadingClicksSortPerColumnAndTheCornerReversesTheDrawOrder) {
  FactorGridFixture f(216);
  using V = std::vector<std::string>;
  EXPECT_EQ(f.Column(4), (V{"702", "701", "700"}));
  struct Step {
    int col;
    V drawOrder;
    bool sortAscending;
  };
  const Step steps[] = {
      {0, {"700", "701", "702"}, true},   // first click on the corner: oldest on top
      {0, {"702", "701", "700"}, false},  // second: newest again
      {4, {"700", "701", "702"}, true},   // first click on another heading: ascending
      {4, {"702", "701", "700"}, false},
      {3, {"700", "701", "702"}, true},   // its own flag, not column 4's
  };
  // Each step clicks on the state the one before it left, so the order of the table matters.
  for (const Step& s : steps) {
    f.handlers.MouseDown(s.col, 0, Qt::NoModifier);
    EXPECT_EQ(f.Column(4), s.drawOrder) << s.col;
    EXPECT_EQ(f.ctx.window.SortAscending, s.sortAscending);
  }
  // Outside the columns (MouseCol may be -1 there): nothing happens.
  f.handlers.MouseMove(-1, 0, QPoint(0, 0));
  f.handlers.MouseDown(-1, 0, Qt::NoModifier);
  f.handlers.MouseDown(-1, -1, Qt::NoModifier);
  // Still the order of the last step; the empty chart list shows that heading clicks chart
  // nothing.
  EXPECT_EQ(f.Column(4), (V{"700", "701", "702"}));
  EXPECT_TRUE(f.charts.empty());
}

TEST(GridHandlers, ClicksAndArrowKeysChooseChartColumnsWithinTheFactorCount) {
  FactorGridFixture f(226);
  f.handlers.MouseDown(225, 2, Qt::NoModifier);  // a plain click charts one column
  f.handlers.MouseDown(3, 1, Qt::ControlModifier);  // Ctrl (or Alt) adds one
  // A repeated column is not added twice, yet the chart is shown again, so {225, 3} is recorded
  // two times.
  f.handlers.MouseDown(3, 2, Qt::AltModifier);      // already chosen
  f.handlers.MouseDown(0, 2, Qt::NoModifier);       // row labels: nothing
  EXPECT_EQ(f.charts, (std::vector<std::vector<int>>{{225}, {225, 3}, {225, 3}}));

  // 226 -> 223 -> 226 factors: column 225 stays chosen, is left out while the
  // grid is narrower, and comes back.
  const DrawTable history = testing::MakeDraws(0, 700, 2013, 3, 5, 3);
  // The handlers still hold {225, 3}. Alt with Down at column 5 makes it {225, 3, 5}, of which
  // only 3 and 5 lie within 223 columns.
  f.Fill(223, history);
  f.grid.SetCurrent(5, 1);
  f.handlers.KeyUp(Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(f.charts.back(), (std::vector<int>{3, 5}));
  f.handlers.MouseDown(224, 0, Qt::NoModifier);  // beyond the last column: nothing
  EXPECT_FALSE(f.handlers.FactorColumnSortOrder.Ascending(224));
  f.handlers.MouseDown(223, 0, Qt::NoModifier);  // the last heading
  EXPECT_TRUE(f.handlers.FactorColumnSortOrder.Ascending(223));
  f.Fill(226, history);
  // Column 3 is chosen already, so the list keeps its order, and 225 returns at the front.
  f.grid.SetCurrent(3, 1);
  f.handlers.KeyUp(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(f.charts.back(), (std::vector<int>{225, 3, 5}));
  EXPECT_EQ(f.handlers.SelectedColumns, (std::vector<int>{225, 3, 5}));
  f.handlers.KeyUp(Qt::Key_Return, Qt::NoModifier);  // not an arrow key
  f.grid.SetCurrent(7, 2);
  f.handlers.KeyUp(Qt::Key_Up, Qt::NoModifier);
  EXPECT_EQ(f.charts.back(), (std::vector<int>{7}));
  // Three clicks on data cells and three arrow keys make six; the row label, the headings and
  // Return added none.
  EXPECT_EQ(f.charts.size(), 6u);
}

TEST(GridHandlers, MouseMovesShowStatusTextsAndTheRandomVerse) {
  FactorGridFixture f(216);
  f.handlers.MouseDown(4, 0, Qt::NoModifier);  // oldest on top: the lookup goes by date
  // 1 picks the second verse, and 37 equals the mouse's y of 137 modulo 100, so the verse is
  // shown.
  f.draws = {1, 37};
  f.handlers.MouseMove(2, 1, QPoint(10, 137));
  EXPECT_EQ(f.handlers.MouseCol, 2);
  EXPECT_EQ(f.handlers.MouseRow, 1);
  ASSERT_EQ(f.statuses.size(), 1u);
  EXPECT_EQ(f.statuses[0], SplitAtFirstPrize(" " + f.summaries[0].text));
  EXPECT_EQ(f.lines, std::vector<std::string>{VerseLines()[1]});
  f.draws = {1, 38};  // the second draw misses the mouse's y: no verse
  f.handlers.MouseMove(3, 0, QPoint(10, 137));
  // Heading column 3 takes the third note, as column 0 holds the row labels.
  EXPECT_EQ(f.statuses.back().bar2, " note3");
  EXPECT_EQ(f.lines.size(), 1u);
}

TEST(GridHandlers, ResultsGridStatusAndTips) {
  AnalysisContext ctx;
  ctx.inputs.game = 1;
  ctx.state.DrawHistory[1] = testing::MakeDraws(1, 540, 2013, 3, 7, 2);
  ctx.window.FormulaSourceText = CP932("予想式の");
  StringGrid grid;
  std::vector<std::string> heads = ctx.window.ResultHeadings, rowNames;
  TableToGrid({{" 541", "2013/03/14", "", "", "", "", "  -400"}}, grid, nullptr, true, false, heads, rowNames);
  std::vector<StatusTexts> statuses;
  std::vector<std::string> lines;
  ResultGridHandlers h(grid, ctx,
                       GridHooks{[&](const StatusTexts& s) { statuses.push_back(s); },
                                 [&](const std::string& l) { lines.push_back(l); }, nullptr,
                                 [] { return RandomDraw([] { return 94; }); }});
  // The random source gives 94 both times. That matches y 194 modulo 100 but not y 10, so only the
  // first move shows a tip.
  h.MouseMove(5, 0, QPoint(3, 194));
  h.MouseMove(1, 1, QPoint(3, 10));
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], (StatusTexts{ctx.window.ResultHints[4], CP932("予想式の[推定]数字です。")}));
  // The cell " 541" leads to the second of the two draws, 540 and 541.
  EXPECT_EQ(statuses[1], SplitAtFirstPrize(" " + DrawHintText(ctx.state.DrawHistory[1][1])));
  EXPECT_EQ(lines, std::vector<std::string>{TipLines()[94]});
}

TEST(GridHandlers, FactorChartGetsOnlyColumnsOfTheShownCatalogue) {
  AnalysisContext ctx;
  ctx.inputs.game = 1;
  for (int i = 0; i < 223; ++i) ctx.state.FactorNotes[1].push_back("note" + std::to_string(i + 1));
  ctx.window.ChartTable.assign(5, std::vector<double>(223, 1.0));
  QTemporaryDir dir;
  TChartViewForm chart;
  // Keeps the chart's settings in a temporary folder; dir is declared before chart, so the folder
  // outlives it.
  chart.SettingsFile = dir.filePath("set.ini").toStdString();
  QWidget caller;
  ShowFactorChartIn(chart, &caller, ctx, {225, 3});
  EXPECT_EQ(chart.SeriesTitles, std::vector<std::string>{"note3"});
  EXPECT_EQ(FromQ(chart.windowTitle()), CP932("時系列データの推移"));
  // The chart lives on the stack, so it must not delete itself on closing.
  EXPECT_FALSE(chart.ReleaseOnClose);
  chart.close();
}

}  // namespace
}  // namespace orvex::ui
