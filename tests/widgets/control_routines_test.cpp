#include "widgets/control_routines.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <QScrollBar>
#include <QHeaderView>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/text/cp932.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/string_grid.h"
#include "qt_test_app.h"
#include "test_support.h"
#include "widgets/timed_popup.h"

namespace orvex {
namespace {

using Names = std::vector<std::string>;

// The column shows the text whole: its width leaves the cell's inset of 2
// pixels, 1 on the right and the grid line.
bool ShowsWhole(const StringGrid& grid, int col, const std::string& text) {
  const int needed = QFontMetrics(grid.font()).horizontalAdvance(ToQ(text)) + 4;
  if (grid.ColWidth(col) >= needed) return true;
  ADD_FAILURE() << "column " << col << " is " << grid.ColWidth(col) << " px, needs " << needed;
  return false;
}

TEST(TableToGrid, EmptyTablesLeaveTheClearedGrid) {
  for (const TextTable& table : {TextTable{}, TextTable{{}, {}, {}}}) {
    StringGrid grid;
    grid.SetRowCount(5);
    grid.SetColCount(4);
    grid.SetCell(2, 3, "x");
    Names cols{"a"}, rows{"b"};
    TableToGrid(table, grid, nullptr, true, true, cols, rows);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.Cell(1, 0), "*");
    EXPECT_EQ(grid.Cell(0, 1), "*");
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(cols, Names{"a"});  // untouched
  }
}

// Counts the events of one type that reach a watched object.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

// A fill of a shown grid tells its views once, not per row (a view told of
// every row lays out its heads again each time), and the shown bar steps
// through the rows without painting at each percent; the cells and the bar
// end as the fill leaves them.
TEST(TableToGrid, AShownFillTellsTheViewsOnceAndPaintsTheBarAtItsEnd) {
  QWidget window;
  StringGrid grid(&window);
  QProgressBar bar(&window);
  bar.move(0, 300);
  window.resize(400, 400);
  window.show();
  testing::Pump(20);
  TextTable table;
  for (int i = 0; i < 300; ++i) table.push_back({std::to_string(i), "x"});
  QAbstractItemModel* model = grid.model();
  int dataSignals = 0, headSignals = 0;
  QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++dataSignals; });
  QObject::connect(model, &QAbstractItemModel::headerDataChanged, [&] { ++headSignals; });
  EventCounter barPaints(&bar, QEvent::Paint);
  Names cols{"a", "b"}, rows;
  TableToGrid(table, grid, &bar, true, false, cols, rows);
  EXPECT_EQ(dataSignals, 1);
  EXPECT_LE(headSignals, 2);  // the head row and the head column
  EXPECT_EQ(barPaints.count, 0);
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(grid.Cell(1, 300), "299");
  EXPECT_EQ(grid.Cell(0, 300), "R300");
  EXPECT_EQ(model->headerData(299, Qt::Vertical).toString(), "R300");
  testing::Pump(20);
  EXPECT_GE(barPaints.count, 1);  // painted once the fill is over
}

TEST(TableToGrid, RowHeadsArePaddedToTheDigitsOfTheRowCount) {
  struct Case {
    int rows;
    const char* first;
    const char* last;
  };
  for (const Case& c : {Case{9, "R1", "R9"}, Case{10, "R01", "R10"}, Case{150, "R001", "R150"}}) {
    StringGrid grid;
    grid.SetFontSize(9);
    TextTable table(static_cast<std::size_t>(c.rows), std::vector<std::string>{"1"});
    Names cols, rows;
    TableToGrid(table, grid, nullptr, true, false, cols, rows);
    ASSERT_EQ(grid.RowCount(), c.rows + 1);
    EXPECT_EQ(grid.Cell(0, 1), c.first);
    EXPECT_EQ(grid.Cell(0, c.rows), c.last);
    EXPECT_EQ(rows.front(), c.first);
    EXPECT_EQ(rows.back(), c.last);
    // Head column: at least (digits of the row count + 1) x f, and the
    // last head whole.
    EXPECT_GE(grid.ColWidth(0), (static_cast<int>(std::string(c.last).size())) * 9);
    EXPECT_TRUE(ShowsWhole(grid, 0, c.last));
  }
}

