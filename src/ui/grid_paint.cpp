/*
 * Turns cell texts and the engine's catalogue into colours and status-bar strings. For painting, a
 * grid calls the function built by AsTint, which asks FactorCellPaint or ResultCellPaint for
 * platform colours and converts them to Qt colours at the end; an empty result leaves the cell to
 * the grid. For the mouse, the two status functions find the draw behind a row and pass its
 * summary through SplitAtFirstPrize. ColumnSortOrder is the one piece here that keeps state
 * between calls.
 */
#include "ui/grid_paint.h"

#include <charconv>

#include "core/text/cp932.h"

namespace orvex::ui {

QColor ToQColor(PlatformColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// Walks the families by total width first and looks at single blocks once the family holding k is
// found. With groups {{2,3},{4}}, k = 3 passes the block 0..1 and lands in family 0, block 1; k =
// 5 gives family 1, block 0; k = 9 lies past the end and gives nothing. A family of width 0 covers
// no column but still counts in the family index.
std::optional<FactorFamily> FamilyOfFactorColumn(const std::vector<std::vector<int>>& groups,
                                                 int k) {
  if (k < 0) return std::nullopt;
  int familyStart = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    int width = 0;
    for (int w : groups[g]) width += w;
    if (familyStart + width > k) {
      int blockStart = familyStart;
      for (std::size_t j = 0; j < groups[g].size(); ++j) {
        if (blockStart + groups[g][j] > k)
          return FactorFamily{static_cast<int>(g), static_cast<int>(j)};
        blockStart += groups[g][j];
      }
    }
    familyStart += width;
  }
  return std::nullopt;
}

PlatformColor SignColor(const std::string& text) {
  const std::string t = cp932::Trim(text);
  double value = 0;
  const char* end = t.data() + t.size();
  const auto [ptr, ec] = std::from_chars(t.data(), end, value);
  // The number must fill the whole trimmed text, so "3x" is green rather than black. from_chars
  // ignores the locale and takes no leading plus sign, so "+3" is green as well.
  if (t.empty() || ec != std::errc() || ptr != end) return kColorGreen;
  if (value < 0) return kColorRed;
  if (value > 0) return kColorBlack;
  return kColorGreen;
}

std::optional<CellPaint> FactorCellPaint(int game, const std::vector<std::vector<int>>& groups,
                                         int col, int row, const std::string& text) {
  // The range check on game comes before it is used as a row index of FactorTintBase; the check on
  // the family below does the same for the column.
  if (col <= 0 || row <= 0 || text.empty() || game < 0 || game >= kGameCount) return std::nullopt;
  const auto family = FamilyOfFactorColumn(groups, col - 1);
  if (!family || family->family >= kTintFamilies) return std::nullopt;
  CellPaint paint;
  // Each tint channel is 0x11 or 0, so 15 blocks (15 x 0x11 = 0xFF) bring a channel down to 0
  // without borrowing from its neighbour. Game 0, family 0, block 1: 0xFFFFFF - 2 x 0x110000 =
  // 0xDDFFFF.
  paint.background = kColorWhite - FactorTintBase[game][family->family] *
                                       static_cast<PlatformColor>(family->block + 1);
  paint.text = SignColor(text);
  return paint;
}

namespace {

bool Holds(const std::string& text, const std::string& part) { return cp932::Pos(part, text) > 0; }

// The longest run of stars, testing 6, 5, ... 1 in that order.
int StarRun(const std::string& text) {
  const std::string& star = CP932("☆");
  // Longest first, because a text with three stars also holds runs of two and one.
  for (int n = 6; n >= 1; --n) {
    std::string run;
    for (int i = 0; i < n; ++i) run += star;
    if (Holds(text, run)) return n;
  }
  return 0;
}

}  // namespace

std::optional<CellPaint> ResultCellPaint(int game, int col, int row, const std::string& text) {
  if (col <= 0 || row <= 0) return std::nullopt;
  CellPaint paint;
  switch (col) {
    case 5: {
      const int s = StarRun(text);
      // No stars must stay 0: for game 1 the subtraction would give -1, and the unsigned product
      // below would wrap and lighten the cell to 0xFFFFFF. Three stars in game 1 give b = 2 and
      // 0xFFFFEE - 0x22 = 0xFFFFCC.
      const int b = s > 0 ? s - game : 0;
      paint.background = 0xFFFFEE - static_cast<PlatformColor>(b) * 0x11;
      return paint;
    }
    case 6: {
      // The pair is tested before the single star, which it contains. Two stars give 0xFFEEFF -
      // 0x2200 = 0xFFCCFF.
      const int b = Holds(text, CP932("☆☆")) ? 2 : Holds(text, CP932("☆")) ? 1 : 0;
      paint.background = 0xFFEEFF - static_cast<PlatformColor>(b) * 0x1100;
      return paint;
    }
    case 7:
      if (!Holds(text, "-")) return std::nullopt;
      paint.text = kColorRed;
      return paint;
    default:
      return std::nullopt;
  }
}

namespace {

StringGrid::TintFunction AsTint(std::function<std::optional<CellPaint>(int, int, const std::string&)> f) {
  return [f = std::move(f)](int col, int row, const std::string& text, CellColors& colors) {
    const auto paint = f(col, row, text);
    // False is returned before colors is touched, so the caller's values stay as they were.
    if (!paint) return false;
    colors.background = ToQColor(paint->background);
    colors.text = ToQColor(paint->text);
    return true;
  };
}

}  // namespace

StringGrid::TintFunction FactorGridTint(const AnalysisContext& ctx) {
  return AsTint([&ctx](int col, int row, const std::string& text) {
    return FactorCellPaint(ctx.inputs.game, ctx.state.FactorGroups, col, row, text);
  });
}

StringGrid::TintFunction ResultGridTint(const AnalysisContext& ctx) {
  return AsTint([&ctx](int col, int row, const std::string& text) {
    return ResultCellPaint(ctx.inputs.game, col, row, text);
  });
}

StatusTexts SplitAtFirstPrize(const std::string& summary) {
  // Pos counts from 1 and gives 0 for no match, hence the at - 1 below. The marker itself opens
  // the second bar: found at position 4, it leaves 3 bytes for the first.
  const int at = cp932::Pos(CP932("金1"), summary);
  if (at == 0) return {"", " " + summary};
  return {summary.substr(0, static_cast<std::size_t>(at - 1)),
          " " + summary.substr(static_cast<std::size_t>(at - 1))};
}

std::vector<RowSummary> MakeRowSummaries(const DrawTable& draws) {
  std::vector<RowSummary> out;
  out.reserve(draws.size());
  for (const lottbl& d : draws) out.push_back({d.ymd, d.drawNo, DrawHintText(d)});
  return out;
}

StatusTexts FactorGridStatus(int col, int row, const CellReader& cell,
                             const std::vector<RowSummary>& summaries,
                             const std::vector<std::string>& notes) {
  if (col <= 0 || row < 0) return {};
  if (row == 0) {
    const std::size_t k = static_cast<std::size_t>(col - 1);
    return {CP932(" 見出し行をクリックすると列要素を行単位でソートします。※見出し行左端は、データ順を反転します。"),
            " " + (k < notes.size() ? notes[k] : std::string())};
  }
  // Rebuilds the draw's date as one number to compare with ymd: the cells "2024", "3" and "7"
  // become "20240307". Without the two-digit padding the digits would shift and no draw would
  // match.
  const std::string key = cell(1, row) + cp932::Format("%.2d", cp932::IntOf(cell(2, row))) +
                          cp932::Format("%.2d", cp932::IntOf(cell(3, row)));
  const int ymd = cp932::IntOf(key);
  std::string s;
  for (const RowSummary& r : summaries) {
    if (r.ymd == ymd) {
      s = " " + r.text;
      break;
    }
  }
  // With no matching draw s is still empty, so the first bar is empty and the second holds a
  // single blank.
  return SplitAtFirstPrize(s);
}

StatusTexts ResultGridStatus(int col, int row, const CellReader& cell, const DrawTable& history,
                             const std::vector<std::string>& hints,
                             const std::vector<std::string>& headings,
                             const std::string& formulaSource) {
  if (col <= 0 || row < 0) return {};
  const std::size_t k = static_cast<std::size_t>(col - 1);
  if (row == 0) {
    StatusTexts t;
    if (k < hints.size()) t.bar1 = hints[k];
    if (col >= 5 && col <= 7 && k < headings.size())
      t.bar2 = formulaSource + headings[k] + CP932("です。");
    return t;
  }
  const int n = cp932::IntOf(cell(1, row));
  std::string s;
  for (const lottbl& d : history) {
    if (d.drawNo == n) {
      const std::string hint = DrawHintText(d);
      if (!hint.empty()) s = " " + hint;
      break;
    }
  }
  return SplitAtFirstPrize(s);
}

std::optional<bool> ColumnSortOrder::Flip(int col, int colCount) {
  if (col < 0 || col >= colCount) return std::nullopt;
  // The flags grow but are never cut, so a refill with fewer columns keeps the order of the
  // columns beyond it. New flags start false, which makes the first click on a column return true.
  if (flags_.size() < static_cast<std::size_t>(colCount)) flags_.resize(static_cast<std::size_t>(colCount), false);
  flags_[static_cast<std::size_t>(col)] = !flags_[static_cast<std::size_t>(col)];
  return flags_[static_cast<std::size_t>(col)];
}

bool ColumnSortOrder::Ascending(int col) const {
  // The size check is needed because flags_ stays empty until the first valid click, whatever the
  // grid's width.
  return col >= 0 && static_cast<std::size_t>(col) < flags_.size() && flags_[static_cast<std::size_t>(col)];
}

// Keeps order and duplicates: {3, 12, 1} with 10 factors gives {3, 1}.
std::vector<int> ChartColumnsWithin(const std::vector<int>& selected, int factorCount) {
  std::vector<int> out;
  for (int c : selected)
    if (c >= 1 && c <= factorCount) out.push_back(c);
  return out;
}

}  // namespace orvex::ui
