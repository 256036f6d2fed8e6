/*
 * Checks a run of numbered items on worker threads while a host is pumped and asked whether to
 * cancel. A full run returns true, runs each item once and reports progress up to the count; a
 * cancelled run returns false after the started items have ended.
 */
#include "core/threads/served_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace orvex {
namespace {

// Asks for a cancel once Pump has been called cancelAtPump times; a negative value never cancels.
class CountingHost : public WaitHost {
 public:
  void Pump() override { ++pumps; }
  bool Cancelled() const override {
    if (cancelAtPump < 0 || pumps < cancelAtPump) return false;
    cancelSeen = true;
    return true;
  }
  int pumps = 0;
  int cancelAtPump = -1;
  // Atomic because the workers poll it while Cancelled sets it, and mutable because Cancelled is
  // const.
  mutable std::atomic<bool> cancelSeen{false};
};

TEST(RunServed, EveryItemRunsOnceAndTheProgressEndsAtTheCount) {
  struct Case {
    int count, threads;
    bool host;
  } cases[] = {
      {0, 4, true}, {1, 1, false}, {37, 1, false}, {37, 1, true},
      {37, 4, false}, {5, 16, true}, {200, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " items, " << c.threads << " threads"
                                      << (c.host ? ", a host" : ""));
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.count));
    std::vector<int> progress;  // called on the calling thread only
    CountingHost host;
    EXPECT_TRUE(RunServed(
        c.count, c.threads, c.host ? &host : nullptr, [&](int i) { ++runs[i]; },
        [&](int done) { progress.push_back(done); }));
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << "item " << i;
    if (c.count == 0) {
      EXPECT_TRUE(progress.empty());
      continue;
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), c.count);
    // Equal neighbours pass: progress may repeat a value but not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  }
}

// A stop asked while the workers run: no item starts after it, the started
// ones end before RunServed returns, and the progress never reaches the end.
TEST(RunServed, ACancelledRunStartsNoFurtherItemAndFinishesTheStartedOnes) {
  constexpr int kCount = 1000;
  CountingHost host;
  host.cancelAtPump = 1;
  std::atomic<int> started{0}, finished{0};
  int lastProgress = 0;
  const bool complete = RunServed(
      kCount, 2, &host,
      [&](int) {
        // Each item waits here until the host has reported the cancel, so the run cannot complete
        // before it. The sleep after that keeps items busy past the cancel, so returning without
        // waiting for them would leave started above finished.
        ++started;
        while (!host.cancelSeen) std::this_thread::sleep_for(std::chrono::microseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++finished;
      },
      [&](int done) { lastProgress = done; });
  EXPECT_FALSE(complete);
  EXPECT_GE(host.pumps, 1);
  EXPECT_EQ(started.load(), finished.load());
  EXPECT_LT(started.load(), kCount);
  EXPECT_LT(lastProgress, kCount);
}

}  // namespace
}  // namespace orvex
