/*
 * Turns a kept analysis into the results table, the balances, the tier counts and the forecast
 * texts, then puts them on the window. ComputeResults reads the context and writes only its
 * outcome, pricing each shown draw with EvaluateTicket and keeping running totals that are copied
 * when the split row is passed. ShowResults takes the request from the window inputs, runs that
 * computation and passes the outcome to the host. ShowResultsForStake repeats this for a changed
 * stake without a new regression.
 */
#include "engine/methods/results.h"

#include <algorithm>

#include "core/text/cp932.h"
#include "core/text/text_routines.h"
#include "engine/context/analysis_host.h"
#include "engine/methods/ticket_eval.h"

namespace orvex {

namespace {

int GameIndex(int game) { return game == 0 ? 0 : 1; }

// Each number takes at least two places, so 3 and 12 give " 3,12" and the columns line up.
std::string JoinNumbers(const std::vector<int>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i) text += ",";
    text += cp932::Format("%2d", numbers[i]);
  }
  return text;
}

// Both ends are clamped to the row, so a short pick row yields fewer numbers and an empty one
// yields none. The max in the return keeps the end from falling before the start.
std::vector<int> Slice(const PickRow& picks, std::size_t from, std::size_t to) {
  from = std::min(from, picks.size());
  to = std::min(to, picks.size());
  return std::vector<int>(picks.begin() + from, picks.begin() + std::max(from, to));
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace

// The zero padding matters beyond looks: ComputeResults sorts rows by comparing this text, and
// with five digits text order equals number order. Draw 999 gives " 00999", which sorts before "
// 01000"; unpadded, it would sort after.
std::string ResultDrawNoCell(const lottbl& d) { return cp932::Format(" %05d", d.drawNo); }

std::string ResultDateCell(const lottbl& d) {
  return cp932::Format(" %d/%2d/%2d", d.year, d.month, d.day);
}

// Four prizes for game 0; the other game has a fifth tier and gets one more column.
std::string ResultPrizeCell(int game, const lottbl& d) {
  std::string text = cp932::Format("%10d,%9d,%7d,%5d", d.prizes[0], d.prizes[1], d.prizes[2],
                                   d.prizes[3]);
  if (GameIndex(game) == 1) text += cp932::Format(",%5d", d.prizes[4]);
  return text;
}

std::string ResultNumbersCell(int game, const lottbl& d) {
  const std::vector<int> main(d.numbers, d.numbers + MainNumberCount(game));
  return "  " + JoinNumbers(main) + cp932::Format("(%2d)", d.bonus);
}

// Hits are right-aligned in a field of constant width, since a star takes two bytes in CP932, the
// same as the blank pair it replaces. With 4 main hits the cell starts with 2 blank pairs and 4
// stars, followed by the bonus mark or its blank pair. The numbers are sorted in a copy, so the
// rank order in picks is untouched.
std::string ResultPredictedCell(int game, const PickRow& picks, int mainHits, int bonusHit) {
  std::vector<int> predicted = Slice(picks, 0, MainNumberCount(game));
  SortIntVector(predicted, true);
  return Repeat("  ", std::max(0, 6 - mainHits)) + Repeat(CP932("☆"), mainHits) +
         (bonusHit ? CP932("◎") : std::string("  ")) + JoinNumbers(predicted);
}

// Takes the two picks ranked right after the main ones. That number is fixed here and matches the
// 2 passed to EvaluateTicket, whatever ReferenceCount is.
std::string ResultReferenceCell(int game, const PickRow& picks, int referenceMainHits,
                                int referenceBonusHit) {
  const std::size_t n = MainNumberCount(game);
  std::vector<int> reference = Slice(picks, n, n + 2);
  SortIntVector(reference, true);
  return Repeat("  ", std::max(0, 2 - referenceMainHits)) + Repeat(CP932("☆"), referenceMainHits) +
         (referenceBonusHit ? CP932("◎") : std::string("  ")) + JoinNumbers(reference);
}

// The width counts bytes, and the yen character takes two of them. A balance of 1234567 becomes "+
// 1,234,567 円", 14 bytes, and gets 6 leading blanks.
std::string ResultBalanceCell(double balance) {
  const std::string yen = CP932("円");
  return PadLeft(FormatGroupedAmount(balance, "+ ", " " + yen, "- ", " " + yen, CP932("±0 ") + yen),
                 20);
}

ResultsStatus ComputeResults(const AnalysisContext& ctx, const ResultsRequest& request,
                             bool withForecast, ResultsOutcome& out) {
  // Cleared first, so an early return leaves an empty outcome and not the figures of an earlier
  // call.
  out = ResultsOutcome{};
  const int g = GameIndex(ctx.Game());
  const AnalysisState& s = ctx.state;
  const std::size_t rows = s.FactorTable[g].size();
  const PickTable& picks = s.Picks[g];
  // The loop below indexes history, factor rows and picks with one row number, and the forecast
  // reads picks[rows]; this check keeps all of those reads in range.
  if (s.DrawHistory[g].size() != rows || picks.size() != rows + 1) return ResultsStatus::NoAnalysis;
  if (request.stakeIndex < 0 || request.stakeIndex >= kStakeCount) return ResultsStatus::BadStake;

  const int classes = PrizeClassCount(g);  // 4 or 5 tiers
  // Five tickets per stake unit: 1.0 gives 5 tickets and 0.1 gives 0.5, hence a double.
  out.tickets = s.Stakes[request.stakeIndex] * 5;
  std::array<int, 5> predicted{}, reference{};
  for (std::size_t l = 0; l < rows; ++l) {
    const lottbl& d = s.DrawHistory[g][l];
    // Skipped draws add nothing to balances, tier counts or rows.
    if (d.drawNo <= request.lastDraw) continue;
    std::vector<std::string> cells(kResultColumns);
    cells[0] = ResultDrawNoCell(d);
    cells[1] = ResultDateCell(d);
    cells[2] = ResultPrizeCell(g, d);
    cells[3] = ResultNumbersCell(g, d);
    const TicketResult t = EvaluateTicket(g, d, picks[l], 2);
    for (int k = 0; k < 5; ++k) {
      predicted[k] += t.predictedMarks[k];
      reference[k] += t.referenceMarks[k];
    }
    // net is the result of a single ticket and is negative when no tier is won, so the balance can
    // fall as well as rise.
    out.plainBalance += t.net * out.tickets;
    out.weightedBalance += t.net * out.tickets * s.ForwardWeight;
    cells[4] = ResultPredictedCell(g, picks[l], t.mainHits, t.bonusHit);
    cells[5] = ResultReferenceCell(g, picks[l], t.referenceMainHits, t.referenceBonusHit);
    cells[6] = ResultBalanceCell(request.ffm ? out.weightedBalance : out.plainBalance);
    // splitRow is an index into the whole table, not into the shown rows. The copy is taken after
    // this draw was added, so the split row belongs to the first part. If the row was skipped or
    // does not exist, the first part stays 0 and everything falls into the second.
    if (static_cast<int>(l) == request.splitRow) {
      out.balanceToSplit = out.plainBalance;
      for (int k = 0; k < classes; ++k) out.tiersToSplit[k] = predicted[k];
    }
    // Holds the plain balance even with ffm set, when the last cell of the row shows the weighted
    // one.
    out.cumulativeBalance.push_back(out.plainBalance);
    out.rows.push_back(std::move(cells));
  }
  // The second part is the remainder: with 1000 in total and 400 up to the split, 600 is left.
  out.balanceAfterSplit = out.plainBalance - out.balanceToSplit;
  for (int k = 0; k < classes; ++k) out.tiersAfterSplit[k] = predicted[k] - out.tiersToSplit[k];
  out.tiersPredicted = predicted;
  out.tiersReference = reference;

  out.sortedRows = out.rows;
  // Descending order swaps the operands instead of reversing the list, so rows with equal draw
  // numbers keep their history order both ways.
  std::stable_sort(out.sortedRows.begin(), out.sortedRows.end(),
                   [&](const auto& a, const auto& b) {
                     return ctx.window.SortAscending ? a[0] < b[0] : b[0] < a[0];
                   });

  // The temporary strings behind c_str() live until the end of the full statement, so the pointers
  // stay valid while Format reads them.
  out.summary = cp932::Format(
      "%s%d%s%d%s%d%s%d%s%d%s%d%s%d%s%d%s", CP932("1等=").c_str(), predicted[0],
      CP932("件 2等=").c_str(), predicted[1], CP932("件 3等=").c_str(), predicted[2],
      CP932("件 4等=").c_str(), predicted[3], CP932("件(参考数字を含めると：1等=").c_str(),
      reference[0], CP932("件 2等=").c_str(), reference[1], CP932("件 3等=").c_str(),
      reference[2], CP932("件 4等=").c_str(), reference[3], CP932("件)").c_str());

  if (withForecast) {
    const PickRow& next = picks[rows];
    const std::size_t n = MainNumberCount(g);
    std::vector<int> p = Slice(next, 0, n);
    SortIntVector(p, true);
    out.predictedText = JoinNumbers(p);
    // Left unsorted, so the strongest reference number comes first; here ReferenceCount sets how
    // many are listed, and a negative count lists none.
    out.referenceText =
        JoinNumbers(Slice(next, n, n + static_cast<std::size_t>(std::max(s.ReferenceCount, 0))));
    const lottbl& nd = s.NextDraw[g];
    out.forecastTitle = CP932(" ★ ") + ctx.window.GameNames[g] + CP932("予想 ★");
    out.forecastText = CP932("【次回[第") + std::to_string(nd.drawNo) + CP932("回]") +
                       cp932::Format("%d/%d/%d", nd.year, nd.month, nd.day) + "(" +
                       WeekdayNameJp(nd.weekday) + CP932(")】\n") + CP932("推定数字:") +
                       out.predictedText + "\n" + CP932("参考数字:") + out.referenceText;
    out.batchLine = cp932::Format("%d,%d/%d/%d,", nd.drawNo, nd.year, nd.month, nd.day) +
                    out.predictedText;
  }
  return ResultsStatus::Ok;
}

bool ShowResults(AnalysisContext& ctx, int lastDraw, bool display, int splitRow,
                 ResultsSplit& split) {
  // Cleared before anything can fail, so a false return leaves all balances and counts at zero.
  split = ResultsSplit{};
  ResultsRequest request;
  request.lastDraw = lastDraw;
  request.splitRow = splitRow;
  request.stakeIndex = ctx.inputs.stakeIndex;
  request.ffm = ctx.inputs.ffm;
  ResultsOutcome out;
  try {
    // display doubles as withForecast: the forecast texts are built only when they will be shown.
    if (ComputeResults(ctx, request, display, out) != ResultsStatus::Ok) return false;
  } catch (...) {
    return false;
  }
  split.balanceToSplit = out.balanceToSplit;
  split.balanceAfterSplit = out.balanceAfterSplit;
  split.tiersToSplit = out.tiersToSplit;
  split.tiersAfterSplit = out.tiersAfterSplit;
  if (!display) return true;

  // A failure while the window is filled ends the display quietly; what was
  // shown before stays and the balances are handed back.
  try {
    AnalysisHost& host = ctx.Host();
    // Filled in history order (row numbers R1.. from the oldest draw) and then
    // sorted as whole rows, so every row keeps its number.
    host.FillResultGrid(out.rows);
    // Must follow FillResultGrid, which is given the rows in history order. sortedRows is not used
    // for the window.
    host.SortResultGrid(ctx.window.SortAscending);
    ctx.window.ForecastTitle = out.forecastTitle;
    ctx.window.ForecastText = out.forecastText;
    host.SetText(WindowText::ForecastTitle, out.forecastTitle);
    host.SetText(WindowText::Forecast, out.forecastText);
    host.SetText(WindowText::Result, out.summary);
    // Done last, so a display that broke off earlier adds no batch line.
    ctx.window.BatchLines.insert(out.batchLine);
  } catch (...) {
  }
  return true;
}

// The draw limit and split are rebuilt from the kept state. Splitting at the last row puts the
// whole balance into the first part, and the split values are dropped afterwards.
bool ShowResultsForStake(AnalysisContext& ctx) {
  const int g = GameIndex(ctx.Game());
  const AnalysisState& s = ctx.state;
  if (s.Picks[g].empty()) return false;
  // Clamped because it indexes FfmLastDraw on the next line.
  const int formulaNo = std::clamp(s.FormulaNo, 0, kFfmFormulaCount - 1);
  const int lastDraw = ctx.inputs.ffm ? s.FfmLastDraw[g][formulaNo] : 0;
  ResultsSplit split;
  return ShowResults(ctx, lastDraw, true, static_cast<int>(s.FactorTable[g].size()) - 1, split);
}

}  // namespace orvex
