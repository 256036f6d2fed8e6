#include "core/files/store_lock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

LockWait GiveUpAtOnce() {
  LockWait wait;
  wait.keepWaiting = [] { return false; };
  return wait;
}

// Whatever stands where the lock file should be, as long as it can be opened
// at all, the lock excludes a second writer: a lock that is silently not taken
// would let two writers lose an update again.
TEST(FileLock, ALockFileThatIsAFolderOrReadOnlyStillExcludes) {
  testing::TempDir dir(true);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory("OL5.dat.lock");
  {
    FileLock first, second;
    EXPECT_EQ(first.Acquire("OL5.dat"), FileLock::Held);
    EXPECT_EQ(second.Acquire("OL5.dat", GiveUpAtOnce()), FileLock::GaveUp);
    first.Release();
    EXPECT_EQ(second.Acquire("OL5.dat", GiveUpAtOnce()), FileLock::Held);
  }
  EXPECT_TRUE(fs::is_directory("OL5.dat.lock"));

  // A lock file this user may read but not write (made by another user).
  testing::WriteFileBytes("bf5n.dat.lock", "");
  fs::permissions("bf5n.dat.lock", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  FileLock held;
  ASSERT_EQ(held.Acquire("bf5n.dat"), FileLock::Held);
  const pid_t child = ::fork();
  if (child == 0) {
    if (!testing::DropRootInChild()) ::_exit(9);  // root writes anything
    FileLock other;
    const FileLock::Result r = other.Acquire("bf5n.dat", GiveUpAtOnce());
    ::_exit(r == FileLock::GaveUp ? 0 : r == FileLock::Held ? 1 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: locked beside the holder, 2: no lock at all";
}

}  // namespace
}  // namespace orvex
