/*
 * Ranks numbers by score, checks the resulting tickets against real draws and turns hits into
 * prize tiers, money and scores. PickNumbers makes a pick row from a row of values, which may come
 * from the regression or from EvaluateStoredFormula. EvaluateTicket compares such a row with a
 * draw, using PrizeClass for the tier and NetWinnings for the money. AccumulateTestBalance adds
 * those results to a stored record, and BfScore weighs the record's hit counts for the ranking and
 * the report. Amount formatting and padding are shared with the results table.
 */
#include "engine/methods/ticket_eval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

#include "core/text/cp932.h"
#include "core/text/float_text.h"
#include "core/text/text_routines.h"
#include "engine/context/analysis_host.h"

namespace orvex {

namespace {

int GameIndex(int game) { return game == 0 ? 0 : 1; }

}  // namespace

// h is the count of main hits and b tells whether the bonus number was hit. The bonus test has to
// come before the plain n - 1 test, or tier 2 could never be reached. With n = 6, 6 hits give 1, 5
// with the bonus 2, 5 alone 3 and 4 hits 4; 3 hits give 5 only outside game 0. A result of 0 means
// no prize.
int PrizeClass(int game, int h, bool b) {
  const int n = MainNumberCount(game);
  if (h == n) return 1;
  if (h == n - 1 && b) return 2;
  if (h == n - 1) return 3;
  if (h == n - 2) return 4;
  if (GameIndex(game) == 1 && h == n - 3) return 5;
  return 0;
}

// Class 0, or one outside the table, counts as no prize and returns minus the ticket price. The
// cast drops any fraction of the prize.
int NetWinnings(int game, int prizeClass) {
  const double prize =
      prizeClass >= 1 && prizeClass <= kPrizeClasses ? TheoreticalPrizes[GameIndex(game)][prizeClass - 1] : 0.0;
  return static_cast<int>(prize) - kTicketPrice;
}

// The unit changes with the size so that the figure stays short: 0.5 gives 5百円, 3 gives 3千円 and 20
// gives 2万円.
std::string StakeItemText(double stake) {
  if (stake < 1.0) return cp932::Format("%1.0f%s", stake * 10.0, CP932("百円").c_str());
  if (stake < 10.0) return cp932::Format("%1.0f%s", stake, CP932("千円").c_str());
  return cp932::Format("%1.0f%s", stake * 0.1, CP932("万円").c_str());
}

// The sets drop duplicates on both sides: {3, 3, 7} and {3, 7, 9} have 2 values in common, not 3.
int CountCommonValues(const std::vector<int>& a, const std::vector<int>& b) {
  const std::set<int> sa(a.begin(), a.end());
  const std::set<int> sb(b.begin(), b.end());
  int count = 0;
  for (int v : sa) count += sb.count(v) ? 1 : 0;
  return count;
}

namespace {

// The number of distinct values of a[0..na) that occur in b[0..nb): what
// CountCommonValues counts, without building sets (a ticket has a handful of
// numbers).
int CountCommon(const int* a, std::size_t na, const int* b, std::size_t nb) {
  int count = 0;
  for (std::size_t i = 0; i < na; ++i) {
    bool seen = false;
    // Looks back for an earlier copy of a[i], so a repeated value is counted once: {4, 4, 9}
    // against {9, 4} gives 2. The break below does the same for repeats in b.
    for (std::size_t j = 0; j < i && !seen; ++j) seen = a[j] == a[i];
    if (seen) continue;
    for (std::size_t j = 0; j < nb; ++j) {
      if (b[j] == a[i]) {
        ++count;
        break;
      }
    }
  }
  return count;
}

}  // namespace

// Splits the pick row by rank: the first n numbers are the ticket, the next referenceCount the
// reference numbers. Both ranges are cut to the row's length, so short or empty picks simply score
// fewer hits.
TicketResult EvaluateTicket(int game, const lottbl& draw, const PickRow& picks,
                            int referenceCount) {
  TicketResult r;
  const std::size_t n = static_cast<std::size_t>(MainNumberCount(game));
  const int* m = draw.numbers;
  // Treats the bonus as an array of one, so the same counting routine serves it.
  const int* bonus = &draw.bonus;
  const std::size_t predictedEnd = std::min(n, picks.size());
  const int* p = picks.data();
  const std::size_t referenceEnd =
      std::min(picks.size(), predictedEnd + static_cast<std::size_t>(std::max(referenceCount, 0)));
  const int* ref = picks.data() + predictedEnd;
  const std::size_t refCount = referenceEnd - predictedEnd;

  r.mainHits = CountCommon(m, n, p, predictedEnd);
  r.bonusHit = CountCommon(bonus, 1, p, predictedEnd);
  r.referenceMainHits = CountCommon(m, n, ref, refCount);
  r.referenceBonusHit = CountCommon(bonus, 1, ref, refCount);

  const int own = PrizeClass(game, r.mainHits, r.bonusHit != 0);
  if (own > 0) {
    r.predictedMarks[own - 1] = 1;
    r.referenceMarks[own - 1] = 1;
  }
  // The reference marks answer what would be won with the extra numbers added. The ticket's own
  // tier stays marked too: with n = 6, 4 main hits and 1 reference hit mark tier 4 and tier 3. If
  // both tiers are the same, the mark is still 1, because it is set and not added.
  const int combined = PrizeClass(game, r.mainHits + r.referenceMainHits,
                                   r.bonusHit != 0 || r.referenceBonusHit != 0);
  if (combined > 0) r.referenceMarks[combined - 1] = 1;
  // Money follows the ticket's own tier alone; reference hits never change it.
  r.net = NetWinnings(game, own);
  return r;
}

namespace {

// Whether score a ranks before score b: higher first, a score that is no
// number after every other.
bool RanksBefore(double a, double b) {
  // Two NaN scores rank before each other in neither direction, so they count as equal and the
  // lower number stays first.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

}  // namespace

// Gives one pick row per row of values, with count numbers in rank order, best first. Existing
// rows in picks are resized and overwritten.
void PickNumbers(int game, int count, const std::vector<std::vector<double>>& values,
                 PickTable& picks) {
  // Capped at 64, the size of the local score array, and count is then held within it.
  const int h = std::min(HighestNumber(game), 64);
  count = std::clamp(count, 0, h);
  picks.resize(values.size());
  // The best `count` numbers of a row by insertion, in the order a stable
  // sort of all numbers by score gives them: a number goes after every one
  // it does not rank before, so equal scores keep the lower number first.
  double best[64];  // a game has at most 43 numbers
  for (std::size_t r = 0; r < values.size(); ++r) {
    const auto& row = values[r];
    PickRow& out = picks[r];
    out.resize(static_cast<std::size_t>(count));
    int held = 0;
    for (int i = 0; i < h && count > 0; ++i) {
      // A number without a value gets minus infinity: it ranks behind all finite scores, yet ahead
      // of a NaN.
      const double v =
          i < static_cast<int>(row.size()) ? row[i] : -std::numeric_limits<double>::infinity();
      int at = held;
      while (at > 0 && RanksBefore(v, best[at - 1])) --at;
      // The number ranks behind all count places already held, so it is dropped.
      if (at >= count) continue;
      // While places are free the list grows by one; once full, the last entry is overwritten.
      // With count 3, held scores 9, 7, 5 and a new 8, at is 1 and last is 2: 7 moves onto the 5
      // and 8 takes its place, giving 9, 8, 7.
      const int last = std::min(held, count - 1);
      for (int k = last; k > at; --k) {
        best[k] = best[k - 1];
        out[k] = out[k - 1];
      }
      best[at] = v;
      // Column i stands for number i + 1, as numbers start at 1.
      out[at] = i + 1;
      if (held < count) ++held;
    }
  }
}

void EvaluateStoredFormula(int game, const bftest& record, const FactorMatrix& factorRows,
                           std::vector<std::vector<double>>& values) {
  EvaluateStoredFormula(game, record, std::span<const FactorRow>(factorRows), values);
}

// Each value is the number's intercept plus the sum of coefficient times factor over its stored
// terms. A number without terms gets its bare intercept.
void EvaluateStoredFormula(int game, const bftest& record, std::span<const FactorRow> factorRows,
                           std::vector<std::vector<double>>& values) {
  const int h = HighestNumber(game);
  values.resize(factorRows.size());
  for (std::size_t r = 0; r < factorRows.size(); ++r) {
    const FactorRow& x = factorRows[r];
    values[r].assign(h, 0.0);
    for (int i = 0; i < h; ++i) {
      // Capped so that a larger stored count can't read past the record's coefficient slots.
      const int k = std::min<int>(record.coefCount[i], kBfMaxCoefficients);
      double v = record.intercept[i];
      for (int j = 0; j < k; ++j) {
        const std::size_t id = record.factorId[i][j];
        // A factor column that the row doesn't have adds nothing, as if its factor were 0.
        if (id < x.size()) v += record.coef[i][j] * x[id];
      }
      values[r][i] = v;
    }
  }
}

bool AccumulateTestBalance(int game, const PickTable& picks, const DrawTable& draws,
                           bftest& record, bool forward) {
  return AccumulateTestBalance(game, picks, std::span<const lottbl>(draws), record, forward);
}

// Pick row i is checked against draws[i], so both must start at the same draw; surplus draws are
// ignored. With too few draws it returns false before the record is changed. Results are added to
// what the record already holds, so a fresh test needs zeroed fields.
bool AccumulateTestBalance(int game, const PickTable& picks, std::span<const lottbl> draws,
                           bftest& record, bool forward) {
  if (draws.size() < picks.size()) return false;
  double& balance = forward ? record.forwardBalance : record.backBalance;
  auto& hits = forward ? record.forwardHits : record.backHits;
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const TicketResult t = EvaluateTicket(game, draws[i], picks[i], 2);
    // One ticket per draw, without any stake applied.
    balance += t.net;
    for (int k = 0; k < kPrizeClasses; ++k) hits[k] += t.predictedMarks[k];
  }
  return true;
}

// Sums hits times prize over the tiers, weights[0] applying to the back test and weights[1] to the
// forward test. Ticket prices aren't deducted, unlike in the balances. For one tier with a prize
// of 1000, 2 back hits at weight 0.5 and 1 forward hit at weight 1.0 give 1000 + 1000 = 2000.
double BfScore(int game, const bftest& record, const std::array<double, 2>& weights) {
  const int g = GameIndex(game);
  double score = 0.0;
  for (int k = 0; k < PrizeClassCount(g); ++k) {
    const double prize = TheoreticalPrizes[g][k];
    score += record.backHits[k] * prize * weights[0] + record.forwardHits[k] * prize * weights[1];
  }
  return score;
}

void WriteBfScoreReport(int game, const BfStore& records, int topCount,
                        const std::array<double, 2>& weights, std::vector<int>& indices,
                        std::vector<double>& scores, AnalysisHost* report) {
  // Without records, indices and scores keep their old contents and nothing is shown.
  if (records.empty()) return;
  topCount = std::max(topCount, 0);
  indices.resize(topCount);
  scores.resize(topCount);
  // Positions travel with their scores, so equal scores or equal draw numbers
  // never pair one record's score with another record.
  std::vector<int> order(records.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<double> score(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) score[i] = BfScore(game, records[i], weights);
  // Sorts positions and leaves the records in place, so indices can refer straight into the store.
  // Equal scores keep record order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return score[a] > score[b]; });
  const int shown = std::min<int>(topCount, static_cast<int>(records.size()));
  for (int p = 0; p < shown; ++p) {
    indices[p] = order[p];
    scores[p] = score[order[p]];
  }
  // A null report still fills indices and scores, only without the message.
  if (report) {
    FixedFontRequest request;
    request.text = BfScoreReportText(game, records, topCount, weights);
    request.caption = CP932("BFスコア");
    request.placement = 0;
    request.keepOpen = false;
    request.pointSize = 9;
    report->ShowFixedFontMessage(request);
  }
}

namespace {

std::string ReportNumber(const std::string& text) {
  return text.size() < 20 ? PadLeft(text, 22) : text;
}

}  // namespace

// Records are listed in stored order, not by score. Each line shows the score beside the two net
// balances and the weights; since the score is built from gross prizes, it is not the weighted sum
// of the balances printed next to it.
std::string BfScoreReportText(int game, const BfStore& records, int topCount,
                              const std::array<double, 2>& weights) {
  std::string t;
  t += "/////////////////////////////////////////////////////////////\n";
  t += CP932("抽選回毎の、バック／フォワードテストの理論収支及び「BFスコア」\n");
  t += "/////////////////////////////////////////////////////////////\n\n";
  t += CP932(" [回号] ：");
  t += CP932("            [BFスコア] =");
  t += CP932("     [ﾊﾞｯｸﾃｽﾄ理論収支]×");
  t += CP932("[ｳｪｲﾄ]＋");
  t += CP932("   [ﾌｫﾜｰﾄﾞﾃｽﾄ理論収支]×");
  t += CP932("[ｳｪｲﾄ] \n");
  const std::string yen = CP932("円");
  for (const bftest& r : records) {
    t += CP932("第") + cp932::Format("%4d", r.lastDrawNo) + CP932("回：");
    t += ReportNumber(FormatGroupedAmount(BfScore(game, r, weights), "+", " ", "-", " ",
                                          CP932("±0 ")));
    t += " =";
    t += ReportNumber(FormatGroupedAmount(r.backBalance, "+", yen + " ", "-", yen + " ",
                                          CP932("±0") + yen + " "));
    t += CP932("×") + FloatToStr(weights[0]) + CP932("＋");
    t += ReportNumber(FormatGroupedAmount(r.forwardBalance, "+", yen + " ", "-", yen + " ",
                                          CP932("±0") + yen + " "));
    t += CP932("×") + FloatToStr(weights[1]) + "\n";
  }
  t += "\n\n";
  t += CP932("★★★★★★★★★★★\n");
  t += CP932("「BFスコア」ベスト ") + std::to_string(topCount) + "\n";
  t += CP932("★★★★★★★★★★★\n\n");
  return t;
}

// The sign comes from the chosen prefix and suffix, the digits from the absolute value. A value
// that isn't finite is returned as plain text without either.
std::string FormatGroupedAmount(double value, const std::string& posPrefix,
                                const std::string& posSuffix, const std::string& negPrefix,
                                const std::string& negSuffix, const std::string& zeroText) {
  if (!std::isfinite(value)) return FloatToStr(value);
  // Rounding comes before the zero test, so 0.4 and -0.4 both give zeroText and not a signed 0.
  // Halves round away from zero.
  const double rounded = std::round(value);
  if (rounded == 0.0) return zeroText;
  std::string digits = cp932::Format("%.0f", std::fabs(rounded));
  std::string grouped;
  const int len = static_cast<int>(digits.size());
  for (int i = 0; i < len; ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 has 7 digits, so commas
    // fall before positions 1 and 4, giving 1,234,567. The i > 0 test prevents a leading comma in
    // 123456.
    if (i > 0 && (len - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return rounded > 0 ? posPrefix + grouped + posSuffix : negPrefix + grouped + negSuffix;
}

std::string PadLeft(const std::string& text, std::size_t width) {
  // Longer text is returned whole, never cut. The test also keeps the unsigned subtraction below
  // from wrapping around.
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace orvex
