// The grids' pieces plugged into the analysis window, on the shipped
// histories: tints and sign colours as drawn, status texts (also after the
// filter window), the help menu, the factor charts.
#include "ui/analysis_grids.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QAbstractButton>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>

#include "orvex_form_fixture.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/string_grid.h"
#include "ui/chart_view_form.h"
#include "ui/help_texts.h"
#include "ui/sel_form.h"
#include "qt_test_app.h"

namespace orvex {
namespace {

using testing::OrvexFormFixture;

// Opens the analysis window with the grid handlers attached and a chart window beside it. Members
// of this struct are destroyed before those of its base, so without the destructor body chart
// would be gone while the inherited form still pointed at it.
struct Plugged : OrvexFormFixture {
  ui::TChartViewForm chart;
  ui::AnalysisGrids grids;

  ui::TOrvexForm& Open(bool ffm = false) {
    // Written before the window is constructed, so that the window finds it no matter whether it
    // reads the setting when built or when shown.
    Setting("isFFM", ffm ? "1" : "0");
    form = std::make_unique<ui::TOrvexForm>(mainWindow);
    // Waits are recorded in sleeps instead of being slept, which keeps the tests quick.
    form->SetSleeper([this](int ms) { sleeps.push_back(ms); });
    grids = ui::AttachAnalysisGrids(*form);
    form->ChartWindow = &chart;  // the chart window, made after the analysis window
    return Show();
  }
  // The window goes first: it closes its chart window when it closes.
  ~Plugged() {
    if (form) {
      form->close();
      form.reset();
    }
    chart.close();
  }
};

// The grid's pixels of a data cell, scrolled into view.
QImage CellImage(StringGrid& grid, int col, int row) {
  // Grid coordinates count the heading row and the fixed column, the model does not: grid cell (5,
  // 1) is model row 0, column 4.
  const QModelIndex index = grid.model()->index(row - 1, col - 1);
  grid.scrollTo(index);
  // The scroll has to be carried out before visualRect is read, or the rectangle could belong to
  // the old position.
  QApplication::processEvents();
  const QRect r = grid.visualRect(index);
  return grid.viewport()->grab().toImage().copy(r.adjusted(0, 0, -1, -1));
}

// Takes one pixel near the bottom right corner as the cell's tint. This relies on the text not
// reaching that corner.
QColor Background(StringGrid& grid, int col, int row) {
  const QImage cell = CellImage(grid, col, row);
  return QColor(cell.pixel(cell.width() - 2, cell.height() - 2));
}

// Pixels of the cell's text in a colour near `colour`.
int TextPixels(StringGrid& grid, int col, int row, QColor colour) {
  const QImage cell = CellImage(grid, col, row);
  int n = 0;
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x) {
      const QColor c(cell.pixel(x, y));
      // Smoothed glyph edges blend into the tint, so each channel may be off by up to 59. For pure
      // red this accepts red above 195 with green and blue below 60.
      n += std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60 &&
           std::abs(c.blue() - colour.blue()) < 60;
    }
  return n;
}

// Searches from row 1, below the heading, and hands the predicate the trimmed text. The result is
// -1 when no row fits, so callers assert a positive row before using it.
int FindRow(StringGrid& grid, int col, const std::function<bool(const std::string&)>& pred) {
  for (int r = 1; r < grid.RowCount(); ++r)
    if (pred(cp932::Trim(grid.Cell(col, r)))) return r;
  return -1;
}

TEST(AnalysisGrids, FactorScreenTintsFamiliesAndBlocksAndSignColours) {
  Plugged f;
  ui::TOrvexForm& w = f.Open();
  StringGrid& grid = *w.StringGrid1;
  const auto& groups = w.Context().state.FactorGroups;
  // 216 factor columns plus the fixed one at the left, which makes 216 the last valid column
  // number below.
  ASSERT_EQ(grid.ColCount(), 217);
  std::set<QRgb> seen;
  for (int col : {1, 4, 8, 11, 19, 30, 60, 120, 216}) {
    const auto paint = ui::FactorCellPaint(0, groups, col, 1, grid.Cell(col, 1));
    ASSERT_TRUE(paint.has_value()) << col;
    EXPECT_EQ(Background(grid, col, 1), ui::ToQColor(paint->background)) << col;
    seen.insert(ui::ToQColor(paint->background).rgb());
  }
  // Comparing with FactorCellPaint alone would also pass if it gave one colour to everything.
  // Eight different tints among the nine sampled columns rule that out.
  EXPECT_GE(seen.size(), 8u);
  // The oldest draw (bottom row) lacks history: empty, untinted cells.
  const int oldest = grid.RowCount() - 1;
  ASSERT_EQ(grid.Cell(10, oldest), "");
  EXPECT_EQ(Background(grid, 10, oldest), QColor(Qt::white));
  // Moon distance below the mean red, above it black.
  const int below = FindRow(grid, 5, [](const std::string& t) { return !t.empty() && t[0] == '-'; });
  // A plain "0" is passed over, since it is neither above nor below the mean.
  const int above = FindRow(grid, 5, [](const std::string& t) { return !t.empty() && t[0] != '-' && t != "0"; });
  ASSERT_GT(below, 0);
  ASSERT_GT(above, 0);
  EXPECT_GT(TextPixels(grid, 5, below, QColor(255, 0, 0)), 5);
  EXPECT_EQ(TextPixels(grid, 5, above, QColor(255, 0, 0)), 0);
  EXPECT_GT(TextPixels(grid, 5, above, QColor(0, 0, 0)), 5);
}

TEST(AnalysisGrids, ResultsShowStarTintsAndARedNegativeBalance) {
  Plugged f;
  ui::TOrvexForm& w = f.Open();
  w.sbOrvex3->click();
  StringGrid& grid = *w.StringGrid2;
  ASSERT_TRUE(grid.isVisible());
  const std::string& star = CP932("☆");
  // Looks for one row with two stars side by side and one with no star at all. Pos gives 0 when
  // the text does not occur.
  const int hit = FindRow(grid, 5, [&](const std::string& t) { return cp932::Pos(star + star, t) > 0; });
  const int none = FindRow(grid, 5, [&](const std::string& t) { return cp932::Pos(star, t) == 0; });
  ASSERT_GT(hit, 0);
  ASSERT_GT(none, 0);
  EXPECT_EQ(Background(grid, 5, hit), ui::ToQColor(ui::ResultCellPaint(0, 5, hit, grid.Cell(5, hit))->background));
  EXPECT_NE(Background(grid, 5, hit), Background(grid, 5, none));
  EXPECT_EQ(Background(grid, 5, none), ui::ToQColor(0xFFFFEE));
  ASSERT_NE(grid.Cell(7, 1).find('-'), std::string::npos);  // -160,800 yen
  EXPECT_GT(TextPixels(grid, 7, 1, QColor(255, 0, 0)), 5);
  // Heading of column 5: its hint, then the formula source and the heading.
  f.grids.results->MouseMove(5, 0, QPoint(1, 1));
  // The hints are indexed from 0 and the grid columns from 1, so column 5 has hint 4.
  EXPECT_EQ(w.Text(WindowText::StatusBar1), w.Context().window.ResultHints[4]);
  EXPECT_EQ(w.Text(WindowText::StatusBar2),
            w.Context().window.FormulaSourceText + CP932("[推定]数字です。"));
  // A row: the draw of its number.
  f.grids.results->MouseMove(3, 1, QPoint(1, 1));
  // The newest draw is the last of the table but stands in row 1 of the grid.
  const lottbl& last = f.mainWindow.tables[0].back();
  // The draw's text is spread over both bars. The second bar starts with an extra blank, which
  // substr(1) drops before the halves are joined; on an empty bar substr(1) would throw.
  EXPECT_EQ(w.Text(WindowText::StatusBar1) + w.Text(WindowText::StatusBar2).substr(1), " " + DrawHintText(last));
}

TEST(AnalysisGrids, StatusTextsAfterTheFilterAndTheHistoryUnchanged) {
  Plugged f;
  ui::TOrvexForm& w = f.Open();
  bool filtered = false;
  // Has to be armed before sbSelect is clicked: the flag is checked right after the click, so the
  // filter window must be served while the click is still being handled.
  testing::WhenShown<ui::TSelForm>([&](ui::TSelForm* sel) {
    // The leading blanks belong to the entry's text. If the entry were not found, findText would
    // give -1 and the box would be left with nothing selected.
    sel->cbPrz->setCurrentIndex(sel->cbPrz->findText(ToQ(CP932("  10百万円以上"))));
    sel->btnSelExe->click();
    filtered = true;
  });
  w.sbSelect->click();
  // Without this check the rest could pass on a grid that was never filtered.
  ASSERT_TRUE(filtered);
  StringGrid& grid = *w.StringGrid1;
  EXPECT_EQ(grid.RowCount(), 820);  // 819 draws
  EXPECT_EQ(w.Context().state.DrawHistory[0], f.mainWindow.tables[0]);
  for (int row : {1, 400, 819}) {
    f.grids.factor->MouseMove(2, row, QPoint(3, 3));
    // Packs the three date cells into one number like the draw's ymd: 2004, 4 and 6 give 20040406.
    const int ymd = std::stoi(grid.Cell(1, row)) * 10000 + std::stoi(grid.Cell(2, row)) * 100 +
                    std::stoi(grid.Cell(3, row));
    const auto& table = f.mainWindow.tables[0];
    // The draw is looked up by date because a row number says nothing about its place in the
    // table: the grid runs newest first and the filter has taken rows out.
    const auto draw = std::find_if(table.begin(), table.end(), [&](const lottbl& d) { return d.ymd == ymd; });
    ASSERT_NE(draw, table.end());
    EXPECT_EQ(w.Text(WindowText::StatusBar1), ui::SplitAtFirstPrize(" " + DrawHintText(*draw)).bar1) << row;
    EXPECT_EQ(w.Text(WindowText::StatusBar2), ui::SplitAtFirstPrize(" " + DrawHintText(*draw)).bar2) << row;
  }
  f.grids.factor->MouseMove(5, 0, QPoint(3, 3));
  EXPECT_EQ(w.Text(WindowText::StatusBar2), " " + w.Context().state.FactorNotes[0][4]);
}

TEST(AnalysisGrids, SwitchingColumnCountsKeepsSelectionsAndSortsWithinTheGrid) {
  Plugged f;
  ui::TOrvexForm& w = f.Open();
  auto& handlers = *f.grids.factor;
  // Row 0 is the heading and sorts by the column; a click on a row below it chooses the column for
  // the chart.
  handlers.MouseDown(216, 0, Qt::NoModifier);  // sort by the last MiniLoto column
  handlers.MouseDown(216, 5, Qt::NoModifier);
  EXPECT_EQ(f.chart.SeriesTitles.size(), 1u);
  w.sbOpnClick(1);  // Loto6: 223 columns
  ASSERT_EQ(w.StringGrid1->ColCount(), 224);
  w.cbDivine->setChecked(true);  // 226
  ASSERT_EQ(w.StringGrid1->ColCount(), 227);
  handlers.MouseDown(226, 0, Qt::NoModifier);
  handlers.MouseDown(225, 5, Qt::ControlModifier);
  // The notes now come from Loto6, so column 216, chosen under MiniLoto, is expected under its
  // Loto6 title. Titles are indexed from 0: columns 216 and 225 are notes 215 and 224.
  const auto& notes = w.Context().state.FactorNotes[1];
  EXPECT_EQ(f.chart.SeriesTitles, (std::vector<std::string>{notes[215], notes[224]}));
  w.cbDivine->setChecked(false);  // 223: column 225 stays chosen but is not charted
  handlers.MouseDown(3, 5, Qt::ControlModifier);
  // The choices are kept in click order, including column 225, which the narrower grid cannot
  // show.
  EXPECT_EQ(handlers.SelectedColumns, (std::vector<int>{216, 225, 3}));
  EXPECT_EQ(f.chart.SeriesTitles, (std::vector<std::string>{notes[215], notes[2]}));
  handlers.MouseDown(226, 0, Qt::NoModifier);  // beyond the grid now: nothing
  handlers.MouseMove(226, 0, QPoint(1, 1));
  EXPECT_EQ(w.Text(WindowText::StatusBar2), " ");
  // Even with the extra columns MiniLoto stops at 219, so the round trip shows that choices and
  // sort order outlive a grid that lacks their columns.
  w.sbOpnClick(0);  // MiniLoto: 216
  w.cbDivine->setChecked(true);  // 219
  w.sbOpnClick(1);
  EXPECT_EQ(w.StringGrid1->ColCount(), 227);
  handlers.MouseDown(4, 5, Qt::ControlModifier);  // 226 again: column 225 comes back
  // All four choices, 216, 225, 3 and 4, fit the grid again, and 225 returns to its old second
  // place.
  EXPECT_EQ(f.chart.SeriesTitles.size(), 4u);
  EXPECT_EQ(f.chart.SeriesTitles[1], notes[224]);
  // Column 226 was sorted once, ascending. Had the click made while it lay beyond the grid
  // counted, the order would have turned to descending.
  EXPECT_TRUE(handlers.FactorColumnSortOrder.Ascending(226));
}

TEST(AnalysisGrids, RowStatusFollowsTheRowsDrawWhenTheHistoryLostItsFirstRows) {
  // A run that stops on the factor screen leaves DrawHistory without the
  // draws it dropped for lack of history (17 for MiniLoto); the grid still
  // shows them.
  Plugged f;
  ui::TOrvexForm& w = f.Open();
  auto& history = w.Context().state.DrawHistory[0];
  // Only the window's copy is cut, so its positions are now 17 off, while the fixture's table
  // stays whole for the comparison.
  history.erase(history.begin(), history.begin() + 17);
  const auto& table = f.mainWindow.tables[0];
  StringGrid& grid = *w.StringGrid1;
  // The first row is the newest draw. The other is the fifth from the bottom, so its draw is among
  // the 17 erased and can't be found in DrawHistory.
  for (int row : {1, grid.RowCount() - 5}) {
    f.grids.factor->MouseMove(1, row, QPoint(2, 2));
    const int ymd = std::stoi(grid.Cell(1, row)) * 10000 + std::stoi(grid.Cell(2, row)) * 100 +
                    std::stoi(grid.Cell(3, row));
    const auto draw = std::find_if(table.begin(), table.end(), [&](const lottbl& d) { return d.ymd == ymd; });
    ASSERT_NE(draw, table.end());
    EXPECT_EQ(w.Text(WindowText::StatusBar1) + w.Text(WindowText::StatusBar2).substr(1),
              " " + DrawHintText(*draw));
  }
}

TEST(AnalysisGrids, MouseClicksOnHeadingsAndTheCornerSort) {
  Plugged f;
  ui::TOrvexForm& w = f.Open();
  StringGrid& grid = *w.StringGrid1;
  const DrawTable& history = f.mainWindow.tables[0];
  auto firstYear = [&] { return std::stoi(grid.Cell(1, 1)); };
  ASSERT_EQ(firstYear(), history.back().year);  // newest on top after showing
  // The corner button of a Qt table view is reachable only as a child object. This takes the first
  // button found, so it relies on the grid having no other before it.
  auto* corner = grid.findChild<QAbstractButton*>();
  ASSERT_NE(corner, nullptr);
  QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(firstYear(), history.front().year);  // oldest on top
  EXPECT_TRUE(w.Context().window.SortAscending);
  QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(firstYear(), history.back().year);
  // The heading of column 5 (moon distance): ascending, then descending.
  QHeaderView* head = grid.horizontalHeader();
  // Section 4 is grid column 5. The middle of the section is clicked because a press near its edge
  // would start resizing the column.
  const QPoint at(head->sectionViewportPosition(4) + head->sectionSize(4) / 2, head->height() / 2);
  QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, at);
  const double low = std::stod(grid.Cell(5, 1));
  EXPECT_LE(low, std::stod(grid.Cell(5, 2)));
  QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, at);
  EXPECT_GE(std::stod(grid.Cell(5, 1)), std::stod(grid.Cell(5, 2)));
  // Strictly greater than the smallest value, so a second click that changed nothing would be
  // noticed even though equal neighbours pass the check above.
  EXPECT_GT(std::stod(grid.Cell(5, 1)), low);
  EXPECT_FALSE(w.Context().window.SortAscending);
}

