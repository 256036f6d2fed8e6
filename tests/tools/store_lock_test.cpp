// Two writers of one store: orvex_analyze waits for the store's lock and then
// reads what the other writer left, so no update is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/files/store_lock.h"
#include "test_support.h"
#include "tool_run.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

constexpr const char* kShorter = "60";  // draws of the shorter history
constexpr const char* kLonger = "63";

void PlaceHistories(const testing::TempDir& dir) {
  for (const char* name : {"OL5.dat", "OL6.dat"})
    WriteFileBytes(dir.file(name), ReadFileBytes(std::string(ORVEX_SOURCE_DIR) + "/data/" + name));
}

// The store orvex_analyze builds from scratch on the first `draws` draws.
std::string BuiltStore(const char* draws) {
  testing::TempDir dir;
  PlaceHistories(dir);
  const testing::ToolRun run =
      testing::RunTool(ORVEX_ANALYZE_TOOL, {"--build", "--draws", draws}, dir.path().string());
  EXPECT_EQ(run.code, 0) << run.err;
  return ReadFileBytes(dir.file("bf5n.dat"));
}

// Holds the store's lock, starts the tool on `draws` draws, waits for its
// "waiting for the lock" line, puts `placed` in as the store and lets go.
// Returns the store the tool leaves.
std::string RunAgainstHeldLock(const char* draws, const std::string& placed) {
  testing::TempDir dir;
  PlaceHistories(dir);
  const std::string store = dir.file("bf5n.dat");
  FileLock lock;
  EXPECT_EQ(lock.Acquire(store), FileLock::Held);
  const pid_t pid = testing::StartTool(ORVEX_ANALYZE_TOOL, {"--build", "--draws", draws}, dir.path().string());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadFileBytes(dir.file(".tool-err")).find("waiting for the lock") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(ReadFileBytes(dir.file(".tool-err")).find("bf5n.dat is in use: waiting for the lock"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(store));  // nothing written while it waits
  WriteFileBytes(store, placed);
  lock.Release();
  const testing::ToolRun run = testing::FinishTool(pid, dir.path().string());
  EXPECT_EQ(run.code, 0) << run.err;
  return ReadFileBytes(store);
}

TEST(StoreLock, TheWaitingToolBuildsOnWhatTheOtherWriterLeft) {
  const std::string shorter = BuiltStore(kShorter);
  const std::string longer = BuiltStore(kLonger);
  ASSERT_LT(shorter.size(), longer.size());
  // The tool on the longer history extends the shorter store put in place
  // meanwhile: the same store as one built at once.
  EXPECT_EQ(RunAgainstHeldLock(kLonger, shorter), longer);
  // The tool on the shorter history finds the longer store ahead of it and
  // writes nothing.
  EXPECT_EQ(RunAgainstHeldLock(kShorter, longer), longer);
}

}  // namespace
}  // namespace orvex