TEST(TableToGrid, SizesComeFromPointSizeAndByteLengths) {
  StringGrid grid;
  grid.SetFontSize(10);
  // Rows of different lengths; a full-width text counts two bytes per character.
  const TextTable table = {{"1", CP932("日本語"), "abc"}, {"12345"}};
  Names cols{" Year ", "Name"};  // two names for three columns
  Names rows{"first", "  second  "};
  TableToGrid(table, grid, nullptr, false, false, cols, rows);

  EXPECT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(3, 2), "");  // shorter row: empty cell
  EXPECT_EQ(grid.Cell(1, 0), "Year");  // trimmed head
  EXPECT_EQ(grid.Cell(3, 0), "");      // no name given
  EXPECT_EQ(cols.size(), 3u);
  EXPECT_EQ(grid.Cell(0, 2), "  second  ");  // row names untrimmed in the cells
  // Widths: (f - 2) x max(longest text + 1, head length) where the texts
  // fit in that; a wider text widens its column.
  EXPECT_EQ(grid.ColWidth(1), 8 * 6);
  EXPECT_EQ(grid.ColWidth(2), 8 * 7);
  EXPECT_EQ(grid.ColWidth(3), 8 * 4);
  // Head column: at least the rule's width from the longest trimmed row
  // name, and wide enough for the untrimmed name it shows.
  EXPECT_GE(grid.ColWidth(0), 8 * 6);
  EXPECT_TRUE(ShowsWhole(grid, 0, "  second  "));
  EXPECT_EQ(grid.RowHeight(1), 2 * 10 - 2);
  EXPECT_EQ(grid.RowHeight(2), 18);

  // Numbered columns: heads C1.., stored back, width without the extra byte.
  Names cols2, rows2;
  TableToGrid(table, grid, nullptr, true, true, cols2, rows2);
  EXPECT_EQ(cols2, (Names{"C1", "C2", "C3"}));
  EXPECT_EQ(grid.Cell(2, 0), "C2");
  EXPECT_GE(grid.ColWidth(1), 8 * 5);
  EXPECT_TRUE(ShowsWhole(grid, 1, "12345"));
  EXPECT_GE(grid.ColWidth(3), 8 * 3);
  EXPECT_TRUE(ShowsWhole(grid, 3, "abc"));
}

// The byte rule is the least width; a column is widened to its widest value
// and head, so that no number or heading shows cut.
TEST(TableToGrid, ColumnsShowTheirWidestValueAndHeadWhole) {
  StringGrid grid;
  grid.SetFontSize(9);
  const TextTable table = {{"1059361065", "1", CP932("6円")}, {"0", "2", CP932("-160800円")}};
  Names cols{CP932("繰越"), "CO/2", CP932("理論収支累計")};
  Names rows;
  TableToGrid(table, grid, nullptr, true, false, cols, rows);
  EXPECT_TRUE(ShowsWhole(grid, 1, "1059361065"));
  EXPECT_TRUE(ShowsWhole(grid, 2, "CO/2"));
  EXPECT_TRUE(ShowsWhole(grid, 3, CP932("理論収支累計")));
  EXPECT_TRUE(ShowsWhole(grid, 3, CP932("-160800円")));
  EXPECT_GE(grid.ColWidth(1), 7 * 11);  // never below the rule
  EXPECT_GE(grid.ColWidth(2), 7 * 4);
}

TEST(TableToGrid, ServesEventsAndResetsTheBar) {
  StringGrid grid;
  QProgressBar bar;
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  TextTable table(20, std::vector<std::string>{"x", "y"});
  Names cols, rows;
  TableToGrid(table, grid, &bar, true, false, cols, rows);
  EXPECT_TRUE(timerRan);
  EXPECT_EQ(bar.maximum(), 20);
  EXPECT_EQ(bar.value(), 0);
}

