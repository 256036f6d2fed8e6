/*
 * Converts a draw table to CSV text and back. Both directions take their columns from
 * DrawCsvColumns and reach the fields of a draw through Slot, so a new column needs a name in the
 * one and a target in the other. Reading matches the header by name and accepts the columns in any
 * order; writing uses the fixed order. The reader checks the layout, the integers, the dates and
 * that draw numbers rise, but not the other rules of a valid draw.
 */
#include "core/draws/draw_csv.h"

#include <map>

#include "core/text/cp932.h"

namespace orvex {
namespace {

// Keeps empty cells: "a,,b" gives three, a trailing comma adds an empty last one, and an empty
// line gives one. Quotes have no special meaning.
std::vector<std::string> SplitCommas(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = line.find(',', from);
    cells.emplace_back(line.substr(from, at == std::string_view::npos ? std::string_view::npos
                                                                      : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return cells;
}

// yyyy-mm-dd with a valid calendar date.
bool ParseDate(const std::string& text, lottbl& d) {
  // The fixed length is tested first, which keeps the indexes and substrings below within the
  // text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // Each digit position is checked by hand, so a sign or a blank inside the date is refused.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  int y = 0, m = 0, day = 0;
  if (!cp932::TryIntOf(text.substr(0, 4), y) || !cp932::TryIntOf(text.substr(5, 2), m) ||
      !cp932::TryIntOf(text.substr(8, 2), day)) {
    return false;
  }
  // Years with a leading zero, such as 0999, are refused before SetDrawDate is called.
  return y >= 1000 && SetDrawDate(d, y, m, day);
}

// Where each column's value goes.
int32_t* Slot(lottbl& d, const std::string& name) {
  // The pointer leads into `d` and is valid only as long as that draw. Unknown names give null, so
  // callers must pass names from DrawCsvColumns.
  if (name == "draw") return &d.drawNo;
  if (name == "bonus") return &d.bonus;
  if (name == "carryover") return &d.carryOver;
  auto indexed = [&](const char* stem, int32_t* base, int count) -> int32_t* {
    const std::string s = stem;
    if (name.size() != s.size() + 1 || name.compare(0, s.size(), s) != 0) return nullptr;
    // The last character is a digit counted from 1: "win3" gives index 2 and so winners[2], while
    // "n7" gives 6 and is refused. One digit is all the length test allows.
    const int k = name.back() - '1';
    return k >= 0 && k < count ? base + k : nullptr;
  };
  if (int32_t* p = indexed("n", d.numbers, 6)) return p;
  if (int32_t* p = indexed("win", d.winners, 5)) return p;
  if (int32_t* p = indexed("prize", d.prizes, 5)) return p;
  return nullptr;
}

}  // namespace

std::vector<std::string> DrawCsvColumns(int game) {
  const int k = MainNumberCount(game);
  const int c = PrizeClassCount(game);
  std::vector<std::string> cols = {"draw", "date"};
  for (int i = 1; i <= k; ++i) cols.push_back("n" + std::to_string(i));
  cols.push_back("bonus");
  for (int i = 1; i <= c; ++i) cols.push_back("win" + std::to_string(i));
  for (int i = 1; i <= c; ++i) cols.push_back("prize" + std::to_string(i));
  if (game != kMiniLoto) cols.push_back("carryover");
  return cols;
}

bool DrawTableFromCsv(std::string_view csv, int game, DrawTable& table, std::string& error) {
  // Editors on some systems begin a UTF-8 text with a byte-order mark.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  std::vector<std::string> lines;
  {
    std::size_t from = 0;
    // A last line without a line feed ends at the end of the text. Blank lines inside the text are
    // kept, so line numbers in errors match the file; such a line later fails on its cell count.
    while (from < csv.size()) {
      std::size_t end = csv.find('\n', from);
      if (end == std::string_view::npos) end = csv.size();
      std::string line(csv.substr(from, end - from));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      from = end + 1;
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    error = "no header line";
    return false;
  }

  const std::vector<std::string> wanted = DrawCsvColumns(game);
  const std::vector<std::string> header = SplitCommas(lines[0]);
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string name = cp932::Trim(header[i]);
    bool known = false;
    for (const std::string& w : wanted) known = known || w == name;
    if (!known) {
      error = "line 1: column \"" + name + "\" is not one of game " + GameText(game);
      return false;
    }
    // emplace does not replace an existing entry, so a repeated name shows up as a failed
    // insertion.
    if (!column.emplace(name, i).second) {
      error = "line 1: column \"" + name + "\" appears twice";
      return false;
    }
  }
  // Unknown names were refused above, so after this loop `column` holds exactly the wanted names.
  // That is why the result of Slot can be dereferenced below without a null test.
  for (const std::string& w : wanted) {
    if (!column.count(w)) {
      error = "line 1: column \"" + w + "\" is missing";
      return false;
    }
  }

  DrawTable out;
  // `lines` is not empty here, so the subtraction cannot wrap.
  out.reserve(lines.size() - 1);
  for (std::size_t li = 1; li < lines.size(); ++li) {
    const std::string where = "line " + std::to_string(li + 1) + ": ";
    const std::vector<std::string> cells = SplitCommas(lines[li]);
    if (cells.size() != header.size()) {
      error = where + std::to_string(cells.size()) + " cells, the header names " +
              std::to_string(header.size());
      return false;
    }
    lottbl d;
    d.game = game == kMiniLoto ? kMiniLoto : kLoto6;
    // The map runs in the order of the names, not of the file: with several bad cells in a row,
    // "bonus" is reported before "date".
    for (const auto& [name, i] : column) {
      const std::string cell = cp932::Trim(cells[i]);
      if (name == "date") {
        if (!ParseDate(cell, d)) {
          error = where + "\"" + cell + "\" is no date yyyy-mm-dd";
          return false;
        }
      } else if (!cp932::TryIntOf(cell, *Slot(d, name))) {
        error = where + name + " \"" + cell + "\" is no 32-bit integer";
        return false;
      }
    }
    // Only draw numbers are compared here, not dates; an equal number is refused too.
    if (!out.empty() && d.drawNo <= out.back().drawNo) {
      error = where + "draw " + std::to_string(d.drawNo) + " does not follow draw " +
              std::to_string(out.back().drawNo);
      return false;
    }
    out.push_back(d);
  }
  // Assigned only after the last row has passed, so on an error the caller's table stays as it
  // was.
  table = std::move(out);
  return true;
}

std::string DrawTableToCsv(const DrawTable& table, int game) {
  const std::vector<std::string> cols = DrawCsvColumns(game);
  std::string text;
  for (std::size_t i = 0; i < cols.size(); ++i) text += (i ? "," : "") + cols[i];
  text += '\n';
  for (const lottbl& d : table) {
    // Slot returns a pointer to a field that can be changed, so it needs a copy that is not const.
    lottbl copy = d;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      if (i) text += ',';
      if (cols[i] == "date") {
        // Padding with zeros gives the ten characters that ParseDate demands, for example
        // 2024-03-05.
        text += cp932::Format("%04d-%02d-%02d", d.year, d.month, d.day);
      } else {
        text += std::to_string(*Slot(copy, cols[i]));
      }
    }
    text += '\n';
  }
  return text;
}

}  // namespace orvex
