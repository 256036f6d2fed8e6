// Exclusive locks on the stored files, so that two writers (two runs in one
// program folder, a window and a batch run, a tool) never lose an update.
//
// Every read-modify-write of a draw file or a back/forward-test store holds
// an exclusive flock(2) on the lock file beside it, "<name>.lock", for the
// whole step: it reads the file under the lock and writes it before letting
// go. The lock files are created on first use and never removed (removing one
// while another process waits on it would let a third lock a new file of the
// same name); the leftover clean-up leaves every "*.lock" alone.
//
// These locks last one update of one file; the locks that last a whole batch
// run ("kv_auto.lock", "orvex-batch.lock") are core/batch/run_locks.h.
//
// A second writer waits. How it waits is the caller's: without a poll it
// blocks until the lock is free (a batch run, a tool); with one it tries again
// every few milliseconds, calling the poll in between (a window serves its
// events there), and gives up when the poll answers false.
#pragma once

#include <functional>
#include <string>

namespace orvex {

// The lock file of a stored file: the name with ".lock" appended.
std::string LockFileName(const std::string& path);

// The checksum file beside a back/forward-test store: the name with ".sum"
// appended (its content: engine/stores/store_sums.h). Whoever moves or
// replaces a store keeps it in step.
std::string StoreSumFileName(const std::string& path);

struct LockWait {
  // Called once when the lock is held by someone else, before waiting.
  std::function<void()> onWaiting;
  // Called between attempts; false ends the wait without the lock. Empty: wait
  // without limit.
  std::function<bool()> keepWaiting;
};

// Called, when set, whenever a FileLock has to wait (after LockWait's
// onWaiting), with the name of the stored file. The tools set it to say
// "waiting for the lock" on standard error.
void SetLockWaitNotice(std::function<void(const std::string& path)> notice);

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  enum Result {
    Held,         // the lock is ours until Release or the end of the object
    Unavailable,  // the lock file cannot be opened (a read-only folder, ...)
    GaveUp,       // the poll ended the wait
  };
  // Takes the exclusive lock of the stored file `path` (LockFileName(path)),
  // waiting as `wait` says.
  Result Acquire(const std::string& path, const LockWait& wait = {});
  void Release();
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace orvex
