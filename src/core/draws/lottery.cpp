/*
 * Converts lottery draws between a fixed numeric record and a row of CP932 texts, and holds the
 * per-game counts that shape such a row. The counts are derived from the game index and drive the
 * column heads, the titles and both conversions, so a change of field order or count has to be
 * made in all of them together. Table conversions apply the single-draw ones row by row, and the
 * hint text pairs fields with heads by position. The record of the next draw moves the last date
 * on to a listed weekday and passes it through the same checked date setter that other code can
 * call.
 */
#include "core/draws/lottery.h"

#include <algorithm>
#include <map>

#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex {
namespace {

// Folds every index other than 0 to 1, so the result can index the two-row tables below.
int G(int game) { return game == kMiniLoto ? kMiniLoto : kLoto6; }

// Minimum widths of the number columns, per game: numbers and bonus, then
// winners of classes 1..c, prizes of classes 1..c, carry-over (Loto6 only).
constexpr int kWinnerWidth[2][5] = {{4, 5, 6, 8, 0}, {3, 4, 6, 7, 8}};
// Rows are game indexes, columns are class minus 1. The closing 0 of the MiniLoto row is filler:
// that game has 4 classes, so the loops stop before column 4.
constexpr int kPrizeWidth[2][5] = {{9, 7, 6, 5, 0}, {10, 9, 7, 5, 5}};
constexpr int kCarryOverWidth = 9;

// The numerals of the main-number columns (UTF-8).
constexpr const char* kRoman[6] = {"Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ"};

std::string Padded(int width, int32_t v) { return cp932::Format("%*d", width, v); }

// The order must match DrawToFields, because DrawHintText looks up the head of field i at index i.
std::vector<std::string> MakeHeads(int game) {
  const int g = G(game);
  std::vector<std::string> h = {CP932("＃"), CP932("回"), CP932("年"),
                                CP932("月"), CP932("日"), CP932("曜")};
  for (int k = 0; k < MainNumberCount(g); ++k) h.push_back(cp932::FromUtf8(kRoman[k]));
  h.push_back(CP932("ボ"));
  for (int k = 1; k <= PrizeClassCount(g); ++k) h.push_back(CP932("口") + std::to_string(k));
  for (int k = 1; k <= PrizeClassCount(g); ++k) h.push_back(CP932("金") + std::to_string(k));
  if (g == kLoto6) h.push_back(CP932("繰越"));
  return h;
}

std::vector<std::string> MakeTitles(int game) {
  const int g = G(game);
  std::vector<std::string> t = {CP932("＃"), CP932("回号"), CP932("年"),
                                CP932("月"), CP932("日"),   CP932("曜日")};
  for (int k = 0; k < MainNumberCount(g); ++k) {
    t.push_back(CP932("数字") + cp932::FromUtf8(kRoman[k]));
  }
  t.push_back(CP932("ボーナス数字"));
  for (int k = 1; k <= PrizeClassCount(g); ++k) {
    // The MiniLoto title of class 2 has always been written without 等.
    if (g == kMiniLoto && k == 2) {
      t.push_back(CP932("2当せん口数"));
    } else {
      t.push_back(std::to_string(k) + CP932("等当せん口数"));
    }
  }
  for (int k = 1; k <= PrizeClassCount(g); ++k) {
    t.push_back(std::to_string(k) + CP932("等当せん金"));
  }
  if (g == kLoto6) t.push_back(CP932("キャリーオーバー"));
  return t;
}

}  // namespace

std::string GameText(int game) { return G(game) == kMiniLoto ? "5" : "6"; }
int MainNumberCount(int game) { return G(game) + 5; }
int HighestNumber(int game) { return G(game) == kMiniLoto ? 31 : 43; }
int PrizeClassCount(int game) { return G(game) + 4; }
// MiniLoto: 6 leading fields + 5 numbers + bonus + 4 winners + 4 prizes = 20. Loto6: 6 + 6 + 1 + 5
// + 5 + carry-over = 24.
int DrawFieldCount(int game) { return G(game) == kMiniLoto ? 20 : 24; }

