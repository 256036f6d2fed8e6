// Synthetic draws for tests: valid draws of either game on its draw days.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/draws/lottery.h"
#include "core/time/dates.h"

namespace orvex::testing {

// A draw of the game with its number and date fields set as given, all else
// zero.
inline lottbl DrawHeader(int game, int drawNo, int year, int month, int day, int weekday) {
  lottbl d{};
  d.game = game;
  d.drawNo = drawNo;
  d.year = year;
  d.month = month;
  d.day = day;
  d.ymd = year * 10000 + month * 100 + day;
  d.weekday = weekday;
  return d;
}

// A valid draw of the game on the date; numbers and amounts follow from the
// draw number so that every draw differs.
inline lottbl MakeDraw(int game, int drawNo, int year, int month, int day) {
  lottbl d = DrawHeader(game, drawNo, year, month, day, WeekdayOf(year, month, day));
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

}  // namespace orvex::testing
