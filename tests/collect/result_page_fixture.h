// Synthetic draws and the operator's two result-page layouts built from them,
// for the collection's end-to-end tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/draws/lottery.h"
#include "core/text/cp932.h"
#include "core/time/dates.h"
#include "draw_samples.h"

namespace orvex::testing {

// Puts a comma before every third digit from the right: 1234567 becomes "1234,567", then
// "1,234,567". Up to three digits stay as they are. The value must not be negative, since the sign
// would be counted as a digit.
inline std::string Money(int v) {
  std::string s = std::to_string(v);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), ",");
  return s;
}

// The cell texts go in unescaped, so they must not contain markup characters.
inline std::string Cells(const std::vector<std::string>& cells, const char* tag = "td") {
  std::string r = "<tr>";
  for (const auto& c : cells) r += std::string("<") + tag + ">" + c + "</" + tag + ">";
  return r + "</tr>\n";
}

// Month and day carry no leading zeros, as in 2024年3月5日.
inline std::string DateText(const lottbl& d) {
  return std::to_string(d.year) + "年" + std::to_string(d.month) + "月" + std::to_string(d.day) + "日";
}

inline std::string Two(int n) { return cp932::Format("%02d", n); }

// The back-number layout: a heading row, then three rows per draw.
inline std::string BackNumberTable(const std::vector<lottbl>& draws, int game) {
  // The game, 0 or 1, also serves as a number: game + 4 prize columns give 4 for MiniLoto and 5
  // for Loto6. The two empty headings stand over the second and third number columns.
  std::vector<std::string> heads = {"回別", "抽せん日", "本数字", "", ""};
  if (game) heads.push_back("ボーナス数字");
  for (int k = 1; k <= game + 4; ++k) heads.push_back(std::to_string(k) + "等");
  std::string t = "<table border=\"1\">\n" + Cells(heads, "th");
  for (const lottbl& d : draws) {
    std::vector<std::string> r1 = {"第" + std::to_string(d.drawNo) + "回", DateText(d),
                                   Two(d.numbers[0]), Two(d.numbers[1]), Two(d.numbers[2])};
    // Loto6 has its bonus here in ASCII brackets. MiniLoto has it in the second row in full-width
    // brackets, taking the cell where Loto6 puts its sixth number.
    if (game) r1.push_back("(" + std::to_string(d.bonus) + ")");
    for (int k = 0; k < game + 4; ++k) r1.push_back(Money(d.winners[k]) + "口");
    std::vector<std::string> r2 = {Two(d.numbers[3]), Two(d.numbers[4])};
    if (game) r2.push_back(Two(d.numbers[5]));
    else r2.push_back("（" + std::to_string(d.bonus) + "）");
    for (int k = 0; k < game + 4; ++k) r2.push_back(Money(d.prizes[k]) + "円");
    std::vector<std::string> r3 = game ? std::vector<std::string>{"販売実績額", "－", "キャリーオーバー",
                                                                  Money(d.carryOver) + "円"}
                                       : std::vector<std::string>{"－"};
    t += Cells(r1) + Cells(r2) + Cells(r3);
  }
  return t + "</table>\n";
}

// The current-month layout: one table per draw, a label cell and value cells.
inline std::string CurrentMonthTables(const std::vector<lottbl>& draws, int game) {
  // Each draw gets a table of its own, with game + 5 main numbers. The MiniLoto bonus ends the
  // number row, while Loto6 gives it a separate row.
  std::string t;
  for (const lottbl& d : draws) {
    t += "<table>\n";
    t += Cells({"回別", "第" + std::to_string(d.drawNo) + "回"});
    t += Cells({"抽せん日", DateText(d)});
    std::vector<std::string> nums = {"本数字"};
    for (int i = 0; i < game + 5; ++i) nums.push_back(Two(d.numbers[i]));
    if (!game) nums.push_back("（" + std::to_string(d.bonus) + "）");
    t += Cells(nums);
    if (game) t += Cells({"ボーナス数字", "(" + std::to_string(d.bonus) + ")"});
    for (int k = 0; k < game + 4; ++k) {
      t += Cells({std::to_string(k + 1) + "等", Money(d.winners[k]) + "口", Money(d.prizes[k]) + "円"});
    }
    t += Cells({"販売実績額", "－"});
    if (game) t += Cells({"キャリーオーバー", Money(d.carryOver) + "円"});
    t += "</table>\n";
  }
  return t;
}

// A whole page in UTF-8 or in Shift_JIS (CP932 bytes), declaring its charset.
inline std::string ResultPage(const std::string& tablesUtf8, bool utf8) {
  // A menu table precedes the results, so a reader has to find the right table and cannot just
  // take the first.
  std::string html = std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                     (utf8 ? "UTF-8" : "Shift_JIS") +
                     "\"><title>当せん番号</title></head><body>\n"
                     "<table><tr><td>ホーム</td><td>メニュー</td></tr></table>\n" +
                     tablesUtf8 + "</body></html>\n";
  // The text is assembled in UTF-8 and converted as a whole, so bytes and declared charset agree
  // in both forms.
  return utf8 ? html : cp932::FromUtf8(html);
}

}  // namespace orvex::testing
