// How the analysis window's two grids draw their cells and what their status
// bars say, as plain functions of the cell's text and the engine's catalogue.
//
// Colours are platform colour values: one integer 0x00BBGGRR, blue in the
// high byte and red in the low one (0x110000 takes from blue, 0x000011 from
// red). `ToQColor` turns one into a Qt colour at the widget edge.
//
// Grid coordinates are (column, row) as the grids count them: row 0 holds the
// headings, column 0 the row labels; factor-grid column c shows factor column
// c - 1 of the catalogue.
#pragma once

#include <QColor>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/draws/lottery.h"
#include "engine/context/analysis_state.h"
#include "platform/qt/string_grid.h"

namespace orvex::ui {

using PlatformColor = std::uint32_t;  // 0x00BBGGRR

inline constexpr PlatformColor kColorWhite = 0xFFFFFF;
inline constexpr PlatformColor kColorBlack = 0x000000;
inline constexpr PlatformColor kColorRed = 0x0000FF;
inline constexpr PlatformColor kColorGreen = 0x008000;

QColor ToQColor(PlatformColor color);

// Tint amounts of the factor families, one row per game, one entry per family
// in column order. MiniLoto has no carry-over family, so the families after
// its place get the same colours in both games.
inline constexpr int kTintFamilies = 18;
inline constexpr PlatformColor FactorTintBase[kGameCount][kTintFamilies] = {
    {0x110000, 0x000011, 0x110011, 0x001111, 0x111100, 0x110000, 0x000011, 0x001100, 0x110011,
     0x001111, 0x111100, 0x110000, 0x000011, 0x001100, 0x110011, 0x001111, 0x111100, 0x001100},
    {0x110000, 0x000011, 0x001100, 0x110011, 0x001111, 0x111100, 0x110000, 0x000011, 0x001100,
     0x110011, 0x001111, 0x111100, 0x110000, 0x000011, 0x001100, 0x110011, 0x001111, 0x111100},
};

struct CellPaint {
  PlatformColor background = kColorWhite;
  PlatformColor text = kColorBlack;
  bool operator==(const CellPaint&) const = default;
};

// The family g and its block j (both from 0) of factor column k, walking the
// families of `groups` (block widths per family) in order; nothing when no
// family covers the column.
struct FactorFamily {
  int family = 0;
  int block = 0;
  bool operator==(const FactorFamily&) const = default;
};
std::optional<FactorFamily> FamilyOfFactorColumn(const std::vector<std::vector<int>>& groups, int k);

// Sign colour of a factor cell: the trimmed text read as a number; below 0
// red, above 0 black, exactly 0 green; a text that is no number (the rokuyo
// and sexagenary names) green.
PlatformColor SignColor(const std::string& text);

// The owner drawing of a factor-grid cell, or nothing for the grid's default
// drawing: fixed cells, empty cells (a missing value), columns that no family
// covers and families beyond the tint table. Background: white minus the
// family's tint times (block + 1).
std::optional<CellPaint> FactorCellPaint(int game, const std::vector<std::vector<int>>& groups,
                                         int col, int row, const std::string& text);

// The owner drawing of a results-grid cell, or nothing for the default:
// column 5 (predicted numbers) 0xFFFFEE - b x 0x11 with b the longest run of
// "☆" (up to 6) minus the game index; column 6 (reference numbers) 0xFFEEFF -
// b x 0x1100 with b 2 for "☆☆", 1 for "☆"; column 7 (balance) red text when
// it holds "-".
std::optional<CellPaint> ResultCellPaint(int game, int col, int row, const std::string& text);

// Tint functions for the foundation's StringGrid that read the game and the
// catalogue from the context at every paint (the context must outlive the grid).
StringGrid::TintFunction FactorGridTint(const AnalysisContext& ctx);
StringGrid::TintFunction ResultGridTint(const AnalysisContext& ctx);

// ---- status bars ------------------------------------------------------------

struct StatusTexts {
  std::string bar1;  // StatusBar1
  std::string bar2;  // StatusBar2
  bool operator==(const StatusTexts&) const = default;
};

// A draw's summary split for the two bars at the first "金1": the part before
// it, and a blank followed by the rest. Without "金1" the first bar is empty
// and the second a blank followed by the whole text.
StatusTexts SplitAtFirstPrize(const std::string& summary);

// The summary of one factor row (DrawHintText of its draw) with the date and
// number of the draw it was built from.
struct RowSummary {
  int ymd = 0;
  int drawNo = 0;
  std::string text;
};
std::vector<RowSummary> MakeRowSummaries(const DrawTable& draws);

// The cell texts a grid offers (empty outside the grid).
using CellReader = std::function<std::string(int col, int row)>;

// The status texts of the factor grid with the mouse over (col, row):
// outside the data columns both empty; over a data row the summary of the
// draw whose date columns 1 to 3 match; over the heading row the sort hint and
// the factor's long description (notes are read only within their size).
StatusTexts FactorGridStatus(int col, int row, const CellReader& cell,
                             const std::vector<RowSummary>& summaries,
                             const std::vector<std::string>& notes);

// The status texts of the results grid: over a data row the hint of the draw
// whose number is in column 1 (searched in `history`); over the heading row
// the column's hint and, for the columns 5 to 7, the formula source followed
// by the heading and "です。".
StatusTexts ResultGridStatus(int col, int row, const CellReader& cell, const DrawTable& history,
                             const std::vector<std::string>& hints,
                             const std::vector<std::string>& headings,
                             const std::string& formulaSource);

// ---- heading sorts and chart columns -------------------------------------

// The sort order of every factor-grid column's last heading click (true
// ascending), all false at first; it grows with the grid and is kept across
// refills.
class ColumnSortOrder {
 public:
  // Flips the flag of the clicked column and returns the new order; nothing,
  // and no change, for a click outside the grid's colCount columns.
  std::optional<bool> Flip(int col, int colCount);
  bool Ascending(int col) const;  // false for a column never clicked
  std::size_t Size() const { return flags_.size(); }

 private:
  std::vector<bool> flags_;
};

// The chosen chart columns (grid columns, from 1) that the current factor
// count still has, in their order; the others stay chosen but are not charted.
std::vector<int> ChartColumnsWithin(const std::vector<int>& selected, int factorCount);

}  // namespace orvex::ui