TEST(TableToGrid, FillsAFactorSizedGrid) {
  // The factor grid: over 2,000 rows by more than 220 columns.
  TextTable table(2100, std::vector<std::string>(228, " 12.5"));
  StringGrid grid;
  Names cols, rows;
  TableToGrid(table, grid, nullptr, true, false, cols, rows);
  EXPECT_EQ(grid.RowCount(), 2101);
  EXPECT_EQ(grid.ColCount(), 229);
  EXPECT_EQ(grid.Cell(228, 2100), " 12.5");
  EXPECT_EQ(grid.Cell(0, 2100), "R2100");
}

TEST(TableToGrid, AGivenAwayTableFillsTheGridAsACopiedOne) {
  // Enough rows for the rows to be measured in several parts; the widest
  // texts (double-byte and plain) far down, rows of different lengths.
  TextTable table(700, std::vector<std::string>{"1", "", CP932("甲子"), "22"});
  table[650][0] = "1059361065";
  table[600][2] = CP932("癸亥癸亥癸亥");
  table[300].resize(1);
  table[499].push_back(CP932("ｱｲｳ"));
  const TextTable original = table;
  StringGrid copied, moved;
  copied.SetFontSize(9);
  moved.SetFontSize(9);
  Names cols1{"A", "B", "C", "D", "E"}, cols2 = cols1, rows1, rows2;
  TableToGrid(original, copied, nullptr, true, false, cols1, rows1);
  TableToGrid(std::move(table), moved, nullptr, true, false, cols2, rows2);
  ASSERT_EQ(moved.RowCount(), copied.RowCount());
  ASSERT_EQ(moved.ColCount(), copied.ColCount());
  for (int row = 0; row < copied.RowCount(); ++row) EXPECT_EQ(moved.RowTexts(row), copied.RowTexts(row)) << row;
  for (int col = 0; col < copied.ColCount(); ++col) EXPECT_EQ(moved.ColWidth(col), copied.ColWidth(col)) << col;
  EXPECT_EQ(rows2, rows1);
  EXPECT_EQ(cols2, cols1);
  EXPECT_EQ(copied.Cell(1, 651), "1059361065");
  EXPECT_EQ(copied.Cell(0, 301), "R301");
  EXPECT_EQ(copied.Cell(2, 301), "");
  EXPECT_EQ(copied.Cell(5, 500), CP932("ｱｲｳ"));
  EXPECT_TRUE(ShowsWhole(copied, 1, "1059361065"));
  EXPECT_TRUE(ShowsWhole(copied, 3, CP932("癸亥癸亥癸亥")));
  EXPECT_TRUE(ShowsWhole(copied, 5, CP932("ｱｲｳ")));
}

std::vector<std::string> Keys(const TextTable& t) {
  std::vector<std::string> k;
  for (const auto& r : t) k.push_back(r.empty() ? "" : r[0]);
  return k;
}

TEST(SortTableByColumn, OrdersNumbersByValueAndTextsByBytes) {
  struct Case {
    std::vector<std::string> keys;
    bool ascending;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"10", "9", "100"}, true, {"9", "10", "100"}},
      {{"b", "a", "C"}, true, {"C", "a", "b"}},
      {{"5", ""}, true, {"", "5"}},
      {{" 2.5 ", "-1", "1e1"}, true, {"-1", " 2.5 ", "1e1"}},
      {{"10", "9", "100"}, false, {"100", "10", "9"}},
      {{"ab", "a", "abc"}, true, {"a", "ab", "abc"}},
      {{CP932("日"), "z"}, true, {"z", CP932("日")}},  // bytes above 0x7F come after ASCII
  };
  for (const Case& c : cases) {
    TextTable t;
    for (const auto& k : c.keys) t.push_back({k});
    SortTableByColumn(t, 0, c.ascending);
    EXPECT_EQ(Keys(t), c.expected);
  }
}

