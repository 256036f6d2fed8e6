/*
 * Stands in for the analysis window where there is none. Texts and the results grid are kept in
 * memory so that the engine can read back what it wrote, while messages and pop-ups go to the
 * message sink. The grid must be filled before sorting or reading cells has any effect.
 */
#include "engine/context/analysis_host.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/text/cp932.h"

namespace orvex {

void QuietAnalysisHost::SetText(WindowText which, const std::string& text) {
  // The enum value is the array index, so a new WindowText entry needs kWindowTextCount raised
  // too.
  texts_[static_cast<int>(which)] = text;
}

std::string QuietAnalysisHost::Text(WindowText which) const {
  return texts_[static_cast<int>(which)];
}

MsgAnswer QuietAnalysisHost::ShowMessage(const MessageRequest& request) {
  return Messages().Show(request);
}

// Only logs, so the caller does not wait and the requested display time has no effect.
void QuietAnalysisHost::ShowPopup(const PopupRequest& request) {
  Messages().Log(request.caption + ": " + request.text);
}

void QuietAnalysisHost::ShowFixedFontMessage(const FixedFontRequest& request) {
  Messages().Log(request.caption + ": " + request.text);
}

void QuietAnalysisHost::FillResultGrid(const std::vector<std::vector<std::string>>& rows) {
  // Column 0 holds the row numbers as the window numbers them ("R" and the
  // number with as many digits as the row count has), row 0 the (unknown
  // here) headings.
  resultGrid_.assign(1, std::vector<std::string>(8));
  // With 120 rows the width is 3, so the first header is "R001".
  const int digits = static_cast<int>(std::to_string(rows.size()).size());
  int number = 1;
  for (const auto& cells : rows) {
    std::vector<std::string> row;
    row.push_back(cp932::Format("R%.*d", digits, number++));
    // The header takes column 0, so the caller's first cell lands in column 1, the one
    // SortResultGrid compares.
    row.insert(row.end(), cells.begin(), cells.end());
    resultGrid_.push_back(std::move(row));
  }
}

void QuietAnalysisHost::SortResultGrid(bool ascending) {
  // Also protects the begin() + 1 below, which would be invalid on an empty grid.
  if (resultGrid_.size() < 2) return;
  // By the number in column 1 when both texts hold one, else by the texts.
  auto key = [](const std::vector<std::string>& row, double& number) {
    const std::string text = row.size() > 1 ? row[1] : std::string();
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    while (end && *end == ' ') ++end;
    // The whole text must be a number, trailing spaces aside: "12 " passes, "12a" does not.
    return !text.empty() && end && *end == '\0' && end != text.c_str();
  };
  auto less = [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
    double x = 0, y = 0;
    if (key(a, x) && key(b, y)) return x < y;
    const std::string ta = a.size() > 1 ? a[1] : std::string();
    const std::string tb = b.size() > 1 ? b[1] : std::string();
    return ta < tb;
  };
  // Descending order swaps the arguments instead of reversing the result, so equal rows keep their
  // order either way. The heading row stays in place.
  std::stable_sort(resultGrid_.begin() + 1, resultGrid_.end(),
                   [&](const auto& a, const auto& b) { return ascending ? less(a, b) : less(b, a); });
}

std::optional<std::string> QuietAnalysisHost::ResultGridCell(int column, int row) const {
  if (row < 0 || row >= static_cast<int>(resultGrid_.size())) return std::nullopt;
  const auto& cells = resultGrid_[row];
  // Checked against this row's own length, as rows can differ in length.
  if (column < 0 || column >= static_cast<int>(cells.size())) return std::nullopt;
  return cells[column];
}

const DrawTable& QuietAnalysisHost::MainTable(int game) const {
  // Any game other than 0 gets the second table, so the index stays in range.
  return tables[game == 0 ? 0 : 1];
}

}  // namespace orvex