const std::vector<std::string>& DrawColumnHeads(int game) {
  static const std::vector<std::string> heads[2] = {MakeHeads(kMiniLoto), MakeHeads(kLoto6)};
  return heads[G(game)];
}

const std::vector<std::string>& DrawColumnTitles(int game) {
  static const std::vector<std::string> titles[2] = {MakeTitles(kMiniLoto),
                                                     MakeTitles(kLoto6)};
  return titles[G(game)];
}

void DrawToFields(const lottbl& d, DrawFields& f) {
  f.clear();
  const int g = G(d.game);
  const int k = MainNumberCount(g);
  const int c = PrizeClassCount(g);
  f.reserve(DrawFieldCount(g));
  f.push_back(cp932::Format("%d", d.game + 5));
  f.push_back(cp932::Format("%05d", d.drawNo));
  f.push_back(cp932::Format("%d", d.year));
  // The leading zero matters: FieldsToDraw joins year, month and day as text, so "2013", "03" and
  // "05" read back as 20130305.
  f.push_back(cp932::Format("%02d", d.month));
  f.push_back(cp932::Format("%02d", d.day));
  f.push_back(cp932::Format("%d", d.weekday));
  for (int i = 0; i < k; ++i) f.push_back(Padded(2, d.numbers[i]));
  f.push_back(Padded(2, d.bonus));
  for (int i = 0; i < c; ++i) f.push_back(Padded(kWinnerWidth[g][i], d.winners[i]));
  for (int i = 0; i < c; ++i) f.push_back(Padded(kPrizeWidth[g][i], d.prizes[i]));
  if (g == kLoto6) f.push_back(Padded(kCarryOverWidth, d.carryOver));
}

DrawFields DrawToFields(const lottbl& draw) {
  DrawFields f;
  DrawToFields(draw, f);
  return f;
}

void FieldsToDraw(const DrawFields& fields, lottbl& d) {
  DrawFields f = fields;
  // The highest index read below is 23, the Loto6 carry-over (6 + 6 + 1 + 5 + 5), so 24 entries
  // keep each access in range.
  if (f.size() < 24) f.resize(24);
  auto intOf = [&](std::size_t i) { return cp932::IntOf(f[i]); };
  d.game = f[0] == "5" ? kMiniLoto : kLoto6;
  const int k = d.game + 5;
  const int c = d.game + 4;
  d.drawNo = intOf(1);
  d.ymd = cp932::IntOf(f[2] + f[3] + f[4]);
  d.year = intOf(2);
  d.month = intOf(3);
  d.day = intOf(4);
  d.weekday = intOf(5);
  std::size_t i = 6;
  for (int n = 0; n < k; ++n) d.numbers[n] = intOf(i++);
  d.bonus = intOf(i++);
  for (int n = 0; n < c; ++n) d.winners[n] = intOf(i++);
  for (int n = 0; n < c; ++n) d.prizes[n] = intOf(i++);
  // For MiniLoto the cursor stands at 20 here, one past its own fields, so a row of normal length
  // reads the padding and gets 0.
  d.carryOver = intOf(i);
}

bool SetDrawDate(lottbl& d, int year, int month, int day) {
  int ymd = 0, weekday = 0;
  // The results go to locals first, so a rejected date leaves the draw as it was.
  if (!DateToYmdInt(year, month, day, 80, ymd, weekday)) return false;
  d.ymd = ymd;
  d.year = year;
  d.month = month;
  d.day = day;
  d.weekday = weekday;
  return true;
}

void TableToStringRows(const DrawTable& table, std::vector<DrawFields>& rows) {
  rows.resize(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) DrawToFields(table[i], rows[i]);
}

void StringRowsToTable(const std::vector<DrawFields>& rows, DrawTable& table) {
  // Only added records start as zeros. Records already in the table keep the fields that
  // FieldsToDraw does not write for MiniLoto.
  table.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) FieldsToDraw(rows[i], table[i]);
}

