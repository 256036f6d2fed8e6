/*
 * Checks the rules that turn a grid position and its text into colours, status texts, sort flags
 * and chart columns, mostly by calling the functions directly with tables of cases. Row 0 is the
 * heading and column 0 the row labels, so factor k stands in column k + 1. The families and blocks
 * that decide a tint come from small literals or from BuildFactorCatalogue, so a change of factor
 * order there moves the columns expected here. The last test paints a real StringGrid and reads
 * pixels back.
 */
#include "ui/grid_paint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <map>

#include "core/text/cp932.h"
#include "draw_samples.h"
#include "engine/factors/factor_catalogue.h"
#include "widgets/control_routines.h"
#include <QApplication>

namespace orvex::ui {
namespace {

using Groups = std::vector<std::vector<int>>;

// The catalogue's families of a game (windows as the game uses them).
Groups CatalogueGroups(int game, bool divine) {
  // BuildFactorCatalogue gets ctx alone, so the game, the divine flag and the windows must be set
  // before the call.
  AnalysisContext ctx;
  ctx.inputs.game = game;
  ctx.inputs.divine = divine;
  ctx.state.FactorWindows = FactorWindowsOfGame(game);
  BuildFactorCatalogue(ctx);
  return ctx.state.FactorGroups;
}

TEST(GridPaint, FamilyAndBlockOfFactorColumns) {
  // Each inner list is a family and each number the width of a block, 42 columns in all. Index 8
  // passes the blocks of 3 and 4 and lands in the third block, which covers 7 and 8; 9 starts the
  // next family, and 42 is the first index past the end.
  const Groups groups{{3, 4, 2}, {1, 1}, {31}};
  struct Case {
    int k;
    std::optional<FactorFamily> expected;
  };
  const Case cases[] = {{0, FactorFamily{0, 0}},  {2, FactorFamily{0, 0}}, {3, FactorFamily{0, 1}},
                        {8, FactorFamily{0, 2}},  {9, FactorFamily{1, 0}}, {10, FactorFamily{1, 1}},
                        {11, FactorFamily{2, 0}}, {41, FactorFamily{2, 0}}, {42, std::nullopt},
                        {-1, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(FamilyOfFactorColumn(groups, c.k), c.expected) << c.k;
  EXPECT_EQ(FamilyOfFactorColumn({}, 0), std::nullopt);
  // The catalogue covers exactly its factor columns.
  for (int game = 0; game < kGameCount; ++game)
    for (bool divine : {false, true}) {
      // The block widths must add up to FactorCount: one column too few fails the first check, one
      // too many the second.
      const Groups g = CatalogueGroups(game, divine);
      const int count = FactorCount(game, static_cast<int>(FactorWindowsOfGame(game).size()), divine);
      EXPECT_TRUE(FamilyOfFactorColumn(g, count - 1).has_value());
      EXPECT_FALSE(FamilyOfFactorColumn(g, count).has_value());
    }
}

TEST(GridPaint, FactorCellTintsAndSignColours) {
  const Groups mini = CatalogueGroups(0, true);
  const Groups loto6 = CatalogueGroups(1, false);
  struct Case {
    const char* what;
    int game;
    // Null is replaced by an empty catalogue when the case runs.
    const Groups* groups;
    int col;
    int row;
    const char* text;
    std::optional<CellPaint> expected;
  };
  // Named here because a case below keeps only a pointer into it, which must stay valid while the
  // table is used.
  const std::string rokuyo = CP932(" 大安");
  // Block b, counted from 0, lowers the colour bytes its family uses by 0x11 x (b + 1): the rokuyo
  // name in block 3 gives 0xFF - 0x44 = 0xBB, and window 16, the eighth block, gives 0xFF - 0x88 =
  // 0x77. Negative values are red, zero green and positive ones black; the rokuyo name is no
  // number and gets the colour of zero.
  const Case cases[] = {
      {"year: family 0, block 0", 0, &mini, 1, 1, "2013", CellPaint{0xEEFFFF, kColorBlack}},
      {"moon distance below the mean", 0, &mini, 5, 3, "  -15230", CellPaint{0xDDFFFF, kColorRed}},
      {"sun distance of exactly 0", 0, &mini, 8, 2, "     0.0", CellPaint{0xCCFFFF, kColorGreen}},
      {"rokuyo name: block 3", 0, &mini, 10, 2, rokuyo.c_str(), CellPaint{0xBBFFFF, kColorGreen}},
      {"MiniLoto repeats, window 2", 0, &mini, 13, 1, "   1", CellPaint{0xFFFFEE, kColorBlack}},
      {"MiniLoto neighbours, window 16 (block 8)", 0, &mini, 20, 1, "   2",
       CellPaint{0xFFFF77, kColorBlack}},
      {"MiniLoto sums, window 2: third tint", 0, &mini, 21, 1, "  31.5",
       CellPaint{0xEEFFEE, kColorBlack}},
      {"Loto6 carry-overs, window 2: green tint", 1, &loto6, 16, 1, "   1",
       CellPaint{0xFFEEFF, kColorBlack}},
      {"Loto6 sums after the carry-overs", 1, &loto6, 19, 1, "  40.0",
       CellPaint{0xEEFFEE, kColorBlack}},
      {"missing value: empty cell, untinted", 0, &mini, 13, 1, "", std::nullopt},
      {"heading row", 0, &mini, 3, 0, "  月齢  ", std::nullopt},
      {"row labels", 0, &mini, 0, 4, "R0004", std::nullopt},
      {"column no family covers", 0, &mini, 220, 1, "   3", std::nullopt},
      {"no catalogue", 0, nullptr, 1, 1, "2013", std::nullopt},
  };
  const Groups none;
  for (const Case& c : cases)
    EXPECT_EQ(FactorCellPaint(c.game, c.groups ? *c.groups : none, c.col, c.row, c.text), c.expected)
        << c.what;
  // Family 5 lowers the high byte as family 0 does, so tints are reused across families. Column
  // 219 is the last one covered, since 220 gave nothing above.
  EXPECT_EQ(FactorCellPaint(0, mini, 219, 1, "   3")->background,
            kColorWhite - 0x110000 * 4u);  // MiniLoto's digit counts of window 16: family 5, block 3
}

TEST(GridPaint, ResultCellStarsAndBalance) {
  const std::string& star = CP932("☆");
  const std::string five = star + star + star + star + star;
  const std::string predicted5 = CP932(" 3☆ 7☆12☆20☆28☆");  // stars after the numbers: no run
  struct Case {
    const char* what;
    int game;
    int col;
    std::string text;
    std::optional<CellPaint> expected;
  };
  // In column 5, b is the length of the star run for MiniLoto and one less, but not below 0, for
  // Loto6; the low byte is 0xEE - 0x11 x b. Five stars give 0xEE - 0x55 = 0x99 in MiniLoto and
  // 0xAA in Loto6. Column 6 lowers the middle byte by 0x11 per star whatever the game, so two
  // stars give 0xCC.
  const Case cases[] = {
      {"five stars, MiniLoto: b = 5", 0, 5, " 3 7 12 20 28 " + five, CellPaint{0xFFFF99, kColorBlack}},
      {"five stars, Loto6: b = 4", 1, 5, " 3 7 12 20 28 33 " + five, CellPaint{0xFFFFAA, kColorBlack}},
      {"one star, MiniLoto: b = 1", 0, 5, " 3 7 12 20 28 " + star, CellPaint{0xFFFFDD, kColorBlack}},
      {"one star, Loto6: b = 0", 1, 5, " 3 7 12 20 28 33 " + star, CellPaint{0xFFFFEE, kColorBlack}},
      {"scattered stars count as a run of one", 0, 5, predicted5, CellPaint{0xFFFFDD, kColorBlack}},
      {"six stars, Loto6", 1, 5, five + star, CellPaint{0xFFFF99, kColorBlack}},
      {"no star", 1, 5, " 3 7", CellPaint{0xFFFFEE, kColorBlack}},
      {"reference, two stars", 0, 6, star + star, CellPaint{0xFFCCFF, kColorBlack}},
      {"reference, one star", 1, 6, " 4 " + star + CP932("◎"), CellPaint{0xFFDDFF, kColorBlack}},
      {"reference, none", 0, 6, " 4 9", CellPaint{0xFFEEFF, kColorBlack}},
      {"negative balance", 0, 7, "  -12,400", CellPaint{kColorWhite, kColorRed}},
      {"positive balance", 0, 7, "   3,600", std::nullopt},
      {"drawn numbers", 0, 4, star, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ResultCellPaint(c.game, c.col, 3, c.text), c.expected) << c.what;
  EXPECT_EQ(ResultCellPaint(0, 5, 0, five), std::nullopt);  // heading
  EXPECT_EQ(ResultCellPaint(0, 0, 2, five), std::nullopt);  // row label
}

TEST(GridPaint, PlatformColoursKeepBlueInTheHighByte) {
  // QColor takes red first, so the bytes are turned round. Without that, the tints of families 0
  // and 1 would change places.
  EXPECT_EQ(ToQColor(0x110000), QColor(0, 0, 0x11));
  EXPECT_EQ(ToQColor(0xEEFFFF), QColor(0xFF, 0xFF, 0xEE));
  EXPECT_EQ(ToQColor(kColorRed), QColor(0xFF, 0, 0));
}

TEST(GridPaint, StatusTextsOfTheFactorGrid) {
  // Two draws; the grid shows them newest first (sorted), with dates in
  // columns 1 to 3 as the factor grid writes them.
  const DrawTable draws{testing::MakeDraw(0, 700, 2013, 3, 5), testing::MakeDraw(0, 701, 2013, 3, 12)};
  const auto summaries = MakeRowSummaries(draws);
  // Keys are {column, row}. Row 3 holds a date without a draw, and cells not listed read as empty.
  std::map<std::pair<int, int>, std::string> cells{
      {{1, 1}, "2013"}, {{2, 1}, " 3"}, {{3, 1}, "12"}, {{1, 2}, "2013"}, {{2, 2}, " 3"}, {{3, 2}, " 5"},
      {{1, 3}, "2012"}, {{2, 3}, " 1"}, {{3, 3}, " 1"}};
  const CellReader cell = [&](int c, int r) { return cells.count({c, r}) ? cells[{c, r}] : std::string(); };
  const std::vector<std::string> notes{"year", "month", "day"};

  const std::string hint701 = " " + DrawHintText(draws[1]);
  const int at = cp932::Pos(CP932("金1"), hint701);
  // Pos counts from 1 and gives 0 when nothing is found; the second substr below would then start
  // out of range and throw, so the test stops here.
  ASSERT_GT(at, 0);
  const StatusTexts row1{hint701.substr(0, at - 1), " " + hint701.substr(at - 1)};
  const std::string sortHint =
      CP932(" 見出し行をクリックすると列要素を行単位でソートします。※見出し行左端は、データ順を反転します。");
  struct Case {
    int col, row;
    StatusTexts expected;
  };
  // Row 1 shows 2013/3/12 and so must find draws[1], although it is the first row. Heading column
  // 2 takes notes[1].
  const Case cases[] = {
      {2, 1, row1},                                   // the row's own draw, not the draw at its position
      {5, 3, {"", " "}},                              // no draw of that date
      {2, 0, {sortHint, " month"}},                   // heading
      {4, 0, {sortHint, " "}},                        // heading beyond the notes
      {0, 2, {}}, {-1, 2, {}}, {2, -1, {}},           // outside the data columns
  };
  for (const Case& c : cases)
    EXPECT_EQ(FactorGridStatus(c.col, c.row, cell, summaries, notes), c.expected) << c.col << "," << c.row;
  // Row 2 shows the older draw: found by its date, whatever its place.
  EXPECT_EQ(FactorGridStatus(1, 2, cell, summaries, notes), SplitAtFirstPrize(" " + DrawHintText(draws[0])));
  // Without a first prize in the text, all of it goes to the second bar.
  EXPECT_EQ(SplitAtFirstPrize("abc"), (StatusTexts{"", " abc"}));
}

TEST(GridPaint, StatusTextsOfTheResultsGrid) {
  const DrawTable history{testing::MakeDraw(1, 540, 2013, 3, 7), testing::MakeDraw(1, 541, 2013, 3, 14)};
  // " 541" with its leading blank must be read as draw number 541, and 9999 fits no draw.
  const CellReader cell = [](int c, int r) {
    return c == 1 && r == 1 ? std::string(" 541") : c == 1 && r == 2 ? std::string("9999") : std::string();
  };
  const AnalysisWindowData w = AnalysisWindowData::Defaults();
  const std::string source = CP932("予想式Ｎｏ.1の");
  const std::string hint = " " + DrawHintText(history[1]);
  const int at = cp932::Pos(CP932("金1"), hint);
  struct Case {
    int col, row;
    StatusTexts expected;
  };
  // Hints and headings are indexed by column - 1. Columns 5 and 7 also name the formula's source
  // in the second bar, while column 2 leaves that bar empty.
  const Case cases[] = {
      {5, 0, {w.ResultHints[4], source + CP932("[推定]数字です。")}},
      {7, 0, {w.ResultHints[6], source + w.ResultHeadings[6] + CP932("です。")}},
      {2, 0, {w.ResultHints[1], ""}},
      {3, 1, {hint.substr(0, at - 1), " " + hint.substr(at - 1)}},
      {3, 2, {"", " "}},
      {0, 1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResultGridStatus(c.col, c.row, cell, history, w.ResultHints, w.ResultHeadings, source), c.expected)
        << c.col << "," << c.row;
  // Column 5 would read element 4 of an empty list, so the size has to be tested before indexing.
  EXPECT_EQ(ResultGridStatus(5, 0, cell, history, {}, {}, source), StatusTexts{});  // no hints yet
}

TEST(GridPaint, HeadingSortOrderPerColumnGrowsWithTheGrid) {
  ColumnSortOrder order;
  // Flip changes the flag and returns its new value, so these lines depend on each other. A new
  // column starts as descending, which makes its first click ascending.
  EXPECT_EQ(order.Flip(5, 217), true);   // first click: ascending
  EXPECT_EQ(order.Flip(5, 217), false);  // second: descending
  EXPECT_EQ(order.Flip(0, 217), true);
  EXPECT_EQ(order.Flip(-1, 217), std::nullopt);  // outside the columns: nothing
  EXPECT_EQ(order.Flip(217, 217), std::nullopt);
  EXPECT_EQ(order.Size(), 217u);
  EXPECT_EQ(order.Flip(226, 227), true);  // the grid grew (calendar factors)
  EXPECT_EQ(order.Size(), 227u);
  EXPECT_TRUE(order.Ascending(0));
  EXPECT_FALSE(order.Ascending(5));
  // Column 5 was left descending, so its third flip gives ascending, although the grid is now
  // narrower than the list.
  EXPECT_EQ(order.Flip(5, 224), true);  // kept across a shrink
  EXPECT_FALSE(order.Ascending(500));
}

TEST(GridPaint, ChartColumnsStayWithinTheFactorCount) {
  const std::vector<int> chosen{225, 3, 224};
  EXPECT_EQ(ChartColumnsWithin(chosen, 226), chosen);
  EXPECT_EQ(ChartColumnsWithin(chosen, 223), std::vector<int>{3});
  // Column 0 holds the row labels, so 1 is the smallest column kept.
  EXPECT_EQ(ChartColumnsWithin({0, -2, 1}, 216), std::vector<int>{1});
}

TEST(GridPaint, StringGridDrawsTheTints) {
  AnalysisContext ctx;
  ctx.inputs.game = 0;
  // Columns 1 and 2 form family 0, columns 3 and 4 the two blocks of family 1.
  ctx.state.FactorGroups = {{2}, {1, 1}};
  StringGrid grid;
  std::vector<std::string> heads{"a", "b", "c", "d"}, rowNames;
  TableToGrid({{"2013", "  -5", "", ""}, {"   0", "", "   7", ""}}, grid, nullptr, true, false, heads,
              rowNames);
  // ctx is declared before grid, so it outlives the tint function handed to the grid.
  grid.SetTintFunction(FactorGridTint(ctx));
  grid.resize(400, 200);
  grid.show();
  // Lets the show and layout events through before cells are measured and grabbed.
  QApplication::processEvents();
  const QImage image = grid.viewport()->grab().toImage();
  auto sample = [&](int col, int row) {
    // The model has no heading row or label column, hence the - 1 on both. The point lies two
    // pixels inside the lower right corner, to hit background rather than text; widget and image
    // coordinates agree only at a device pixel ratio of 1.
    const QRect r = grid.visualRect(grid.model()->index(row - 1, col - 1));
    return QColor(image.pixel(r.right() - 2, r.bottom() - 2));
  };
  EXPECT_EQ(sample(1, 1), QColor(0xFF, 0xFF, 0xEE));  // family 0
  EXPECT_EQ(sample(3, 2), QColor(0xEE, 0xFF, 0xFF));  // family 1, block 0 (red taken)
  EXPECT_EQ(sample(4, 2), QColor(0xFF, 0xFF, 0xFF));  // missing value: untinted
}

}  // namespace
}  // namespace orvex::ui
