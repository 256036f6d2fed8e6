#include "core/batch/run_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvex {

namespace {

int OpenLockFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    std::fprintf(stderr, "orvex-loto: cannot open the lock file %s: %s\n", path.c_str(),
                 std::strerror(errno));
  return fd;
}

// 0 taken, EWOULDBLOCK held elsewhere, another errno on failure.
int TryLock(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

void SayLockFailed(const std::string& path, int error) {
  std::fprintf(stderr, "orvex-loto: cannot lock %s: %s\n", path.c_str(), std::strerror(error));
}

}  // namespace

bool LockHeldElsewhere(const std::string& path) {
  const int fd = OpenLockFile(path);
  if (fd < 0) return true;
  const int error = TryLock(fd);
  ::close(fd);  // also releases the lock when it was taken
  if (error == 0) return false;
  if (error != EWOULDBLOCK) SayLockFailed(path, error);
  return true;
}

HeldFileLock::~HeldFileLock() { Release(); }

void HeldFileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

HeldFileLock::Result HeldFileLock::Acquire(const std::string& path) {
  Release();
  const int fd = OpenLockFile(path);
  if (fd < 0) return Result::Failed;
  const int error = TryLock(fd);
  if (error == 0) {
    fd_ = fd;
    return Result::Held;
  }
  ::close(fd);
  if (error == EWOULDBLOCK) return Result::HeldElsewhere;
  SayLockFailed(path, error);
  return Result::Failed;
}

}  // namespace orvex
