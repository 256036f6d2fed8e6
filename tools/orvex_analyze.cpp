// orvex_analyze: one analysis run without windows on a program folder's draw
// files, printing what the analysis window would show: the forecast, the
// balance, the tier summary, the status texts and the first rows of the
// results table (as sorted in the grid).
//
//   orvex_analyze [--folder DIR] [--game 5|6] [--method B|FFM] [--divine]
//                 [--stake 0..3] [--rows N] [--draws N] [--ascending] [--rerun]
//                 [--formula 1..3] [--build]
//
//   --folder     program folder holding OL5.dat / OL6.dat (default: the working one)
//   --game       5 MiniLoto (default), 6 Loto6
//   --method     B (default) or FFM
//   --divine     with the calendar-divination factors
//   --stake      stake box item: 0 = 2百円 (default), 1 = 1千円, 2 = 5千円, 3 = 1万円
//   --rows       results rows to print (default 10)
//   --draws      use only the first N draws of the history
//   --ascending  sort the results by draw number ascending (default descending)
//   --rerun      run a second time (shows the kept analysis without a new fit)
//   --formula    [FFM]: the formula shown, No.1 (default) to No.3; the other two
//                are listed too (a formula choice needs no new fit)
//   --build      only build or extend the back/forward-test store of the game
//                and almanac choice (bf5n.dat, bf6y.dat, ...) in the folder, and
//                print its three best records
//
// [FFM] runs as the batch run does: a missing or unreadable store is built
// without the question, pop-ups are logged, and a store another program is
// updating is waited for ("waiting for the lock" on standard error). A draw
// file that fails the draw-file check is named with its first fault on
// standard error, and nothing is analysed or built (exit 1).
//
// Texts are printed in UTF-8; messages of the run go to standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/draws/draw_checks.h"
#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"
#include "core/files/atomic_file.h"
#include "core/files/held_files.h"
#include "core/files/store_lock.h"
#include "core/text/cp932.h"
#include "engine/analysis/analysis_run.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_tables.h"
#include "engine/methods/ffm_method.h"
#include "engine/methods/results.h"
#include "engine/methods/ticket_eval.h"

namespace fs = std::filesystem;
using namespace orvex;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: orvex_analyze [--folder DIR] [--game 5|6] [--method B|FFM] [--divine]\n"
               "                     [--stake 0..3] [--rows N] [--draws N] [--ascending] [--rerun]\n"
               "                     [--formula 1..3] [--build]\n");
  return 2;
}

const char* StatusName(AnalysisRunStatus s) {
  switch (s) {
    case AnalysisRunStatus::Shown: return "shown";
    case AnalysisRunStatus::TooFewRows: return "too few usable draws";
    case AnalysisRunStatus::NoFfmStore: return "no [FFM] formulas";
    case AnalysisRunStatus::Refused: return "refused";
    case AnalysisRunStatus::Cancelled: return "cancelled";
    case AnalysisRunStatus::Failed: return "failed";
  }
  return "?";
}

