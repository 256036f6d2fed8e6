/*
 * Answers the analysis window's calls without a window: texts and result rows are held in memory
 * to be read back, while messages, popups and lists go to the message sink.
 */
#include "engine/analysis_host.h"

#include <string>

#include "core/cp932.h"

namespace orvex {

void QuietAnalysisHost::SetText(WindowText which, const std::string& text) {
  texts_[static_cast<int>(which)] = text;
}

std::string QuietAnalysisHost::Text(WindowText which) const {
  return texts_[static_cast<int>(which)];
}

MsgAnswer QuietAnalysisHost::ShowMessage(const MessageRequest& request) {
  return Messages().Show(request);
}

void QuietAnalysisHost::ShowPopup(const PopupRequest& request) {
  Messages().Log(request.caption + ": " + request.text);
}

void QuietAnalysisHost::ShowFixedFontMessage(const FixedFontRequest& request) {
  Messages().Log(request.caption + ": " + request.text);
}

void QuietAnalysisHost::FillResultGrid(const std::vector<std::vector<std::string>>& rows) {
  // Column 0 holds the row numbers, row 0 the (unknown here) headings.
  resultGrid_.assign(1, std::vector<std::string>(8));
  // Counting from 1 makes the number in column 0 equal to the grid row, as row 0 is the heading.
  int number = 1;
  for (const auto& cells : rows) {
    std::vector<std::string> row;
    row.push_back(std::to_string(number++));
    // The row number shifts the cells one column right: cells[6] of the first row is read back as
    // column 7, row 1.
    row.insert(row.end(), cells.begin(), cells.end());
    resultGrid_.push_back(std::move(row));
  }
}

std::optional<std::string> QuietAnalysisHost::ResultGridCell(int column, int row) const {
  // With no result rows only the heading row exists, so row 1 gives no value.
  if (row < 0 || row >= static_cast<int>(resultGrid_.size())) return std::nullopt;
  const auto& cells = resultGrid_[row];
  if (column < 0 || column >= static_cast<int>(cells.size())) return std::nullopt;
  return cells[column];
}

const DrawTable& QuietAnalysisHost::MainTable(int game) const {
  return tables[game == 0 ? 0 : 1];
}

}  // namespace orvex
