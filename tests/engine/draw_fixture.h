// Draw histories for the engine tests: small hand-made ones and the shipped
// ones.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "../draw_samples.h"
#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"
#include "core/files/atomic_file.h"
#include "engine/context/analysis_state.h"

namespace orvex::testing {

// A draw of the game with the given main numbers (5 for MiniLoto, 6 for
// Loto6), bonus and carry-over; date fields as given (weekday not derived).
inline lottbl MakeDraw(int game, int drawNo, std::initializer_list<int> mains, int bonus,
                       int carryOver = 0, int year = 2013, int month = 3, int day = 5,
                       int weekday = 3) {
  lottbl d = DrawHeader(game, drawNo, year, month, day, weekday);
  int s = 0;
  for (int x : mains) d.numbers[s++] = x;
  d.bonus = bonus;
  d.carryOver = carryOver;
  return d;
}

// The shipped draw histories (data/OL5.dat and OL6.dat of the source tree)
// as the program reads them, read once; a missing file gives an empty table.
inline const std::array<DrawTable, 2>& ShippedDrawTables() {
  static const std::array<DrawTable, 2> tables = [] {
    std::array<DrawTable, 2> t;
    for (int g = 0; g < 2; ++g) {
      std::string bytes;
      const std::string path = std::string(ORVEX_SOURCE_DIR) + "/data/" +
                               DrawFileName(kDrawFilePositionOffset, DrawFileBaseName(g));
      if (ReadWholeFile(path, bytes)) DecodeDrawFile(bytes, g, kDrawFilePositionOffset, t[g]);
    }
    return t;
  }();
  return tables;
}

// Gives the analysis state the draw histories of both games, and each game's
// upcoming draw after its last.
inline void SetDrawHistories(AnalysisState& s, const std::array<DrawTable, 2>& tables) {
  for (int g = 0; g < 2; ++g) {
    s.DrawHistory[g] = tables[g];
    const lottbl& last = tables[g].back();
    s.NextDraw[g] = MakeNextDrawRecord(last, DrawWeekdays(g, last.drawNo));
  }
}

}  // namespace orvex::testing
