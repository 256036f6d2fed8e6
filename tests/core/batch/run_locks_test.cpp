#include "core/batch/run_locks.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"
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
  EXPECT_EQ(ProbeFileLock(path), LockState::Free);
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(ProbeFileLock(path), LockState::Free);

  {
    // Held by another process (as "flock kv_auto.lock ./orvex-loto Nerk").
    LockingChild child(path);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(ProbeFileLock(path), LockState::Held);
  }
  EXPECT_EQ(ProbeFileLock(path), LockState::Free);

  {
    // Held through another open file description of this process.
    HeldFileLock lock;
    ASSERT_EQ(lock.Acquire(path), HeldFileLock::Result::Held);
    EXPECT_EQ(ProbeFileLock(path), LockState::Held);
  }
  EXPECT_EQ(ProbeFileLock(path), LockState::Free);

  // A folder of that name is locked as util-linux flock locks it.
  fs::create_directory(dir.file("folder.lock"));
  {
    LockingChild child(dir.file("folder.lock"));
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(ProbeFileLock(dir.file("folder.lock")), LockState::Held);
  }
  EXPECT_EQ(ProbeFileLock(dir.file("folder.lock")), LockState::Free);

  // One that cannot be opened at all is never counted as held: the failure
  // names the file and the reason.
  testing::WriteFileBytes(dir.file("plain"), "");
  const std::string beyond = dir.file("plain") + "/kv_auto.lock";
  std::string why;
  EXPECT_EQ(ProbeFileLock(beyond, &why), LockState::Failed);
  EXPECT_EQ(why, "cannot open the lock file " + beyond + ": Not a directory");
  HeldFileLock failed;
  EXPECT_EQ(failed.Acquire(beyond), HeldFileLock::Result::Failed);
  EXPECT_EQ(failed.failure(), why);
  EXPECT_FALSE(failed.held());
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
  LockingChild child(path);
  ASSERT_GT(child.pid, 0);
  HeldFileLock lock;
  EXPECT_EQ(lock.Acquire(path), HeldFileLock::Result::HeldElsewhere);
}

// Lock files left by another account (a try-out as root, 0644) are opened
// read-only: the probe and the run lock work as on the account's own files.
// The child runs as uid 65534 when the test runs as root; an ordinary
// account gets files of its own that it may not write.
TEST(FileLocks, LockFilesOfAnotherAccountWorkReadOnly) {
  testing::TempDir dir;
  const std::string probe = dir.file("kv_auto.lock"), run = dir.file("orvex-batch.lock");
  for (const std::string& f : {probe, run}) {
    testing::WriteFileBytes(f, "");
    fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  HeldFileLock scheduler;
  ASSERT_EQ(scheduler.Acquire(probe), HeldFileLock::Result::Held);
  const auto readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir.path(), readable);  // nothing new can be made in it
  const pid_t child = ::fork();
  if (child == 0) {
    // In the folder before root is given up, so that the files are reached
    // by their bare names whoever may pass the folders above it (TMPDIR).
    if (::chdir(dir.path().c_str()) != 0) ::_exit(10);
    if (!testing::DropRootInChild()) ::_exit(9);
    const char* const ownProbe = "kv_auto.lock";
    const char* const ownRun = "orvex-batch.lock";
    if (::open(ownRun, O_RDWR) >= 0) ::_exit(8);  // the account could write it after all
    if (ProbeFileLock(ownProbe) != LockState::Held) ::_exit(1);
    HeldFileLock mine, second;
    if (mine.Acquire(ownRun) != HeldFileLock::Result::Held) ::_exit(2);
    if (second.Acquire(ownRun) != HeldFileLock::Result::HeldElsewhere) ::_exit(3);
    if (ProbeFileLock(ownRun) != LockState::Held) ::_exit(4);
    mine.Release();
    if (ProbeFileLock(ownRun) != LockState::Free) ::_exit(5);
    // Missing in a folder it may not write: cannot be made, never held.
    std::string why;
    if (ProbeFileLock("new.lock", &why) != LockState::Failed) ::_exit(6);
    if (why.find("new.lock: Permission denied") == std::string::npos) ::_exit(7);
    ::_exit(0);
  }
  int status = 0;
  const pid_t ended = ::waitpid(child, &status, 0);
  fs::permissions(dir.path(), readable | fs::perms::owner_write);
  ASSERT_EQ(ended, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed (see the child's exits)";
}

}  // namespace
}  // namespace orvex
