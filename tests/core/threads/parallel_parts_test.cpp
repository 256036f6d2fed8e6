/*
 * Checks the splitting of the indexes 0 to count - 1 into half-open ranges that are handed to a
 * callback with a part number. Callbacks may run at the same time, so what they share is atomic or
 * behind a mutex. An exception in one part must reach the caller, but only after the others have
 * ended.
 */
#include "core/threads/parallel_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace orvex {
namespace {

TEST(InParallelParts, EveryItemOnceInConsecutivePartsOfTheirOwnIndex) {
  for (const int count : {0, 1, 63, 64, 129, 1000, 2037}) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
    std::mutex mu;
    std::set<int> parts;
    std::vector<std::pair<int, int>> ranges;
    InParallelParts(count, 64, [&](int part, int from, int to) {
      for (int i = from; i < to; ++i) ++seen[static_cast<std::size_t>(i)];
      std::lock_guard<std::mutex> lock(mu);
      EXPECT_TRUE(parts.insert(part).second) << "part " << part << " twice";
      ranges.emplace_back(from, to);
    });
    for (int i = 0; i < count; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], 1) << count << " " << i;
    // No items means no callback at all, so zero is handled apart from ParallelPartCount.
    const int expected = count == 0 ? 0 : ParallelPartCount(count, 64);
    EXPECT_EQ(static_cast<int>(parts.size()), expected) << count;
    if (count > 0) {
      EXPECT_EQ(*parts.begin(), 0);
      EXPECT_EQ(*parts.rbegin(), expected - 1);
    }
    EXPECT_LE(expected, 8);
    if (count < 128) EXPECT_LE(expected, 1) << "parts of fewer than 64 items";
  }
}

TEST(InParallelParts, AFaultIsThrownAgainAfterEveryPartHasEnded) {
  std::atomic<int> ended{0};
  // The last part throws, and it counts itself first. Were the exception passed on before the
  // other parts had ended, the count could fall short of parts.
  const int parts = ParallelPartCount(1000, 10);
  EXPECT_THROW(InParallelParts(1000, 10,
                               [&](int part, int, int) {
                                 if (part == parts - 1) {
                                   ++ended;
                                   throw std::runtime_error("fault");
                                 }
                                 ++ended;
                               }),
               std::runtime_error);
  EXPECT_EQ(ended.load(), parts);
}

}  // namespace
}  // namespace orvex
