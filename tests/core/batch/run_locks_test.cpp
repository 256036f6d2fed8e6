#include "core/batch/run_locks.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// The descriptor of this process open on the file, -1 when there is none.
int OpenDescriptorOf(const fs::path& file) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) == file) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

// A child process that holds the lock until the returned descriptor is closed.
struct LockingChild {
  pid_t pid = -1;
  int release = -1;
  explicit LockingChild(const std::string& path) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(hold[1]);  // so that the read below ends when the parent closes its end
      HeldFileLock lock;
      const char ok = lock.Acquire(path) == HeldFileLock::Result::Held ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(hold[0], &c, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    release = hold[1];
    char ok = 'n';
    if (::read(ready[0], &ok, 1) != 1 || ok != 'y') pid = -1;
    ::close(ready[0]);
  }
  ~LockingChild() {
    if (release >= 0) ::close(release);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
};

TEST(FileLocks, ProbeFreeHeldAndUnopenable) {
  testing::TempDir dir;
  const std::string path = dir.file("kv_auto.lock");

  // Free: created when missing, and not held afterwards.
  EXPECT_FALSE(LockHeldElsewhere(path));
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_FALSE(LockHeldElsewhere(path));

  {
    // Held by another process (as "flock kv_auto.lock ./orvex-loto Nerk").
    LockingChild child(path);
    ASSERT_GT(child.pid, 0);
    EXPECT_TRUE(LockHeldElsewhere(path));
  }
  EXPECT_FALSE(LockHeldElsewhere(path));

  {
    // Held through another open file description of this process.
    HeldFileLock lock;
    ASSERT_EQ(lock.Acquire(path), HeldFileLock::Result::Held);
    EXPECT_TRUE(LockHeldElsewhere(path));
  }
  EXPECT_FALSE(LockHeldElsewhere(path));

  // A folder of that name cannot be opened: counted as held.
  fs::create_directory(dir.file("folder.lock"));
  EXPECT_TRUE(LockHeldElsewhere(dir.file("folder.lock")));
  // The probe leaves no descriptor open.
  EXPECT_EQ(OpenDescriptorOf(path), -1);
}

TEST(FileLocks, HeldLockRefusesASecondRunUntilReleasedAndClosesOnExec) {
  testing::TempDir dir;
  const std::string path = dir.file("orvex-batch.lock");
  {
    HeldFileLock first;
    ASSERT_EQ(first.Acquire(path), HeldFileLock::Result::Held);
    EXPECT_TRUE(first.held());
    const int fd = OpenDescriptorOf(path);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);  // no child inherits the lock

    HeldFileLock second;
    EXPECT_EQ(second.Acquire(path), HeldFileLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());
    first.Release();
    EXPECT_EQ(second.Acquire(path), HeldFileLock::Result::Held);
  }
  {
    LockingChild child(path);
    ASSERT_GT(child.pid, 0);
    HeldFileLock lock;
    EXPECT_EQ(lock.Acquire(path), HeldFileLock::Result::HeldElsewhere);
  }
  fs::create_directory(dir.file("folder.lock"));
  HeldFileLock onFolder;
  EXPECT_EQ(onFolder.Acquire(dir.file("folder.lock")), HeldFileLock::Result::Failed);
  EXPECT_FALSE(onFolder.held());
}

}  // namespace
}  // namespace orvex
