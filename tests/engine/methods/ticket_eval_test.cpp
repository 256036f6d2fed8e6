/*
 * Pins down how ranked picks become money and scores, using small tables worked out by hand. The
 * path runs from a stored formula's predicted values, through the ranking into picks, to one
 * ticket's net and prize classes, then to balances and class counts kept in a record, and last to
 * a ranked score report. Each stage is tested alone with its own literal input, so a failure
 * points at one stage. Prize amounts are written out in the expectations, and changing them in the
 * engine means changing them here too.
 */
#include "engine/methods/ticket_eval.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "engine/context/analysis_host.h"
#include "engine/draw_fixture.h"
#include "engine/recording_host.h"

namespace orvex {
namespace {

using testing::MakeDraw;

// The first n picks are the predicted numbers, n being the size of mains (5 or 6); whatever
// follows is the reference numbers. Order inside picks therefore matters: moving the bonus from
// place 5 to place 6 turns a class 2 ticket into a class 3 one.
struct TicketCase {
  const char* name;
  int game;
  std::vector<int> mains;
  int bonus;
  PickRow picks;
  // Prize of the predicted numbers less the 200 yen ticket. Reference numbers never earn money
  // here: 2 predicted hits plus 2 reference hits still give -200.
  int net;
  std::array<int, 5> predictedMarks;
  // Holds the predicted class as well as the class reached with the reference numbers added, each
  // marked once. With 4 hits and the bonus only among the reference numbers this is {0, 1, 1, 0,
  // 0}: class 3 as predicted, class 2 combined. When both classes agree the mark stays 1, not 2.
  std::array<int, 5> referenceMarks;
  int mainHits, bonusHit, refMainHits, refBonusHit;
};

TEST(EvaluateTicket, PrizeClassesAndNetOfBothGames) {
  const std::vector<TicketCase> cases = {
      {"mini all five, bonus elsewhere", 0, {1, 2, 3, 4, 5}, 6, {5, 4, 3, 2, 1, 6, 7},
       10046800 - 200, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 5, 0, 0, 1},
      {"mini 4 + bonus among predicted", 0, {1, 2, 3, 4, 5}, 9, {1, 2, 3, 4, 9, 20, 21},
       144400 - 200, {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, 4, 1, 0, 0},
      {"mini 4, bonus only among reference", 0, {1, 2, 3, 4, 5}, 9, {1, 2, 3, 4, 30, 9, 21},
       9800, {0, 0, 1, 0, 0}, {0, 1, 1, 0, 0}, 4, 0, 0, 1},
      {"mini 3 hits", 0, {1, 2, 3, 4, 5}, 9, {1, 2, 3, 20, 21, 22, 23}, 800, {0, 0, 0, 1, 0},
       {0, 0, 0, 1, 0}, 3, 0, 0, 0},
      {"mini 2 hits, nothing", 0, {1, 2, 3, 4, 5}, 9, {1, 2, 20, 21, 22, 23, 24}, -200,
       {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 2, 0, 0, 0},
      {"mini exactly n picks: no reference", 0, {1, 2, 3, 4, 5}, 9, {1, 2, 3, 20, 21}, 800,
       {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, 3, 0, 0, 0},
      {"mini 2 hits + reference 2 hits = class 3 combined", 0, {1, 2, 3, 4, 5}, 9,
       {1, 2, 20, 21, 22, 3, 4}, -200, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, 2, 0, 2, 0},
      {"loto6 all six", 1, {1, 2, 3, 4, 5, 6}, 7, {1, 2, 3, 4, 5, 6, 7, 8}, 100003500 - 200,
       {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 6, 0, 0, 1},
      {"loto6 5 + bonus", 1, {1, 2, 3, 4, 5, 6}, 7, {1, 2, 3, 4, 5, 7, 40, 41}, 15000400 - 200,
       {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, 5, 1, 0, 0},
      {"loto6 4 hits", 1, {1, 2, 3, 4, 5, 6}, 7, {1, 2, 3, 4, 40, 41, 42, 43}, 9300,
       {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, 4, 0, 0, 0},
      {"loto6 3 hits: class 5", 1, {1, 2, 3, 4, 5, 6}, 7, {1, 2, 3, 40, 41, 42, 43, 39}, 800,
       {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}, 3, 0, 0, 0},
      {"loto6 2 hits", 1, {1, 2, 3, 4, 5, 6}, 7, {1, 2, 30, 40, 41, 42, 43, 39}, -200,
       {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lottbl d{};
    // No prizes are set on the draw, so the expected nets can only come from amounts fixed per
    // game and class.
    for (std::size_t i = 0; i < c.mains.size(); ++i) d.numbers[i] = c.mains[i];
    d.bonus = c.bonus;
    const TicketResult r = EvaluateTicket(c.game, d, c.picks, 2);
    EXPECT_EQ(r.net, c.net);
    EXPECT_EQ(r.predictedMarks, c.predictedMarks);
    EXPECT_EQ(r.referenceMarks, c.referenceMarks);
    EXPECT_EQ(r.mainHits, c.mainHits);
    EXPECT_EQ(r.bonusHit, c.bonusHit);
    EXPECT_EQ(r.referenceMainHits, c.refMainHits);
    EXPECT_EQ(r.referenceBonusHit, c.refBonusHit);
  }
}

TEST(EvaluateTicket, ShortRowsAndDuplicatesAreSafe) {
  const lottbl d = MakeDraw(0, 1, {1, 2, 3, 4, 5}, 6);
  // An empty row is still a bought ticket: no hits, so the net is the bare price.
  EXPECT_EQ(EvaluateTicket(0, d, {}, 2).net, -200);
  EXPECT_EQ(EvaluateTicket(0, d, {1, 2, 3}, 2).mainHits, 3);
  // Counts distinct shared values, here 1 and 3, so a repeated pick cannot raise the hit count.
  EXPECT_EQ(CountCommonValues({1, 1, 2, 3}, {1, 1, 1, 3, 9}), 2);
  EXPECT_EQ(CountCommonValues({}, {1}), 0);
}

TEST(Stakes, ItemTextsAndTicketCounts) {
  AnalysisState s;
  const char* texts[] = {"2百円", "1千円", "5千円", "1万円"};
  const double tickets[] = {1, 5, 25, 50};
  for (int i = 0; i < kStakeCount; ++i) {
    EXPECT_EQ(cp932::ToUtf8(StakeItemText(s.Stakes[i])), texts[i]);
    // Stakes are held in thousands of yen and a ticket costs 200 yen, hence the factor 5: 0.2
    // gives 1 ticket and 10 gives 50.
    EXPECT_DOUBLE_EQ(s.Stakes[i] * 5, tickets[i]);
  }
}

TEST(PickNumbers, TopValuesFirstWithLowerNumberFirstOnTies) {
  std::vector<std::vector<double>> values(2, std::vector<double>(31, 0.0));
  values[0][9] = 0.9;   // 10
  values[0][2] = 0.5;   // 3
  values[0][30] = 0.5;  // 31
  values[0][4] = 0.7;   // 5
  PickTable picks;
  PickNumbers(0, 7, values, picks);
  ASSERT_EQ(picks.size(), 2u);
  // Column c stands for number c + 1. After 10 (0.9) and 5 (0.7), the tie at 0.5 puts 3 before 31,
  // and the remaining places are filled from the zeros in ascending order.
  EXPECT_EQ(picks[0], (PickRow{10, 5, 3, 31, 1, 2, 4}));
  EXPECT_EQ(picks[1], (PickRow{1, 2, 3, 4, 5, 6, 7}));

  // Asking for more picks than the game has numbers is cut to the 31 that exist.
  PickNumbers(0, 50, values, picks);
  EXPECT_EQ(picks[0].size(), 31u);
  PickNumbers(1, 8, {{1.0, 2.0}}, picks);  // a short row: the missing values count lowest
  EXPECT_EQ(picks[0], (PickRow{2, 1, 3, 4, 5, 6, 7, 8}));
  // The table still holds the previous call's row, so this shows that old picks are cleared.
  PickNumbers(0, 7, {}, picks);
  EXPECT_TRUE(picks.empty());
}

TEST(EvaluateStoredFormula, InterceptPlusTermsAndDamagedTermsLeftOut) {
  bftest r;
  r.intercept[0] = 0.5;                 // number 1: intercept only
  r.intercept[1] = 0.25;                // number 2: 0.25 + 2 x f3 - 1 x f0
  r.coefCount[1] = 2;
  // Factor ids count from 0 within the row, so f3 of {1, 2, 3, 4} is 4 and number 2 becomes 0.25 +
  // 2 x 4 - 1 x 1 = 7.25.
  r.coef[1][0] = 2.0;
  r.factorId[1][0] = 3;
  r.coef[1][1] = -1.0;
  r.factorId[1][1] = 0;
  r.intercept[2] = 1.0;                 // number 3: a term beyond the row is left out
  r.coefCount[2] = 2;
  r.coef[2][0] = 10.0;
  r.factorId[2][0] = 200;
  // A valid term after the damaged one must still count: 1.0 + 1.0 x 2 = 3.
  r.coef[2][1] = 1.0;
  r.factorId[2][1] = 1;
  r.coefCount[3] = 255;                 // number 4: a wild count reads at most 20 terms
  std::vector<std::vector<double>> values;
  EvaluateStoredFormula(0, r, {{1, 2, 3, 4}, {0, 0, 0, 0}}, values);
  ASSERT_EQ(values.size(), 2u);
  ASSERT_EQ(values[0].size(), 31u);
  EXPECT_DOUBLE_EQ(values[0][0], 0.5);
  EXPECT_DOUBLE_EQ(values[1][0], 0.5);
  EXPECT_DOUBLE_EQ(values[0][1], 0.25 + 8 - 1);
  EXPECT_DOUBLE_EQ(values[0][2], 1.0 + 2);
  EXPECT_DOUBLE_EQ(values[0][3], 0.0);
}

TEST(AccumulateTestBalance, BackAndForwardSums) {
  const DrawTable draws = {MakeDraw(0, 1, {1, 2, 3, 4, 5}, 6), MakeDraw(0, 2, {1, 2, 3, 4, 5}, 6)};
  bftest r;
  // With no pick rows the call succeeds and leaves the record as it was.
  EXPECT_TRUE(AccumulateTestBalance(0, {}, draws, r, false));
  EXPECT_EQ(r, bftest{});
  // One row per draw: 3 hits net +800, no hits net -200, together 600. The last argument selects
  // the back fields (false) or the forward fields (true).
  EXPECT_TRUE(AccumulateTestBalance(0, {{1, 2, 3, 20, 21}, {10, 11, 12, 13, 14}}, draws, r, false));
  EXPECT_DOUBLE_EQ(r.backBalance, 800 - 200);
  EXPECT_EQ(r.backHits, (std::array<int32_t, 5>{0, 0, 0, 1, 0}));
  EXPECT_TRUE(AccumulateTestBalance(0, {{1, 2, 3, 4, 20}}, draws, r, true));
  EXPECT_DOUBLE_EQ(r.forwardBalance, 10000 - 200);
  EXPECT_EQ(r.forwardHits, (std::array<int32_t, 5>{0, 0, 1, 0, 0}));
  const bftest before = r;
  // More pick rows than draws is refused, and the record must come out unchanged.
  EXPECT_FALSE(AccumulateTestBalance(0, {{1}, {2}, {3}}, draws, r, true));
  EXPECT_EQ(r, before);
}

// Leaves the balances at their defaults, so scores in the tests using only this helper depend on
// the hit counts.
bftest Scored(int drawNo, std::array<int32_t, 5> forward, std::array<int32_t, 5> back = {}) {
  bftest r;
  r.lastDrawNo = drawNo;
  r.forwardHits = forward;
  r.backHits = back;
  return r;
}

TEST(BfScore, ForwardHitsTimesGrossPrizes) {
  // The back weight comes first, the forward weight second. With {0.0, 1.0} the nines in the back
  // hits drop out.
  const std::array<double, 2> w{0.0, 1.0};
  EXPECT_DOUBLE_EQ(BfScore(1, Scored(1, {0, 0, 1, 2, 5}, {9, 9, 9, 9, 9}), w),
                   500000 + 2 * 9500 + 5 * 1000);
  EXPECT_DOUBLE_EQ(BfScore(0, Scored(1, {}, {1, 1, 1, 1, 0}), w), 0.0);
  // MiniLoto has four classes: a stray fifth-class count adds nothing.
  EXPECT_DOUBLE_EQ(BfScore(0, Scored(1, {0, 0, 0, 1, 7}), w), 1000.0);
  // 0.5 x 2 x 1000 from the back hits plus 1 x 1000 from the forward hits. Prizes are gross,
  // without the 200 yen ticket deducted.
  EXPECT_DOUBLE_EQ(BfScore(0, Scored(1, {0, 0, 0, 1, 0}, {0, 0, 0, 2, 0}), {0.5, 1.0}), 2000.0);
}

TEST(WriteBfScoreReport, RanksByScoreKeepingPositionsAndStoreOrder) {
  const std::array<double, 2> w{0.0, 1.0};
  // Two records share draw number 40 and records 0 and 3 share a score: the
  // positions must travel with their scores.
  BfStore store = {Scored(40, {0, 0, 0, 1, 0}), Scored(40, {0, 0, 0, 3, 0}),
                   Scored(41, {0, 0, 0, 0, 0}), Scored(42, {0, 0, 0, 1, 0})};
  store[2].game = 1;  // a wild game value in a record does not pick the prize table
  std::vector<int> idx(3, 0);
  std::vector<double> sc(3, 0.0);
  WriteBfScoreReport(0, store, 3, w, idx, sc);
  // The scores are 1000, 3000, 0 and 1000; the tie between records 0 and 3 keeps store order.
  EXPECT_EQ(idx, (std::vector<int>{1, 0, 3}));
  EXPECT_EQ(sc, (std::vector<double>{3000, 1000, 1000}));

  std::vector<int> few(3, 0);
  std::vector<double> fewScores(3, 0.0);
  WriteBfScoreReport(0, {store[1]}, 3, w, few, fewScores);
  // Unfilled places keep the 0 they started with, which is also the position of the first record,
  // so the index alone does not tell a filled place from an empty one.
  EXPECT_EQ(few, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(fewScores, (std::vector<double>{3000, 0, 0}));

  std::vector<int> untouched{7};
  std::vector<double> untouchedScores{7.0};
  WriteBfScoreReport(0, {}, 3, w, untouched, untouchedScores);
  EXPECT_EQ(untouched, std::vector<int>{7});
}

TEST(WriteBfScoreReport, ReportTextInTheLongTextWindow) {
  testing::RecordingHost host;
  bftest r = Scored(5, {0, 0, 0, 2, 0});
  r.backBalance = -1200;
  r.forwardBalance = 1600;
  std::vector<int> idx(3);
  std::vector<double> sc(3);
  // The host is optional; the report text is checked only here, where one is passed.
  WriteBfScoreReport(0, {r}, 3, {0.0, 1.0}, idx, sc, &host);
  ASSERT_EQ(host.fixedFontMessages.size(), 1u);
  EXPECT_EQ(host.fixedFontMessages[0].caption, CP932("BFスコア"));
  EXPECT_EQ(host.fixedFontMessages[0].pointSize, 9);
  const std::string text = cp932::ToUtf8(host.fixedFontMessages[0].text);
  // Each number is padded to 22 CP932 bytes (円 takes two).
  EXPECT_NE(text.find("第   5回：" + std::string(15, ' ') + "+2,000  =" + std::string(13, ' ') +
                      "-1,200円 ×0＋" + std::string(13, ' ') + "+1,600円 ×1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("「BFスコア」ベスト 3\n★★★★★★★★★★★\n\n"), std::string::npos);
}

TEST(FormatGroupedAmount, SectionsAndGrouping) {
  const std::string yen = CP932("円");
  auto money = [&](double v) {
    // The zero text is given whole, while positive and negative amounts get a prefix and a suffix
    // around the digits.
    return cp932::ToUtf8(FormatGroupedAmount(v, "+ ", " " + yen, "- ", " " + yen, CP932("±0 ") + yen));
  };
  EXPECT_EQ(money(1234567), "+ 1,234,567 円");
  EXPECT_EQ(money(-200), "- 200 円");
  EXPECT_EQ(money(-1000), "- 1,000 円");
  EXPECT_EQ(money(0.4), "±0 円");
  // The section is chosen after rounding, so a small negative amount shows the zero text and not a
  // minus sign before 0.
  EXPECT_EQ(money(-0.4), "±0 円");
  EXPECT_EQ(money(123456789012.0), "+ 123,456,789,012 円");
}

}  // namespace
}  // namespace orvex
