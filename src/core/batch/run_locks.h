// Advisory locks on files of the program folder (flock), shared with other
// processes: the scheduler's "kv_auto.lock" that says a batch run is wanted,
// and "orvex-batch.lock" that one batch run holds to its end.
//
// Both files are opened close-on-exec, read-write (created when missing, mode
// 0644) or, when the account may not write them (a file left by another
// account) or the name is a folder, read-only as util-linux flock does:
// flock needs no write access.
// Locks held through different open file descriptions conflict also within
// one process.
//
// These locks last a whole run; the lock of one update of a stored file is
// core/files/store_lock.h.
#pragma once

#include <string>

namespace orvex {

enum class LockState {
  Free,    // the lock could be taken: no one holds it
  Held,    // another open file description holds it (EWOULDBLOCK)
  Failed,  // the file cannot be opened or locked
};

// Whether another process holds the lock: opens the file, tries
// flock(LOCK_EX | LOCK_NB) and closes it at once (releasing what it took).
// On Failed, `why` (when given) says which file and why, e.g. "cannot open
// the lock file /opt/ol/kv_auto.lock: Permission denied". Nothing is printed.
LockState ProbeFileLock(const std::string& path, std::string* why = nullptr);

// A lock held from Acquire to the destruction of the object (or Release).
class HeldFileLock {
 public:
  enum class Result {
    Held,           // taken: held until the object goes
    HeldElsewhere,  // another open file description holds it
    Failed,         // the file cannot be opened or locked (failure() says why)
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
  // Which file and why, after Acquire gave Failed.
  const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  std::string failure_;
};

}  // namespace orvex