std::string U(const std::string& cp932Text) { return cp932::ToUtf8(cp932Text); }

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ".";
  int game = 0;
  bool ffm = false, divine = false, ascending = false, rerun = false, build = false;
  int stake = 0, shownRows = 10, draws = -1, formula = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--folder") folder = next();
    else if (a == "--game") {
      const std::string v = next();
      if (v != "5" && v != "6") return Usage();
      game = v == "6" ? 1 : 0;
    } else if (a == "--method") {
      const std::string v = next();
      if (v != "B" && v != "FFM") return Usage();
      ffm = v == "FFM";
    } else if (a == "--divine") divine = true;
    else if (a == "--stake") stake = std::atoi(next().c_str());
    else if (a == "--rows") shownRows = std::atoi(next().c_str());
    else if (a == "--draws") draws = std::atoi(next().c_str());
    else if (a == "--ascending") ascending = true;
    else if (a == "--rerun") rerun = true;
    else if (a == "--formula") formula = std::atoi(next().c_str());
    else if (a == "--build") build = ffm = true;
    else return Usage();
  }
  if (stake < 0 || stake > 3 || formula < 1 || formula > 3) return Usage();

  SetLockWaitNotice([](const std::string& path) {
    std::fprintf(stderr, "orvex_analyze: %s is in use: waiting for the lock\n", path.c_str());
  });
  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) {
    std::fprintf(stderr, "orvex_analyze: cannot enter %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  // What killed runs left behind and nobody holds.
  RemoveLeftoverFiles(".");
  RemoveLeftoverPageFolders();

  // Both draw files are read and checked, as the program does at start: a
  // failing file is named with its first fault and nothing is analysed.
  QuietAnalysisHost host;
  for (int g = 0; g < kGameCount; ++g) {
    const std::string fileName = DrawFileName(kDrawFilePositionOffset, DrawFileBaseName(g));
    DrawTableFault fault;
    const DrawFileCheck check =
        ReadCheckedDrawTable(host.tables[g], g, kDrawFilePositionOffset, DrawFileBaseName(g), fault);
    if (check == DrawFileCheck::Missing) {
      std::fprintf(stderr, "orvex_analyze: %s is missing\n", fileName.c_str());
      return 1;
    }
    if (check == DrawFileCheck::Failed) {
      std::fprintf(stderr, "orvex_analyze: %s\n", OneLine(U(DrawFileFaultText(fileName, fault))).c_str());
      return 1;
    }
  }
  if (draws >= 0 && draws < static_cast<int>(host.tables[game].size()))
    host.tables[game].resize(draws);
  if (host.tables[game].empty()) {
    std::fprintf(stderr, "orvex_analyze: no draws\n");
    return 1;
  }

  // What the analysis window does when it is shown.
  AnalysisContext ctx;
  ctx.host = &host;
  ctx.inputs.game = game;
  ctx.inputs.ffm = ffm;
  ctx.inputs.divine = divine;
  ctx.inputs.stakeIndex = stake;
  ctx.window.SortAscending = ascending;
  ctx.state.FormulaNo = formula - 1;
  ctx.inputs.batchMode = ffm;
  for (int g = 0; g < kGameCount; ++g) {
    ctx.state.DrawHistory[g] = host.tables[g];
    if (!host.tables[g].empty()) {
      const lottbl& last = host.tables[g].back();
      ctx.state.NextDraw[g] = MakeNextDrawRecord(last, DrawWeekdays(g, last.drawNo));
    }
  }
  // Of the factor screen only the game's windows and catalogue: the run (and
  // the store build below) computes the tables itself, so they are computed
  // once.
  ctx.state.FactorWindows = FactorWindowsOfGame(game);
  BuildFactorCatalogue(ctx);

  if (build) {
    // What the [FFM] step does with the store, on the usable draws.
    ctx.state.DrawHistory[game] = host.tables[game];
    ComputeFactorTables(ctx);
    DropIncompleteRows(ctx);
    BfStore store;
    std::string name;
    BfRanking ranking;
    const auto start = std::chrono::steady_clock::now();
    const int result = LoadUpdateBfFile(ctx, store, name, ranking);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::FILE* out = result < 0 ? stderr : stdout;
    const std::string cause = result == kBfWriteFailed ? WriteErrorWords(LastWriteError()) : "";
    const std::string outcome = result == kBfWriteFailed ? "write failed" + (cause.empty() ? "" : ": " + cause)
                                : result == kBfReadFailed ? "read failed"
                                : result == kBfCancelled  ? "cancelled"
                                : result == 0             ? "up to date"
                                                          : "records added";
    std::fprintf(out, "%s: result %d (%s), %zu records, usable draws %zu, %.0f ms\n", name.c_str(), result,
                 outcome.c_str(), store.size(), ctx.state.FactorTable[game].size(), ms);
    for (int k = 0; k < kBfRankCount && !store.empty(); ++k) {
      const bftest& rec = store[ranking.indices[1][k]];
      std::printf("  No.%d: record %d, last draw %d, BF score %.0f, forward %.0f yen, back %.0f yen\n",
                  k + 1, ranking.indices[1][k], rec.lastDrawNo, ranking.scores[1][k],
                  rec.forwardBalance, rec.backBalance);
    }
    return result < 0 ? 1 : 0;
  }

  AnalysisRunResult r;
  for (int pass = 0; pass < (rerun ? 2 : 1); ++pass) {
    const auto start = std::chrono::steady_clock::now();
    r = RunAnalysis(ctx);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("run %d: %s, %s, %.0f ms\n", pass + 1, StatusName(r.status),
                r.fitted ? "fitted" : "no new fit", ms);
  }
  const int g = game;
  const auto& s = ctx.state;
  std::printf("game: %s, method: %s, almanac factors: %s, stake: %s\n",
              U(ctx.window.GameNames[g]).c_str(), ffm ? "[FFM]" : "[B]", divine ? "on" : "off",
              U(StakeItemText(s.Stakes[stake])).c_str());
  std::printf("draws: %zu, usable: %zu, factors: %zu\n", host.tables[g].size(),
              s.FactorTable[g].size(), s.FactorHeadings[g].size());
  if (r.status != AnalysisRunStatus::Shown) return 1;
  if (ffm) {
    // The three formulas, each shown without a new fit.
    for (int k = 0; k < kFfmFormulaCount; ++k) {
      ctx.state.FormulaNo = k;
      const AnalysisRunResult other = RunAnalysis(ctx);
      std::printf("No.%d: last draw %d, %s, balance %.0f yen, %s\n", k + 1, s.FfmLastDraw[g][k],
                  other.fitted ? "fitted" : "no new fit", other.resultValue,
                  OneLine(U(ctx.window.ForecastText)).c_str());
    }
    ctx.state.FormulaNo = formula - 1;
    r = RunAnalysis(ctx);
    std::printf("shown: No.%d\n", formula);
  }

  std::printf("\n%s\n%s\n\n", U(ctx.window.ForecastTitle).c_str(), U(ctx.window.ForecastText).c_str());
  std::printf("balance: %s (%.0f yen)\n", U(ResultBalanceCell(r.resultValue)).c_str(), r.resultValue);
  std::printf("%s\n", U(host.Text(WindowText::Result)).c_str());
  std::printf("%s\n%s\n", U(host.Text(WindowText::Msg2)).c_str(), U(host.Text(WindowText::Msg3)).c_str());
  std::printf("status: %s\n\n", U(host.Text(WindowText::StatusBar1)).c_str());
  for (int row = 0; row <= shownRows; ++row) {
    std::string line;
    for (int col = 1; col <= kResultColumns; ++col) {
      const auto cell = host.ResultGridCell(col, row);
      if (!cell) break;
      line += (col > 1 ? " | " : "") + U(row == 0 ? ctx.window.ResultHeadings[col - 1] : *cell);
    }
    if (line.empty()) break;
    std::printf("%s\n", line.c_str());
  }
  std::printf("\nformulas:\n");
  for (int t = 0; t < HighestNumber(g); ++t) {
    std::string ids;
    for (int id : s.FormulaFactorIds[g][t])
      if (id >= 0 && id < static_cast<int>(s.FactorHeadings[g].size())) ids += " " + U(s.FactorHeadings[g][id]);
    std::printf("  %2d:%s\n", t + 1, ids.c_str());
  }
  return 0;
}
