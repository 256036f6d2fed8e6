/*
 * Checks the rules that draw data has to meet, once on whole shipped files and once on single
 * draws. The file test runs the bytes of both games through CheckDrawFileBytes. The draw test
 * starts from a draw that IsValidDraw accepts and spoils a copy in one respect per case, so that a
 * refusal points to one rule.
 */
#include "collect/draw_checks.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/atomic_file.h"
#include "core/draw_file.h"
#include "result_page_fixture.h"

namespace orvex {
namespace {

// The shipped history must pass the checks that downloads have to pass.
TEST(DrawChecks, ShippedDrawFilesPass) {
  for (int g = 0; g < 2; ++g) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(std::string(ORVEX_SOURCE_DIR) + "/data/OL" + GameText(g) + ".dat", bytes));
    std::string reason;
    EXPECT_TRUE(CheckDrawFileBytes(bytes, g, kDrawFilePositionOffset, 0, reason)) << g << " " << reason;
    // The same bytes must be refused once the fourth argument is 1000000 instead of 0, so the
    // content alone does not decide.
    EXPECT_FALSE(CheckDrawFileBytes(bytes, g, kDrawFilePositionOffset, 1000000, reason));
  }
}

TEST(DrawChecks, InvalidDraws) {
  const lottbl prev = testing::MakeDraw(1, 600, 2024, 1, 4);
  const lottbl good = testing::MakeDraw(1, 601, 2024, 1, 8);
  // Asserted, not expected: if the unspoiled draw were refused, the cases below would pass without
  // testing their rule.
  ASSERT_TRUE(IsValidDraw(good, 1, &prev));
  ASSERT_TRUE(IsValidDraw(testing::MakeDraw(0, 5, 2024, 1, 9), 0, nullptr));
  struct Case {
    const char* name;
    std::function<void(lottbl&)> spoil;
  };
  // The date cases change the fields together where needed. 31 February comes with a matching ymd
  // of 20240231, so it fails as a date and not as a mismatch.
  for (const Case& c : std::vector<Case>{
           {"number 0", [](lottbl& d) { d.numbers[5] = 0; }},
           {"number above 43", [](lottbl& d) { d.numbers[0] = 44; }},
           {"repeated number", [](lottbl& d) { d.numbers[2] = d.numbers[1]; }},
           {"bonus among numbers", [](lottbl& d) { d.bonus = d.numbers[3]; }},
           {"bonus 0", [](lottbl& d) { d.bonus = 0; }},
           {"no such date", [](lottbl& d) { d.day = 31; d.month = 2; d.ymd = 20240231; }},
           {"ymd disagrees", [](lottbl& d) { d.ymd += 1; }},
           {"not after the previous date", [&](lottbl& d) { d.ymd = prev.ymd; d.year = 2024; d.month = 1; d.day = 4; }},
           {"draw number not above", [](lottbl& d) { d.drawNo = 600; }},
           {"negative winners", [](lottbl& d) { d.winners[4] = -1; }},
           {"negative carry-over", [](lottbl& d) { d.carryOver = -5; }}}) {
    lottbl d = good;
    c.spoil(d);
    EXPECT_FALSE(IsValidDraw(d, 1, &prev)) << c.name;
  }
  // Built with the arguments accepted above for game 0, so the refusal comes from the 32 alone.
  lottbl mini = testing::MakeDraw(0, 5, 2024, 1, 9);
  mini.numbers[0] = 32;
  EXPECT_FALSE(IsValidDraw(mini, 0, nullptr));
}

}  // namespace
}  // namespace orvex
