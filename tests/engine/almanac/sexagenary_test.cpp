/*
 * Checks day counting, the 60-day stem and branch cycle and the digit reduction against fixed
 * cases. Day numbers come first, then names and indices of single dates, rejected input, and two
 * whole cycles walked day by day. Names come back in CP932, so they are converted to UTF-8 before
 * they are compared with the kanji literals.
 */
#include "engine/almanac/sexagenary.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex {
namespace {

TEST(DayNumber, CountsFromTheFirstDayOfTheBaseYear) {
  struct Case { int y, m, d, base, expected; };
  // Both ends are counted, so January 1 of the base year is 1, not 0. The day is not checked
  // against the length of its month: 2013-02-30 gives 31 + 30 = 61.
  const Case cases[] = {
      {1, 1, 1, 1, 1},
      {2000, 1, 1, 1, 730120},
      {2000, 12, 31, 2000, 366},
      {1900, 12, 31, 1900, 365},  // not a leap year
      {2013, 2, 30, 2013, 61},    // February 30 is taken as it stands
      {2012, 3, 1, 2012, 61},
      {0, 1, 1, 1, -1},
      {2000, 13, 1, 1, -1},
      {2000, 0, 1, 1, -1},
      {2000, 1, 32, 1, -1},
      {2000, 1, 0, 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DayNumber(c.y, c.m, c.d, c.base), c.expected) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DaySexagenary, GivesStemBranchAndCycleIndex) {
  struct Case { int y, m, d; const char* name; int index; };
  const Case cases[] = {
      {2000, 1, 1, "戊午", 54},
      {2000, 1, 2, "己未", 55},
      {2000, 1, 7, "甲子", 0},
      {2000, 1, 6, "癸亥", 59},
  };
  for (const Case& c : cases) {
    // Index 54 stands for stem 54 % 10 = 4 and branch 54 % 12 = 6, the values DayStem and
    // DayBranch must give below for the same day.
    std::string name;
    int index = -1;
    EXPECT_TRUE(DaySexagenary(name, index, c.y, c.m, c.d));
    EXPECT_EQ(cp932::ToUtf8(name), c.name) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(index, c.index) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(cp932::ToUtf8(SexagenaryName(index)), c.name);
  }
  std::string stem, branch;
  int s = -1, b = -1;
  EXPECT_TRUE(DayStem(stem, s, 2000, 1, 1));
  EXPECT_TRUE(DayBranch(branch, b, 2000, 1, 1));
  EXPECT_EQ(cp932::ToUtf8(stem), "戊");
  EXPECT_EQ(s, 4);
  EXPECT_EQ(cp932::ToUtf8(branch), "午");
  EXPECT_EQ(b, 6);
}

TEST(DaySexagenary, InvalidDateWritesNoIndex) {
  std::string name = "x";
  // 77 is no cycle index, so finding it again proves that the failed calls left the output alone,
  // while the name is emptied.
  int index = 77;
  EXPECT_FALSE(DaySexagenary(name, index, 2000, 13, 1));
  EXPECT_EQ(name, "");
  EXPECT_EQ(index, 77);
  EXPECT_FALSE(DayStem(name, index, 0, 1, 1));
  EXPECT_FALSE(DayBranch(name, index, 2000, 1, 32));
  EXPECT_EQ(index, 77);
}

TEST(SexagenaryName, EveryIndexOnceAndNothingOutside) {
  EXPECT_EQ(cp932::ToUtf8(SexagenaryName(0)), "甲子");
  EXPECT_EQ(cp932::ToUtf8(SexagenaryName(1)), "乙丑");
  EXPECT_EQ(cp932::ToUtf8(SexagenaryName(10)), "甲戌");
  EXPECT_EQ(cp932::ToUtf8(SexagenaryName(59)), "癸亥");
  EXPECT_EQ(SexagenaryName(60), "");
  EXPECT_EQ(SexagenaryName(-1), "");
  EXPECT_EQ(StemName(10), "");
  EXPECT_EQ(BranchName(12), "");
  // 120 consecutive days from a 甲子 day run through the cycle twice, in order,
  // and every name is the stem and branch of its index.
  int y = 2000, m = 1, d = 7;
  for (int k = 0; k < 120; ++k) {
    std::string name;
    int index = -1;
    ASSERT_TRUE(DaySexagenary(name, index, y, m, d));
    // 2000-01-07 has index 0, so k is also the number of days since then; the walk crosses
    // February 29.
    EXPECT_EQ(index, k % 60);
    EXPECT_EQ(name, StemName(k % 10) + BranchName(k % 12));
    EXPECT_EQ(SexagenaryName(index), name);
    ASSERT_TRUE(AddDays(y, m, d, 1));
  }
}

TEST(Numerology, ReducesToADigitKeepingMasterNumbers) {
  struct Case { std::int64_t v, expected; };
  // Digits are added until one digit, 11 or 22 is left: 1999 gives 28, 10, 1, while 29 stops at
  // 11. A minus sign is ignored.
  const Case cases[] = {{0, 0},   {7, 7},   {11, 11}, {22, 22}, {29, 11}, {38, 11},
                        {49, 4},  {1999, 1}, {2013, 6}, {-29, 11}, {9999999999LL, 9}};
  for (const Case& c : cases) EXPECT_EQ(NumerologyReduce(c.v), c.expected) << c.v;
  // Each number is reduced before adding: 6 + 3 + 1 + 1 = 11, which is kept.
  EXPECT_EQ(NumerologySum({2013, 3, 10, 1}), 11);
  EXPECT_EQ(NumerologySum({2013, 3, 5, 3}), 8);  // 6 + 3 + 5 + 3 = 17 -> 8
  EXPECT_EQ(NumerologySum({}), 0);
}

}  // namespace
}  // namespace orvex
