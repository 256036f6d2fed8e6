#include "core/files/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace orvex {

namespace {

std::mutex noticeMutex;
std::function<void(const std::string&)>& Notice() {
  static std::function<void(const std::string&)> notice;
  return notice;
}

int LockNow(int fd, bool wait) {
  for (;;) {
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

std::string LockFileName(const std::string& path) { return path + ".lock"; }

std::string StoreSumFileName(const std::string& path) { return path + ".sum"; }

void SetLockWaitNotice(std::function<void(const std::string& path)> notice) {
  std::lock_guard<std::mutex> guard(noticeMutex);
  Notice() = std::move(notice);
}

FileLock::Result FileLock::Acquire(const std::string& path, const LockWait& wait) {
  Release();
  const std::string name = LockFileName(path);
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // flock needs no write access: a lock file made by another user, or a
  // folder of that name, is locked through a read-only descriptor, so that
  // it still excludes the other writers.
  if (fd < 0 && (errno == EACCES || errno == EISDIR)) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) return Unavailable;
  int r = LockNow(fd, false);
  if (r == EWOULDBLOCK) {
    if (wait.onWaiting) wait.onWaiting();
    {
      std::function<void(const std::string&)> notice;
      {
        std::lock_guard<std::mutex> guard(noticeMutex);
        notice = Notice();
      }
      if (notice) notice(path);
    }
    if (!wait.keepWaiting) {
      r = LockNow(fd, true);
    } else {
      while ((r = LockNow(fd, false)) == EWOULDBLOCK) {
        if (!wait.keepWaiting()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  if (r != 0) {
    ::close(fd);
    return r == EWOULDBLOCK ? GaveUp : Unavailable;
  }
  fd_ = fd;
  return Held;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor of the open file drops the lock
  fd_ = -1;
}

}  // namespace orvex
