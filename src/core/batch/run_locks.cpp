#include "core/batch/run_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvex {

namespace {

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Read-write, created when missing; read-only when writing is refused (a
// file of another account, a read-only mount) or the name is a folder, as
// util-linux flock opens it. -1 with `why` set otherwise.
int OpenLockFile(const std::string& path, std::string* why) {
  int fd = OpenRetrying(path, O_RDWR | O_CREAT);
  if (fd >= 0) return fd;
  const int error = errno;
  if (error == EACCES || error == EPERM || error == EROFS || error == EISDIR) {
    fd = OpenRetrying(path, O_RDONLY);
    if (fd >= 0) return fd;
  }
  // The first refusal says more than the second (a file that could not be
  // created is then also missing).
  if (why) *why = "cannot open the lock file " + path + ": " + std::strerror(error);
  return -1;
}

// 0 taken, EWOULDBLOCK held elsewhere, another errno on failure.
int TryLock(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

std::string LockFailure(const std::string& path, int error) {
  return "cannot lock " + path + ": " + std::strerror(error);
}

}  // namespace

LockState ProbeFileLock(const std::string& path, std::string* why) {
  const int fd = OpenLockFile(path, why);
  if (fd < 0) return LockState::Failed;
  const int error = TryLock(fd);
  ::close(fd);  // also releases the lock when it was taken
  if (error == 0) return LockState::Free;
  if (error == EWOULDBLOCK) return LockState::Held;
  if (why) *why = LockFailure(path, error);
  return LockState::Failed;
}

HeldFileLock::~HeldFileLock() { Release(); }

void HeldFileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

HeldFileLock::Result HeldFileLock::Acquire(const std::string& path) {
  Release();
  failure_.clear();
  const int fd = OpenLockFile(path, &failure_);
  if (fd < 0) return Result::Failed;
  const int error = TryLock(fd);
  if (error == 0) {
    fd_ = fd;
    return Result::Held;
  }
  ::close(fd);
  if (error == EWOULDBLOCK) return Result::HeldElsewhere;
  failure_ = LockFailure(path, error);
  return Result::Failed;
}

}  // namespace orvex
