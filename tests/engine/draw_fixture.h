// Small hand-made draw histories for the engine tests.
#pragma once

#include <initializer_list>

#include "core/lottery.h"

namespace orvex::testing {

// A draw of the game with the given main numbers (5 for MiniLoto, 6 for
// Loto6), bonus and carry-over; date fields as given (weekday not derived).
inline lottbl MakeDraw(int game, int drawNo, std::initializer_list<int> mains, int bonus,
                       int carryOver = 0, int year = 2013, int month = 3, int day = 5,
                       int weekday = 3) {
  lottbl d{};
  d.game = game;
  d.drawNo = drawNo;
  d.year = year;
  d.month = month;
  d.day = day;
  d.ymd = year * 10000 + month * 100 + day;
  d.weekday = weekday;
  int s = 0;
  for (int x : mains) d.numbers[s++] = x;
  d.bonus = bonus;
  d.carryOver = carryOver;
  return d;
}

}  // namespace orvex::testing