// The two tables must be different objects, since out grows while in is being walked. Records
// already in out are not compared.
void UniqueDraws(const DrawTable& in, DrawTable& out, bool keepFirst) {
  std::map<int32_t, std::size_t> at;  // draw number -> index in out
  for (const lottbl& d : in) {
    // The index stored is the one the push below will fill. With an empty out and the numbers 7,
    // 8, 7, the second 7 finds index 0 and replaces that record unless keepFirst is set.
    auto [it, added] = at.emplace(d.drawNo, out.size());
    if (added) {
      out.push_back(d);
    } else if (!keepFirst) {
      out[it->second] = d;
    }
  }
}

std::string DrawHintText(const lottbl& draw) {
  try {
    const DrawFields f = DrawToFields(draw);
    const std::vector<std::string>& h = DrawColumnHeads(draw.game);
    std::string text;
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (i == 1) {
        text += f[i] + CP932("回") + "/";
      } else if (i >= 2 && i <= 4) {
        text += f[i] + "/";
      } else if (i == 5) {
        text += WeekdayNameJp(cp932::IntOf(f[i])) + "/";
      } else {
        // A missing head makes at() throw, and the catch below turns that into the empty text.
        text += h.at(i) + "=" + f[i] + "/";
      }
    }
    return text;
  } catch (...) {
    return std::string();
  }
}

std::string DrawDateText(const DrawTable& table, int drawNo) {
  const lottbl* found = nullptr;
  for (const lottbl& d : table) {
    // The loop runs on after a match, so a later record with the same number wins.
    if (d.drawNo == drawNo) found = &d;
  }
  if (!found) return CP932("9999年99月99日");
  return cp932::Format("%d", found->year) + CP932("年") + cp932::Format("%02d", found->month) +
         CP932("月") + cp932::Format("%02d", found->day) + CP932("日");
}

std::vector<int> DrawWeekdays(int game, int lastDrawNo) {
  if (G(game) == kMiniLoto) return {kTuesday};
  // The test is on the last draw, so after 540 the next one is a Thursday, and from 542 on Monday
  // counts too.
  if (lastDrawNo <= kLoto6LastThursdayOnlyDraw) return {kThursday};
  return {kMonday, kThursday};
}

lottbl MakeNextDrawRecord(const lottbl& last, const std::vector<int>& weekdays) {
  std::vector<int> days = weekdays;
  // The gaps below need ascending days without repeats: {5, 2, 5} becomes {2, 5}, and {5, 5}
  // counts as one draw day.
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  if (days.empty()) return last;

  // One draw day a week: the same weekday a week later. Several: the next
  // listed weekday after the last draw's one (wrapping into the next week),
  // or the next day when the last draw fell on none of them.
  int add = 7;
  if (days.size() > 1) {
    add = 1;
    for (std::size_t j = 0; j < days.size(); ++j) {
      if (days[j] == last.weekday) {
        // With {2, 5}, a last draw on 2 gives 5 - 2 = 3 days, and one on 5 wraps to 2 - 5 + 7 = 4
        // days.
        add = j + 1 < days.size() ? days[j + 1] - days[j] : days[0] - days[j] + 7;
        break;
      }
    }
  }

  int year = last.year;
  int month = last.month;
  int day = last.day;
  if (!AddDays(year, month, day, add)) ShowMessage("YmdDifDay Error");
  lottbl next;
  next.game = last.game;
  // The unsigned addition wraps at the largest number, where a signed one would be undefined.
  next.drawNo = static_cast<int32_t>(static_cast<uint32_t>(last.drawNo) + 1u);
  // A rejected date keeps its year, month and day; ymd and weekday stay 0.
  next.year = year;
  next.month = month;
  next.day = day;
  if (!SetDrawDate(next, year, month, day)) ShowMessage("yyyymmdd Error");
  return next;
}

}  // namespace orvex
