/*
 * Tests adding new draws to a file that another writer may have changed since it was read.
 * SaveAddedDraws builds on the draws in the file, appends those the caller has beyond them and
 * hands the joined table back through the caller's variable. Where both hold a draw, the file's
 * version wins. A damaged file is refused, and a wait for the lock that is given up leaves the
 * file alone.
 */
#include "core/draws/draw_file_update.h"

#include <gtest/gtest.h>

#include "core/draws/draw_file.h"
#include "draw_samples.h"
#include "test_support.h"

namespace orvex {
namespace {

constexpr int kOff = kDrawFilePositionOffset;

// The state is ignored, so a missing file shows up as an empty table.
DrawTable Read() {
  DrawTable t;
  ReadDrawTable(t, 0, kOff, "L5");
  return t;
}

std::vector<int> Numbers(const DrawTable& t) {
  std::vector<int> v;
  for (const lottbl& d : t) v.push_back(d.drawNo);
  return v;
}

// A writer that read draws 1..10 and added 11..13 saves after another writer
// saved 11 and 12: the other writer's draws stay and only 13 is added.
TEST(SaveAddedDraws, KeepsWhatAnotherWriterSavedMeanwhile) {
  testing::TempDir dir(true);
  const DrawTable all = testing::MakeDraws(0, 1, 2024, 1, 2, 13);
  DrawTable other(all.begin(), all.begin() + 12);
  other[11].prizes[0] = 0;  // the other writer's draw 12 differs from ours
  other[11].winners[0] = 0;
  ASSERT_TRUE(WriteDrawTable(other, kOff, "L5"));
  DrawTable ours = all;
  EXPECT_EQ(SaveAddedDraws(ours, 0, kOff, "L5"), DrawSaveResult::Saved);
  const DrawTable saved = Read();
  EXPECT_EQ(Numbers(saved), Numbers(all));
  EXPECT_EQ(saved[11].prizes[0], 0);
  EXPECT_EQ(Numbers(ours), Numbers(saved));

  // Nothing new: nothing written. A missing file is written anew.
  const std::string before = testing::ReadFileBytes(dir.file("OL5.dat"));
  DrawTable shorter(all.begin(), all.begin() + 5);
  // The caller's five draws grow to the file's thirteen although nothing is written.
  EXPECT_EQ(SaveAddedDraws(shorter, 0, kOff, "L5"), DrawSaveResult::Saved);
  EXPECT_EQ(shorter.size(), 13u);
  EXPECT_EQ(testing::ReadFileBytes(dir.file("OL5.dat")), before);
  std::filesystem::remove(dir.file("OL5.dat"));
  DrawTable fresh(all.begin(), all.begin() + 3);
  EXPECT_EQ(SaveAddedDraws(fresh, 0, kOff, "L5"), DrawSaveResult::Saved);
  EXPECT_EQ(Read().size(), 3u);
}

TEST(SaveAddedDraws, NeverBuildsOnAFailingFileAndGivesUpAHeldLock) {
  testing::TempDir dir(true);
  const DrawTable all = testing::MakeDraws(0, 1, 2024, 1, 2, 6);
  // The count and its four records are sound, so the two stray bytes alone cause the refusal.
  const std::string damaged = EncodeDrawFile(DrawTable(all.begin(), all.begin() + 4), kOff) + "xy";
  testing::WriteFileBytes(dir.file("OL5.dat"), damaged);
  DrawTable ours = all;
  EXPECT_EQ(SaveAddedDraws(ours, 0, kOff, "L5"), DrawSaveResult::Refused);
  EXPECT_EQ(testing::ReadFileBytes(dir.file("OL5.dat")), damaged);

  ASSERT_TRUE(WriteDrawTable(DrawTable(all.begin(), all.begin() + 4), kOff, "L5"));
  FileLock held;
  ASSERT_EQ(held.Acquire("OL5.dat"), FileLock::Held);
  int polls = 0;
  LockWait wait;
  // The third call returns false and ends the wait. The last save reuses this used-up wait and
  // succeeds because the lock is free by then.
  wait.keepWaiting = [&] { return ++polls < 3; };
  EXPECT_EQ(SaveAddedDraws(ours, 0, kOff, "L5", wait), DrawSaveResult::Cancelled);
  EXPECT_EQ(Read().size(), 4u);
  held.Release();
  EXPECT_EQ(SaveAddedDraws(ours, 0, kOff, "L5", wait), DrawSaveResult::Saved);
  EXPECT_EQ(Read().size(), 6u);
}

}  // namespace
}  // namespace orvex
