// Synthetic draws and the operator's two result-page layouts built from them,
// for the collection's end-to-end tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/dates.h"
#include "core/lottery.h"

namespace orvex::testing {

// A valid draw of the game on the date; numbers and amounts follow from the
// draw number so that every draw differs.
inline lottbl MakeDraw(int game, int drawNo, int year, int month, int day) {
  lottbl d{};
  d.game = game;
  d.drawNo = drawNo;
  d.year = year;
  d.month = month;
  d.day = day;
  d.ymd = year * 10000 + month * 100 + day;
  d.weekday = WeekdayOf(year, month, day);
  const int count = game + 5;
  const int highest = game == 0 ? 31 : 43;
  // Steps of 5 stay distinct modulo 31 and 43 for six numbers, and miss 3.
  for (int i = 0; i < count; ++i) d.numbers[i] = 1 + (drawNo + i * 5) % highest;
  d.bonus = 1 + (drawNo + 3) % highest;
  for (int k = 0; k < game + 4; ++k) {
    d.winners[k] = (k + 1) * 10 + drawNo % 7;
    d.prizes[k] = 10000000 / (k + 1) / 10 * 10;
  }
  if (game == 1) d.carryOver = drawNo * 1000;
  return d;
}

// Consecutive draws of a game from a first draw and date, on the game's draw days.
inline std::vector<lottbl> MakeDraws(int game, int firstNo, int year, int month, int day, int n) {
  std::vector<lottbl> out;
  std::int64_t days = DaysFromCivil(year, month, day);
  for (int i = 0; i < n; ++i) {
    int y = 0, m = 0, dd = 0;
    CivilFromDays(days, y, m, dd);
    out.push_back(MakeDraw(game, firstNo + i, y, m, dd));
    std::vector<int> wd = DrawWeekdays(game, firstNo + i);
    do {
      ++days;
    } while (std::find(wd.begin(), wd.end(), WeekdayOfDays(days)) == wd.end());
  }
  return out;
}

inline std::string Money(int v) {
  std::string s = std::to_string(v);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), ",");
  return s;
}

inline std::string Cells(const std::vector<std::string>& cells, const char* tag = "td") {
  std::string r = "<tr>";
  for (const auto& c : cells) r += std::string("<") + tag + ">" + c + "</" + tag + ">";
  return r + "</tr>\n";
}

inline std::string DateText(const lottbl& d) {
  return std::to_string(d.year) + "年" + std::to_string(d.month) + "月" + std::to_string(d.day) + "日";
}

inline std::string Two(int n) { return cp932::Format("%02d", n); }

// The back-number layout: a heading row, then three rows per draw.
inline std::string BackNumberTable(const std::vector<lottbl>& draws, int game) {
  std::vector<std::string> heads = {"回別", "抽せん日", "本数字", "", ""};
  if (game) heads.push_back("ボーナス数字");
  for (int k = 1; k <= game + 4; ++k) heads.push_back(std::to_string(k) + "等");
  std::string t = "<table border=\"1\">\n" + Cells(heads, "th");
  for (const lottbl& d : draws) {
    std::vector<std::string> r1 = {"第" + std::to_string(d.drawNo) + "回", DateText(d),
                                   Two(d.numbers[0]), Two(d.numbers[1]), Two(d.numbers[2])};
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
  std::string html = std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                     (utf8 ? "UTF-8" : "Shift_JIS") +
                     "\"><title>当せん番号</title></head><body>\n"
                     "<table><tr><td>ホーム</td><td>メニュー</td></tr></table>\n" +
                     tablesUtf8 + "</body></html>\n";
  return utf8 ? html : cp932::FromUtf8(html);
}

}  // namespace orvex::testing
