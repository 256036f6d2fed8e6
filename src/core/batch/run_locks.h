// Advisory locks on files of the program folder (flock), shared with other
// processes: the scheduler's "kv_auto.lock" that says a batch run is wanted,
// and "orvex-batch.lock" that one batch run holds to its end.
//
// Both files are opened close-on-exec (created when missing, mode 0644), so
// no child process inherits a lock. Locks held through different open file
// descriptions conflict also within one process.
//
// These locks last a whole run; the lock of one update of a stored file is
// core/files/store_lock.h.
#pragma once

#include <string>

namespace orvex {

// Whether another process holds the lock: opens the file, tries
// flock(LOCK_EX | LOCK_NB) and closes it at once (releasing what it took).
// False when the lock could be taken (no one holds it); true when it is held
// (EWOULDBLOCK) and also when the file cannot be opened or locked for any
// other reason, which is then said on standard error.
bool LockHeldElsewhere(const std::string& path);

// A lock held from Acquire to the destruction of the object (or Release).
class HeldFileLock {
 public:
  enum class Result {
    Held,           // taken: held until the object goes
    HeldElsewhere,  // another open file description holds it
    Failed,         // the file cannot be opened or locked (said on standard error)
  };

  HeldFileLock() = default;
  ~HeldFileLock();
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;

  // Opens the file and tries flock(LOCK_EX | LOCK_NB). A lock already held
  // by this object is released first.
  Result Acquire(const std::string& path);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace orvex
