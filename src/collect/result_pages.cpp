/*
 * Turns the tables of parsed pages into draw records. DrawsFromPageTables chooses a layout for a
 * table by the width of its first row and feeds the rows, in order, to the matching row parser. A
 * draw is spread over several rows, so the parsers share a DrawUnderConstruction: each row fills
 * its own fields, and FinishDraw emits and clears the record at the draw's last row. The row index
 * alone decides what a row means, so rows must be passed with their true position in the table.
 * Sorting and removal of duplicates come last.
 */
#include "collect/result_pages.h"

#include <algorithm>
#include <cstring>

#include "collect/internet.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex {

namespace {

bool IsLoto6(int game) { return game != 0; }

// A cell the row lacks reads as "".
const std::string& Cell(const std::vector<std::string>& cells, int i) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string empty;
  return i >= 0 && static_cast<std::size_t>(i) < cells.size() ? cells[static_cast<std::size_t>(i)]
                                                               : empty;
}

int Number(const std::string& text) { return MoneyTextToInt(text); }

// A winner count, prize or carry-over. Read as any number of the page, except
// that a plain run of digits too large for the field reads as -1 instead of
// 0: no valid draw holds a negative amount, so the draw is refused rather
// than saved with a wrong amount.
int Amount(const std::string& text) {
  // Full-width characters are converted first, so that the deletions and the integer test below
  // see plain ASCII digits.
  const std::string t = DeleteAll(DeleteAll(cp932::Trim(FullWidthToAscii(text)), ","), "\\");
  int value = 0;
  if (cp932::TryIntOf(t, value)) return value;
  // The test for empty text matters: find_first_not_of also gives npos for "", so a blank cell
  // would otherwise read as -1 and not go on to Number.
  if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) return -1;
  return Number(text);
}

// The cell with every "(", ")", "（" and "）" removed.
int Bracketed(const std::string& cell) {
  std::string s = DeleteAll(cell, "(");
  s = DeleteAll(s, ")");
  s = DeleteAll(s, CP932("（"));
  s = DeleteAll(s, CP932("）"));
  return Number(s);
}

// The cell without its unit and thousands separators.
int WithUnit(const std::string& cell, const std::string& unit) {
  // "1,234口" with the unit "口" becomes "1234" and gives 1234.
  return Amount(cp932::Trim(DeleteAll(DeleteAll(cell, unit), ",")));
}

int DrawNumberOf(const std::string& cell) {
  // "第123回" gives 123: only the text between the two marks is read.
  return Number(TextBetween(cp932::Trim(cell), CP932("第"), CP932("回")));
}

// A date cell "yyyy年m月d日". False when the date is rejected.
bool ReadDate(const std::string& cell, lottbl& d) {
  const std::string t = cp932::Trim(cell);
  // The year is the first four bytes, month and day lie between their marks: "2005年4月7日" gives
  // 2005, 4 and 7. The inner Trim allows for one-digit values padded with blanks.
  const int year = cp932::IntOf(t.substr(0, std::min<std::size_t>(4, t.size())));
  const int month = cp932::IntOf(cp932::Trim(TextBetween(t, CP932("年"), CP932("月"))));
  const int day = cp932::IntOf(cp932::Trim(TextBetween(t, CP932("月"), CP932("日"))));
  return SetDrawDate(d, year, month, day);
}

// The last row of a draw: the record goes out unless the draw was dropped.
void FinishDraw(DrawUnderConstruction& d, std::vector<lottbl>& out) {
  if (!d.dropped) out.push_back(d.draw);
  // Cleared for a dropped draw too, so that the flag does not carry over to the next draw of the
  // table.
  d = DrawUnderConstruction{};
}

}  // namespace

std::unique_ptr<char[]> JoinCellsToBuffer(const std::vector<std::string>& cells, int& size,
                                          char separator, bool noTrailing) {
  std::string joined;
  for (const auto& c : cells) {
    joined += c;
    joined += separator;
  }
  // The test guards pop_back, which is undefined on an empty string; an empty cell list gets here
  // with nothing joined.
  if (noTrailing && !joined.empty()) joined.pop_back();
  auto buffer = std::make_unique<char[]>(joined.size() + 1);
  std::memcpy(buffer.get(), joined.data(), joined.size());
  buffer[joined.size()] = '\0';
  // {"a", "b"} joined by a blank gives "a b" and size 4 with noTrailing, "a b " and size 5
  // without.
  size = static_cast<int>(joined.size() + 1);
  return buffer;
}

std::string JoinCells(const std::vector<std::string>& cells, char separator, bool noTrailing) {
  int size = 0;
  const auto buffer = JoinCellsToBuffer(cells, size, separator, noTrailing);
  return std::string(buffer.get(), static_cast<std::size_t>(size - 1));
}