TEST(AnalysisGrids, HelpMenuAndFactorCharts) {
  Plugged f;
  ui::TOrvexForm& w = f.Open();
  EXPECT_EQ(w.VerseLines.size(), 26u);
  EXPECT_EQ(w.TipLines.size(), 95u);
  w.FFM1->trigger();
  // Guards the dereferences below: the value is empty until a help text has been shown.
  ASSERT_TRUE(w.LastFixedFont().has_value());
  EXPECT_EQ(w.LastFixedFont()->caption, ui::HelpTextOf(ui::HelpItem::Ffm).caption);
  EXPECT_EQ(w.LastFixedFont()->text, ui::HelpTextOf(ui::HelpItem::Ffm).text);
  EXPECT_EQ(w.LastFixedFont()->placement, 0);
  EXPECT_FALSE(w.LastFixedFont()->keepOpen);
  EXPECT_EQ(w.LastFixedFont()->pointSize, 9);

  const auto& notes = w.Context().state.FactorNotes[0];
  f.grids.factor->MouseDown(5, 3, Qt::NoModifier);  // a plain click charts one column
  EXPECT_EQ(f.chart.SeriesTitles, std::vector<std::string>{notes[4]});
  f.grids.factor->MouseDown(9, 3, Qt::ControlModifier);  // a Ctrl-click adds one
  EXPECT_EQ(f.chart.SeriesTitles, (std::vector<std::string>{notes[4], notes[8]}));
  EXPECT_TRUE(f.chart.isVisible());
}

}  // namespace
}  // namespace orvex
