// Factor and target tables for checking and timing the regression paths
// against each other (tests, bench/ and tools/ include this header).
//
// - LotoSizedTables: random small counts and 0/1 flags, 6 of `numbers`
//   drawn per row, plus the columns that make a regression's life hard:
//   duplicates, complements (c - x), constants, a column that is the sum of
//   others, tiny and huge scales.
// - ProgramTables: the program's own factor and hit tables of a history.
// - HistoryTables: a factor table built from a real draw history: per number
//   its count in the last 1, 5, 10 and 30 draws and the draws since it was
//   last seen (225 factors for Loto6); weekday flags; the previous draw's sum and its odd and even counts.
//   Like the program's own factor table it holds exact collinearities (the
//   counts of one window sum to a constant, the weekday flags sum to 1, odd +
//   even = the count of main numbers). The targets are the hit columns.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_tables.h"
#include "engine/regression/stepwise_regression.h"

namespace orvex::samples {

struct Tables {
  MulRegTable x, y;
};

inline Tables LotoSizedTables(int rows, int factors, int numbers, unsigned seed,
                              bool awkwardColumns) {
  Tables t;
  std::mt19937 gen(seed);
  std::poisson_distribution<int> count(1.5);
  std::bernoulli_distribution flag(0.3);
  t.x.assign(rows, std::vector<double>(factors));
  t.y.assign(rows, std::vector<double>(numbers, 0.0));
  std::vector<int> order(numbers);
  std::iota(order.begin(), order.end(), 0);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < factors; ++j) t.x[i][j] = j % 3 == 2 ? flag(gen) : count(gen);
    std::shuffle(order.begin(), order.end(), gen);
    for (int d = 0; d < 6 && d < numbers; ++d) t.y[i][order[d]] = 1.0;
  }
  if (awkwardColumns && factors >= 20) {
    for (int i = 0; i < rows; ++i) {
      auto& r = t.x[i];
      r[factors - 1] = r[0];                        // duplicate
      r[factors - 2] = 6.0 - r[1];                  // complement
      r[factors - 3] = 0.0;                         // constant
      r[factors - 4] = 5.0;                         // constant
      r[factors - 5] = r[3] + r[4] + r[6];          // exact combination
      r[factors - 6] = r[7] * 1e-5;                 // tiny scale
      r[factors - 7] = r[9] * 1e4 + 2e7;            // huge scale, far from 0
      r[factors - 8] = 1.0 - r[2];                  // complement of a flag
    }
  }
  // A number never drawn and one always drawn (when there are enough).
  if (awkwardColumns && numbers >= 8) {
    for (int i = 0; i < rows; ++i) {
      t.y[i][numbers - 1] = 0.0;
      t.y[i][numbers - 2] = 1.0;
    }
  }
  return t;
}

// Reads a shipped draw file (e.g. ORVEX_SOURCE_DIR "/data/OL6.dat").
inline DrawTable ReadShippedDraws(const std::string& path, int game) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DrawTable table;
  DecodeDrawFile(bytes, game, kDrawFilePositionOffset, table);
  return table;
}

// Rows for draws first .. last - 1 of the history (first >= 30).
inline Tables HistoryTables(const DrawTable& draws, int game, int first, int last) {
  const int maxNumber = game == 0 ? 31 : 43;
  const int mains = game == 0 ? 5 : 6;
  Tables t;
  last = std::min<int>(last, static_cast<int>(draws.size()));
  for (int i = std::max(first, 30); i < last; ++i) {
    std::vector<double> row;
    for (int window : {1, 5, 10, 30}) {
      std::vector<double> c(maxNumber, 0.0);
      for (int d = i - window; d < i; ++d) {
        for (int m = 0; m < mains; ++m) c[draws[d].numbers[m] - 1] += 1.0;
      }
      row.insert(row.end(), c.begin(), c.end());
    }
    for (int num = 1; num <= maxNumber; ++num) {
      int gap = 0;
      for (int d = i - 1; d >= 0 && gap < 30; --d, ++gap) {
        if (std::count(draws[d].numbers, draws[d].numbers + mains, num) > 0) break;
      }
      row.push_back(gap);
    }
    for (int w = 1; w <= 7; ++w) row.push_back(draws[i].weekday == w ? 1.0 : 0.0);
    const lottbl& prev = draws[i - 1];
    int sum = 0, odd = 0;
    for (int m = 0; m < mains; ++m) {
      sum += prev.numbers[m];
      odd += prev.numbers[m] % 2;
    }
    row.push_back(sum);
    row.push_back(odd);
    row.push_back(mains - odd);
    t.x.push_back(row);
    std::vector<double> hits(maxNumber, 0.0);
    for (int m = 0; m < mains; ++m) hits[draws[i].numbers[m] - 1] = 1.0;
    t.y.push_back(hits);
  }
  return t;
}

// The program's own factor and hit tables of the first `draws` draws (all
// when negative) of a history, as the analysis run builds them: catalogue,
// tables, incomplete rows dropped.
inline Tables ProgramTables(DrawTable history, int game, bool divine, int draws = -1) {
  if (draws >= 0 && draws < static_cast<int>(history.size())) history.resize(draws);
  Tables t;
  if (history.empty()) return t;
  QuietAnalysisHost host;
  AnalysisContext ctx;
  ctx.host = &host;
  ctx.inputs.game = game;
  ctx.inputs.divine = divine;
  const lottbl last = history.back();
  ctx.state.DrawHistory[game] = std::move(history);
  ctx.state.NextDraw[game] = MakeNextDrawRecord(last, DrawWeekdays(game, last.drawNo));
  ctx.state.FactorWindows = FactorWindowsOfGame(game);
  BuildFactorCatalogue(ctx);
  ComputeFactorTables(ctx);
  DropIncompleteRows(ctx);
  t.x = ctx.state.FactorTable[game];
  t.y = ctx.state.HitTable[game];
  return t;
}

}  // namespace orvex::samples