TEST(SortTableByColumn, NumbersReadTheSameUnderADecimalCommaLocale) {
  // Qt sets the user's locale at start; a German or French LC_NUMERIC must not
  // make "2.5" read as 2 (and equal to "2.9").
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
      comma = true;
      break;
    }
  // None installed: compile one from the system's locale sources into a
  // private folder (localedef and the sources come with Debian's libc-bin and
  // locales packages).
  std::optional<testing::TempDir> compiled;
  if (!comma && std::system("command -v localedef >/dev/null 2>&1") == 0) {
    compiled.emplace();
    const std::string out = compiled->file("de_DE.UTF-8");
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + out + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0 || std::filesystem::exists(out + "/LC_NUMERIC")) {
      ::setenv("LOCPATH", compiled->path().c_str(), 1);
      comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") &&
              std::string(std::localeconv()->decimal_point) == ",";
    }
  }
  if (!comma) {
    std::setlocale(LC_NUMERIC, saved.c_str());
    ::unsetenv("LOCPATH");
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  TextTable t = {{"2.9"}, {"2.5"}, {"10"}, {"2.7"}};
  SortTableByColumn(t, 0, true);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ::unsetenv("LOCPATH");
  EXPECT_EQ(Keys(t), (std::vector<std::string>{"2.5", "2.7", "2.9", "10"}));
}

TEST(SortTableByColumn, IsStableAndKeepsWholeRows) {
  TextTable t = {{"2", "a"}, {"1", "b"}, {"2", "c"}, {"1", "d"}, {}, {"0"}};
  SortTableByColumn(t, 0, true);
  // A row without texts has the empty key, which comes before "0" (the empty
  // text does not convert, so the texts decide).
  EXPECT_EQ(t, (TextTable{{}, {"0"}, {"1", "b"}, {"1", "d"}, {"2", "a"}, {"2", "c"}}));
  // A column that some rows lack: the missing cell counts as empty.
  TextTable u = {{"x", "3"}, {"y"}, {"z", "1"}};
  SortTableByColumn(u, 1, true);
  EXPECT_EQ(u, (TextTable{{"y"}, {"z", "1"}, {"x", "3"}}));
}

TEST(SortTableByColumn, MixedColumnStillGivesAPermutation) {
  // Numbers and texts mixed: the pairwise rule is no consistent order; the
  // sort must still give back every row exactly once.
  TextTable t;
  const char* keys[] = {"10", "a", "9", "", "100", "B", " 5", "x1", "-3", "Z", "2", "10"};
  for (int rep = 0; rep < 20; ++rep)
    for (const char* k : keys) t.push_back({k, std::to_string(t.size())});
  TextTable sorted = t;
  SortTableByColumn(sorted, 0, true);
  auto a = t, b = sorted;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

TEST(SortGridByColumn, MovesWholeRowsAndKeepsTheHeads) {
  StringGrid grid;
  const TextTable table = {{"3", "c"}, {"1", "a"}, {"2", "b"}};
  Names cols{"n", "s"}, rows;
  TableToGrid(table, grid, nullptr, true, false, cols, rows);
  SortGridByColumn(grid, 1, true);
  EXPECT_EQ(grid.Cell(1, 0), "n");
  EXPECT_EQ(grid.RowTexts(1), (std::vector<std::string>{"R2", "1", "a"}));
  EXPECT_EQ(grid.RowTexts(3), (std::vector<std::string>{"R1", "3", "c"}));
  // Column 0 sorts the row labels back into draw order, descending here.
  SortGridByColumn(grid, 0, false);
  EXPECT_EQ(grid.Cell(0, 1), "R3");
  EXPECT_EQ(grid.Cell(2, 1), "b");
}

TEST(UpdateColumnSelection, AltOrCtrlAddsOtherwiseReplaces) {
  for (Qt::KeyboardModifier add : {Qt::AltModifier, Qt::ControlModifier}) {
    std::vector<int> sel;
    UpdateColumnSelection(3, Qt::NoModifier, sel);
    UpdateColumnSelection(5, add, sel);
    UpdateColumnSelection(3, add, sel);
    EXPECT_EQ(sel, (std::vector<int>{3, 5}));
    UpdateColumnSelection(7, Qt::ShiftModifier, sel);
    EXPECT_EQ(sel, (std::vector<int>{7}));
  }
}

TEST(FlashGridFixedColor, PaintsTheFixedCellsInTheFlashColourThenRestores) {
  StringGrid grid;
  Names cols, rows;
  TableToGrid({{"1", "2"}, {"3", "4"}}, grid, nullptr, true, false, cols, rows);
  grid.resize(300, 200);
  grid.show();
  testing::Pump(30);
  // What the fixed row and column are painted with while the call runs.
  struct PaintSpy : QObject {
    StringGrid* grid = nullptr;
    std::vector<QColor> painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted.push_back(grid->FixedColor());
      return false;
    }
  } spy;
  spy.grid = &grid;
  grid.horizontalHeader()->viewport()->installEventFilter(&spy);
  grid.verticalHeader()->viewport()->installEventFilter(&spy);
  FlashGridFixedColor(grid, Qt::gray, Qt::red);
  EXPECT_EQ(std::count(spy.painted.begin(), spy.painted.end(), QColor(Qt::red)), 2);
  EXPECT_EQ(grid.FixedColor(), QColor(Qt::gray));
}