void ParseBackNumberRow(int game, int row, const std::vector<std::string>& c,
                        DrawUnderConstruction& d, std::vector<lottbl>& out) {
  if (row <= 0) return;  // the heading row
  const int g = IsLoto6(game) ? 1 : 0;
  const int classes = g + 4;
  lottbl& r = d.draw;
  // Rows 1, 2 and 3 make the first draw, rows 4, 5 and 6 the second; the remainder 0 (the default
  // case) is a draw's third and last row.
  switch (row % 3) {
    case 1:
      r.drawNo = DrawNumberOf(Cell(c, 0));
      if (!ReadDate(Cell(c, 1), r)) {
        d.dropped = true;
      } else {
        r.game = g;
      }
      for (int i = 0; i < 3; ++i) r.numbers[i] = Number(Cell(c, 2 + i));
      if (g == 1) r.bonus = Bracketed(Cell(c, 5));
      // The winner counts follow the three numbers. Loto6 has its bonus in cell 5, so its five
      // classes start at cell 6 (5 + 1 + 0); MiniLoto's four start at cell 5.
      for (int k = 0; k < classes; ++k) r.winners[k] = WithUnit(Cell(c, 5 + g + k), CP932("口"));
      break;
    case 2:
      // The rest of the numbers: two for MiniLoto (cells 0 and 1, bonus in cell 2), three for
      // Loto6 (cells 0 to 2). Either way the prizes start at cell 3.
      for (int i = 0; i < 2 + g; ++i) r.numbers[3 + i] = Number(Cell(c, i));
      if (g == 0) r.bonus = Bracketed(Cell(c, 2));
      for (int k = 0; k < classes; ++k) r.prizes[k] = WithUnit(Cell(c, 3 + k), CP932("円"));
      break;
    default:
      if (g == 1) r.carryOver = WithUnit(Cell(c, 3), CP932("円"));
      FinishDraw(d, out);
      break;
  }
}

void ParseCurrentMonthRow(int game, int row, const std::vector<std::string>& cells,
                          DrawUnderConstruction& d, std::vector<lottbl>& out) {
  // A row with fewer than two cells adds nothing but keeps its place in the cycle, since the role
  // comes from the row index. The check also guarantees the c[0] written to further down.
  if (cells.size() < 2 || row < 0) return;
  const int g = IsLoto6(game) ? 1 : 0;
  // The row's place within its draw. In a Loto6 table, row 13 has role 2 (13 - 11): the numbers of
  // the second draw.
  const int role = row % (g == 1 ? 11 : 8);
  lottbl& r = d.draw;
  const int firstClassRow = g == 1 ? 4 : 3;
  // Class rows are roles 4 to 8 for Loto6 (4 + 1 + 3) and 3 to 6 for MiniLoto (3 + 0 + 3), one row
  // per class.
  const int lastClassRow = firstClassRow + g + 3;
  if (role == 0) {
    r.drawNo = DrawNumberOf(Cell(cells, 1));
  } else if (role == 1) {
    if (!ReadDate(Cell(cells, 1), r)) d.dropped = true;
  } else if (role == 2) {
    r.game = g;
    // Finds where the numbers start: the first of cells 0 to 6 with a nonzero integer. With a text
    // label in cell 0 and numbers from cell 1, s is 1, and MiniLoto's bonus is then read from cell
    // 6. If no cell qualifies, s stays 0.
    int s = 0;
    for (int i = 0; i <= 6; ++i) {
      if (cp932::IntOf(Cell(cells, i)) != 0) {
        s = i;
        break;
      }
    }
    for (int i = 0; i < g + 5; ++i) r.numbers[i] = Number(Cell(cells, s + i));
    if (g == 0) r.bonus = Bracketed(Cell(cells, s + 5));
  } else if (g == 1 && role == 3) {
    r.bonus = Bracketed(Cell(cells, 1));
  } else if (role >= firstClassRow && role <= lastClassRow) {
    const int k = role - firstClassRow;  // class k + 1
    std::vector<std::string> c = cells;
    // The label is replaced by a "#" marking where the count begins, so digits in the label are
    // not read. "1等", "5口", "1,234,500円" joins to "# 5口 1,234,500円": 5 winners, prize 1234500.
    // Joining the cells also makes it irrelevant how count and prize are split over them. The
    // change is made to a copy, as the caller's row is const.
    c[0].assign(1, '#');
    const std::string t = JoinCells(c, ' ', true);
    r.winners[k] = Amount(DeleteAll(cp932::Trim(TextBetween(t, "#", CP932("口"))), ","));
    r.prizes[k] = Amount(DeleteAll(cp932::Trim(TextBetween(t, CP932("口"), CP932("円"))), ","));
  } else if (g == 0 && role == 7) {
    FinishDraw(d, out);
  } else if (g == 1 && role == 10) {
    r.carryOver = WithUnit(Cell(cells, 1), CP932("円"));
    FinishDraw(d, out);
  }
}

void DrawsFromPageTables(const std::vector<page>& pages, std::vector<lottbl>& out, int game) {
  out.clear();
  out.reserve(128);
  for (const page& p : pages) {
    int t = 0, r = 0, c = 0;
    // A page without the heading cell is read from table 0; t is used only when the search
    // succeeded.
    const std::size_t first = FindCellText(p, CP932("回別"), t, r, c) ? static_cast<std::size_t>(t) : 0;
    for (std::size_t i = first; i < p.Tables.size(); ++i) {
      const PageTable& table = p.Tables[i];
      // Must come before the layout test, which looks at table[0].
      if (table.empty()) continue;
      const bool backNumbers = table[0].size() >= 3;
      DrawUnderConstruction draw;
      for (std::size_t row = 0; row < table.size(); ++row) {
        if (backNumbers) {
          ParseBackNumberRow(game, static_cast<int>(row), table[row], draw, out);
        } else {
          ParseCurrentMonthRow(game, static_cast<int>(row), table[row], draw, out);
        }
      }
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const lottbl& a, const lottbl& b) { return a.drawNo < b.drawNo; });
  DrawTable unique;
  // The sort has put records with equal draw numbers next to each other, in the order they were
  // read.
  UniqueDraws(out, unique, true);
  out = std::move(unique);
}

}  // namespace orvex
