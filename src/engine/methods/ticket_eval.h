// Tickets and prizes: the prize classes of both games, the theoretical prize
// of every class, the ticket price and the stakes; a ticket evaluated against
// a draw, numbers picked from predicted values, the stored formulas of a
// back/forward-test record evaluated and tested, and the BF score ranking.
//
// Free functions on plain values: they read no window state.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/draws/lottery.h"
#include "engine/context/analysis_state.h"
#include "engine/stores/bf_store.h"

namespace orvex {

class AnalysisHost;

inline constexpr int kTicketPrice = 200;  // TicketPrice, yen
inline constexpr int kPrizeClasses = 5;

// Yen per winning ticket, [game][class 1..5 at index 0..4].
inline constexpr double TheoreticalPrizes[kGameCount][kPrizeClasses] = {
    {10046800, 144400, 10000, 1000, 0},
    {100003500, 15000400, 500000, 9500, 1000},
};

// Prize class 1..5 of a ticket with h of the draw's main numbers and the bonus
// (b), or 0 for none. The first class that applies wins.
int PrizeClass(int game, int mainHits, bool bonusHit);

// Net theoretical winnings of a ticket of class k (0: none): the prize
// truncated to whole yen, minus the ticket price.
int NetWinnings(int game, int prizeClass);

// The stake box item text of a stake in thousand yen ("%1.0f%s"): "2百円",
// "1千円", "5千円", "1万円".
std::string StakeItemText(double stake);

// The number of distinct values that occur in both (duplicates count once).
int CountCommonValues(const std::vector<int>& a, const std::vector<int>& b);

struct TicketResult {
  int net = 0;  // net theoretical winnings of the predicted numbers' ticket
  std::array<int, kPrizeClasses> predictedMarks{};  // 1 at the predicted ticket's class
  // 1 at the predicted ticket's class and at the class reached with the
  // reference numbers too
  std::array<int, kPrizeClasses> referenceMarks{};
  int mainHits = 0;
  int bonusHit = 0;
  int referenceMainHits = 0;
  int referenceBonusHit = 0;
};

// One pick row against one draw: the first game + 5 picks are the predicted
// numbers, at most referenceCount entries after them the reference numbers
// (never past the end of the row).
TicketResult EvaluateTicket(int game, const lottbl& draw, const PickRow& picks,
                            int referenceCount);

// For every row of values (column i = number i + 1) the count numbers with the
// highest values, highest first; equal values keep the lower number first.
// count is cut to the game's highest number. A row shorter than the highest
// number counts its missing values as the lowest.
void PickNumbers(int game, int count, const std::vector<std::vector<double>>& values,
                 PickTable& picks);

// The record's formulas evaluated on every factor row: one output row per
// factor row, one value per number 1..highest: intercept + the sum of
// coefficient x factor value. A term whose factor id lies beyond the factor
// row is left out.
void EvaluateStoredFormula(int game, const bftest& record, const FactorMatrix& factorRows,
                           std::vector<std::vector<double>>& values);
// The same on a range of factor rows (a window's rows without copying them).
void EvaluateStoredFormula(int game, const bftest& record, std::span<const FactorRow> factorRows,
                           std::vector<std::vector<double>>& values);

// Pick row i evaluated against draw i, the net winnings and predicted-number
// classes added to the record's back (forward = false) or forward test.
// False, with the record unchanged, when there are fewer draws than pick rows.
bool AccumulateTestBalance(int game, const PickTable& picks, const DrawTable& draws,
                           bftest& record, bool forward);
// The same on a range of draws.
bool AccumulateTestBalance(int game, const PickTable& picks, std::span<const lottbl> draws,
                           bftest& record, bool forward);

// The BF score: over the game's classes, back hits x prize x weights[0] +
// forward hits x prize x weights[1].
double BfScore(int game, const bftest& record, const std::array<double, 2>& weights);

// The topCount best records by BF score for the caller's game: indices into
// records and their scores, best first; equal scores keep store order.
// Positions beyond the number of records keep the values they had; an empty
// record list leaves both outputs untouched. With a host the report text is
// shown in the long-text window.
void WriteBfScoreReport(int game, const BfStore& records, int topCount,
                        const std::array<double, 2>& weights, std::vector<int>& indices,
                        std::vector<double>& scores, AnalysisHost* report = nullptr);

// The report's text (CP932).
std::string BfScoreReportText(int game, const BfStore& records, int topCount,
                              const std::array<double, 2>& weights);

// A value in the platform's three-section float format with integer digits
// grouped by commas (#,###,###): positive -> posPrefix + digits + posSuffix,
// negative -> negPrefix + digits of the absolute value + negSuffix, a value
// that rounds to 0 -> zeroText. Rounded half away from zero.
std::string FormatGroupedAmount(double value, const std::string& posPrefix,
                                const std::string& posSuffix, const std::string& negPrefix,
                                const std::string& negSuffix, const std::string& zeroText);

// Left-pads text with blanks to width bytes when shorter.
std::string PadLeft(const std::string& text, std::size_t width);

}  // namespace orvex
