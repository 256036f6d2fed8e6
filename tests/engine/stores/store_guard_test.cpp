/*
 * Checks that a guard object moves one game's stores out of the way of a test run and puts them
 * back when it goes out of scope. SetAside renames each store and its checksum file to a .keep
 * name, and the destructor undoes this. The tests follow the files by relative name and watch the
 * message sink for complaints.
 */
#include "engine/stores/store_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "recording_message_sink.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

TEST(TestStores, StoresComeBackByteIdenticalHoweverTheTestEnds) {
  testing::TempDir dir(true);
  testing::RecordingMessageSink sink;
  WriteFileBytes("bf5n.dat", "user store n");
  WriteFileBytes("bf5n.dat.sum", "user sums n");
  WriteFileBytes("bf6n.dat", "other game");
  // The files are not written afresh between passes, so the second pass also needs the first to
  // have left no .keep file, which would make SetAside refuse.
  for (const bool fails : {false, true}) {
    try {
      // Nothing calls for the restore: the destructor does it at the end of the try block, or
      // during unwinding when the throw below leaves it.
      TestStoreGuard guard(0);
      ASSERT_TRUE(guard.SetAside());
      EXPECT_FALSE(fs::exists("bf5n.dat"));  // the first run builds its own store
      EXPECT_FALSE(fs::exists("bf5n.dat.sum"));
      EXPECT_EQ(ReadFileBytes("bf5n.dat.keep"), "user store n");
      EXPECT_EQ(ReadFileBytes("bf5n.dat.keep.sum"), "user sums n");
      // What the test leaves: stores of its own with their checksum files,
      // and its result files.
      WriteFileBytes("bf5n.dat", "test store n");
      WriteFileBytes("bf5n.dat.sum", "test sums n");
      WriteFileBytes("bf5y.dat", "test store y");
      WriteFileBytes("bf5y.dat.sum", "test sums y");
      WriteFileBytes("bf5n.dat0", "result");
      if (fails) throw std::runtime_error("test failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadFileBytes("bf5n.dat"), "user store n") << fails;
    EXPECT_EQ(ReadFileBytes("bf5n.dat.sum"), "user sums n") << fails;
    EXPECT_FALSE(fs::exists("bf5y.dat")) << fails;  // there was none before
    EXPECT_FALSE(fs::exists("bf5y.dat.sum")) << fails;
    EXPECT_FALSE(fs::exists("bf5n.dat.keep.sum")) << fails;
    EXPECT_FALSE(fs::exists("bf5n.dat.keep"));
    EXPECT_EQ(ReadFileBytes("bf5n.dat0"), "result");
    EXPECT_EQ(ReadFileBytes("bf6n.dat"), "other game");
  }
  EXPECT_TRUE(sink.shown.empty());
}

TEST(TestStores, RefusedWhenABackupIsLeftOver) {
  testing::TempDir dir(true);
  testing::RecordingMessageSink sink;
  WriteFileBytes("bf6n.dat", "user store n");
  // The leftover belongs to the y store while only the n store exists, so one backup blocks both.
  WriteFileBytes("bf6y.dat.keep", "left by an earlier test");
  {
    TestStoreGuard guard(1);
    EXPECT_FALSE(guard.SetAside());
    EXPECT_EQ(sink.shown.size(), 1u);
  }
  // The guard is already destroyed here, so a refused one must neither restore nor delete
  // anything.
  EXPECT_EQ(ReadFileBytes("bf6n.dat"), "user store n");
  EXPECT_EQ(ReadFileBytes("bf6y.dat.keep"), "left by an earlier test");
  EXPECT_FALSE(fs::exists("bf6y.dat"));
}

}  // namespace
}  // namespace orvex
