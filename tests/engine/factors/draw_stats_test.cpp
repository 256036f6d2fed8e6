#include "engine/factors/draw_stats.h"

#include <gtest/gtest.h>

#include "engine/draw_fixture.h"

namespace orvex {
namespace {

using testing::MakeDraw;

// Five MiniLoto draws with hand-picked numbers.
DrawTable MiniFive() {
  return {
      MakeDraw(0, 1, {1, 2, 3, 4, 5}, 6),          // pos 0
      MakeDraw(0, 2, {10, 11, 20, 21, 30}, 31),    // pos 1
      MakeDraw(0, 3, {3, 13, 23, 30, 31}, 33),     // pos 2 (33 only to test digits)
      MakeDraw(0, 4, {1, 2, 3, 10, 11}, 12),       // pos 3
      MakeDraw(0, 5, {5, 7, 9, 29, 31}, 2),        // pos 4
  };
}

TEST(DrawStats, FirstComputedPositionsForWindowTwo) {
  const DrawTable d = MiniFive();
  int c = 0;
  double m = 0;
  for (int i = 0; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CountRepeatsInRecent(d, 0, i, 2, c), i >= 3);
    EXPECT_EQ(CountNeighboursInRecent(d, 0, i, 2, c), i >= 3);
    EXPECT_EQ(CountCarryOvers(d, i, 2, c), i >= 2);
    EXPECT_EQ(MeanNumberSum(d, 0, i, 2, m), i >= 2);
    EXPECT_EQ(CountValueInRecent(d, 0, i, 2, 1, c), i >= 2);
    EXPECT_EQ(CountDigitInRecent(d, 0, i, 2, 1, c), i >= 2);
    EXPECT_EQ(CountValueSinceFirst(d, 0, i - 1, 1, c), i >= 1);
  }
  // Position = size is the upcoming draw's place: still computed; beyond: not.
  EXPECT_TRUE(CountValueInRecent(d, 0, 5, 2, 1, c));
  EXPECT_FALSE(CountValueInRecent(d, 0, 6, 2, 1, c));
  EXPECT_FALSE(CountRepeatsInRecent(d, 0, 6, 2, c));
  EXPECT_FALSE(CountValueSinceFirst(d, 0, 5, 1, c));
  // A negative window is no window.
  EXPECT_FALSE(CountValueInRecent(d, 0, 3, -1, 1, c));
}

TEST(DrawStats, RepeatsRangeFromNoneToAll) {
  // Draw i-1 = pos 3 {1,2,3,10,11,+12}; earlier pos 1, 2.
  const DrawTable d = MiniFive();
  int c = -1;
  ASSERT_TRUE(CountRepeatsInRecent(d, 0, 4, 2, c));
  EXPECT_EQ(c, 3);  // 10, 11 in pos 1; 3 in pos 2
  // Nothing shared.
  DrawTable none = {MakeDraw(0, 1, {1, 2, 3, 4, 5}, 6), MakeDraw(0, 2, {7, 8, 9, 10, 11}, 12),
                    MakeDraw(0, 3, {20, 21, 22, 23, 24}, 25)};
  ASSERT_TRUE(CountRepeatsInRecent(none, 0, 3, 2, c));
  EXPECT_EQ(c, 0);
  // Previous draw equal to both earlier draws: N x (g + 6).
  DrawTable same(4, MakeDraw(1, 1, {1, 2, 3, 4, 5, 6}, 7));
  ASSERT_TRUE(CountRepeatsInRecent(same, 1, 3, 2, c));
  EXPECT_EQ(c, 2 * 7);
}

TEST(DrawStats, NeighboursStayInsideTheNumberRange) {
  // Earlier draw holds 1 and 31 (MiniLoto): neighbours 2 and 30 only.
  DrawTable d = {MakeDraw(0, 1, {1, 31, 15, 17, 20}, 25), MakeDraw(0, 2, {2, 30, 16, 16, 0}, 32)};
  // Draw i-1 = pos 1 holds 2, 30, 16 (twice, deliberately), 0 and 32.
  // Neighbours of pos 0: 2 | 30 | 14,16 | 16,18 | 19,21 | 24,26.
  int c = -1;
  ASSERT_TRUE(CountNeighboursInRecent(d, 0, 2, 1, c));
  // 2 matches once, 30 once, each 16 matches twice (16 listed twice); 0 and 32 never.
  EXPECT_EQ(c, 1 + 1 + 2 + 2);
  // Loto6: 43 contributes 42 only, 44 is never listed.
  DrawTable l = {MakeDraw(1, 1, {43, 1, 5, 7, 9, 11}, 13), MakeDraw(1, 2, {42, 44, 6, 2, 0, 20}, 30)};
  ASSERT_TRUE(CountNeighboursInRecent(l, 1, 2, 1, c));
  EXPECT_EQ(c, 1 /*42*/ + 2 /*6 from 5 and 7*/ + 1 /*2 from 1*/);
}

TEST(DrawStats, SumsCarryOversAndCounts) {
  double m = 0;
  DrawTable two = {MakeDraw(0, 1, {1, 2, 3, 4, 5}, 65),      // 80
                   MakeDraw(0, 2, {10, 11, 20, 21, 30}, 3)};  // 95
  ASSERT_TRUE(MeanNumberSum(two, 0, 2, 2, m));
  EXPECT_DOUBLE_EQ(m, 87.5);
  ASSERT_TRUE(MeanNumberSum(two, 0, 2, 0, m));
  EXPECT_DOUBLE_EQ(m, 0.0);

  DrawTable l = {MakeDraw(1, 1, {1, 2, 3, 4, 5, 6}, 7, 0), MakeDraw(1, 2, {1, 2, 3, 4, 5, 6}, 7, 500),
                 MakeDraw(1, 3, {1, 2, 3, 4, 5, 6}, 7, -1)};
  int c = -1;
  ASSERT_TRUE(CountCarryOvers(l, 3, 3, c));
  EXPECT_EQ(c, 2);
  ASSERT_TRUE(CountCarryOvers(l, 3, 1, c));
  EXPECT_EQ(c, 1);

  const DrawTable d = MiniFive();
  ASSERT_TRUE(CountValueSinceFirst(d, 0, 4, 31, c));
  EXPECT_EQ(c, 3);  // bonus of pos 1, mains of pos 2 and 4
  ASSERT_TRUE(CountValueInRecent(d, 0, 4, 2, 3, c));
  EXPECT_EQ(c, 2);
  ASSERT_TRUE(CountValueInRecent(d, 0, 4, 2, 12, c));
  EXPECT_EQ(c, 1);  // the bonus counts
}

TEST(DrawStats, DigitCounts) {
  // Numbers of pos 1 and 2: 10 11 20 21 30 31 | 3 13 23 30 31 33.
  const DrawTable d = MiniFive();
  struct Case {
    int digit, count;
  } cases[] = {{0, 4},   // 10 20 30 30
               {1, 7},   // 10 11 11 21 31 13 31: 11 counts twice
               {3, 9},   // 30 31 3 13 23 30 31 33 33: 33 counts twice
               {9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    int n = -1;
    ASSERT_TRUE(CountDigitInRecent(d, 0, 3, 2, c.digit, n));
    EXPECT_EQ(n, c.count);
  }
}

TEST(DrawStats, AllCountsOfAWindowAtOnceMatchTheOneByOneCounts) {
  // A number outside 1..31 (a damaged record) counts for no value but for its
  // digits; a negative number's sign is no digit.
  DrawTable d = MiniFive();
  d[1].numbers[0] = 40;
  d[3].bonus = -7;
  for (int n : {-1, 0, 1, 2, 5, 6}) {
    for (int i = 0; i <= 6; ++i) {
      SCOPED_TRACE(::testing::Message() << "n=" << n << " i=" << i);
      std::vector<int> values;
      std::array<int, 10> digits{};
      const bool valuesOk = CountValuesInRecent(d, 0, i, n, 31, values);
      const bool digitsOk = CountDigitsInRecent(d, 0, i, n, digits);
      ASSERT_EQ(values.size(), 31u);
      int one = 0;
      for (int v = 1; v <= 31; ++v) {
        EXPECT_EQ(CountValueInRecent(d, 0, i, n, v, one), valuesOk);
        EXPECT_EQ(values[static_cast<std::size_t>(v - 1)], one) << v;
      }
      for (int digit = 0; digit <= 9; ++digit) {
        EXPECT_EQ(CountDigitInRecent(d, 0, i, n, digit, one), digitsOk);
        EXPECT_EQ(digits[static_cast<std::size_t>(digit)], one) << digit;
      }
    }
  }
}

TEST(DrawStats, UpcomingDrawNumbersAreNeverRead) {
  DrawTable d = MiniFive();
  DrawTable withGarbage = d;
  withGarbage.push_back(MakeDraw(0, 6, {99, 99, 99, 99, 99}, 99));
  // Position 5 (the appended draw) in both; the appended record must not matter.
  for (int n : {1, 2, 4}) {
    int a = 0, b = 0;
    double ma = 0, mb = 0;
    EXPECT_EQ(CountRepeatsInRecent(d, 0, 5, n, a), CountRepeatsInRecent(withGarbage, 0, 5, n, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(CountNeighboursInRecent(d, 0, 5, n, a),
              CountNeighboursInRecent(withGarbage, 0, 5, n, b));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(MeanNumberSum(withGarbage, 0, 5, n, mb));
    ASSERT_TRUE(MeanNumberSum(d, 0, 5, n, ma));
    EXPECT_EQ(ma, mb);
    for (int v = 1; v <= 31; ++v) {
      ASSERT_TRUE(CountValueInRecent(withGarbage, 0, 5, n, v, b));
      ASSERT_TRUE(CountValueInRecent(d, 0, 5, n, v, a));
      EXPECT_EQ(a, b);
    }
  }
}

}  // namespace
}  // namespace orvex