TEST(CheckHalfWidthDigits, AcceptsDigitsAndWarnsOtherwise) {
  for (const std::string& ok : {std::string("2013"), std::string("")}) EXPECT_TRUE(CheckHalfWidthDigits(ok));

  for (const std::string& bad : {CP932("２０１３"), std::string("20 13"), std::string("-5")}) {
    std::string shown;
    testing::WhenShown<TMsgPopForm>([&](TMsgPopForm* f) {
      shown = f->Msg;
      EXPECT_EQ(f->ShowTimeMs, 1000);
      EXPECT_EQ(f->FontSize, 9);
      EXPECT_EQ(f->Margin, 3);
      EXPECT_EQ(f->MsgAlignment, TextAlignment::Center);
      EXPECT_FALSE(f->ShowNoMore);
    });
    EXPECT_FALSE(CheckHalfWidthDigits(bad));
    EXPECT_EQ(shown, CP932("数字を半角文字で入力して下さい。"));
  }
}

TEST(ControlText, LinesAndShowing) {
  QPlainTextEdit edit;
  LinesToControlText({"a", CP932("日本"), ""}, &edit);
  EXPECT_EQ(edit.blockCount(), 3);
  EXPECT_EQ(FromQ(edit.document()->findBlockByNumber(1).text()), CP932("日本"));

  QWidget window;
  auto* label = new QLabel(&window);
  label->hide();
  window.show();
  ShowControlText(label, CP932("接続中"));
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(FromQ(label->text()), CP932("接続中"));
  // A text that looks like markup is shown as it stands, as the platform's
  // labels show it.
  ShowControlText(label, "<b>404</b> Not Found");
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(Scrolling, OneStepEach) {
  StringGrid grid;
  grid.resize(300, 200);
  TextTable table(300, std::vector<std::string>(40, "12345678"));
  Names cols, rows;
  TableToGrid(table, grid, nullptr, true, false, cols, rows);
  grid.show();
  testing::Pump(20);
  ScrollPageDown(&grid);
  const int afterPage = grid.TopRow();
  EXPECT_GT(afterPage, 1);
  ScrollPageUp(&grid);
  EXPECT_LT(grid.TopRow(), afterPage);
  grid.SetTopRow(200);
  ScrollToTop(&grid);
  EXPECT_EQ(grid.TopRow(), 1);
  ScrollToRightEnd(&grid);
  EXPECT_EQ(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->maximum());
  ScrollToLeftEnd(&grid);
  EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace orvex
