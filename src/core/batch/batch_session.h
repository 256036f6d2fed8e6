// One batch start of the program, from the command line to the exit code, as
// the entry point and the analysis window use it:
//
//   BatchSession batch(argc, argv);      // before the QApplication: the platform
//   if (!batch.Begin()) return batch.ExitCode();  // 3: another run holds the folder, 1: a lock file unusable
//   ... windows; the analysis window's showing ends with
//   switch (ProbeBatch(batchMode, QGuiApplication::platformName().toStdString())) ...
//   return batch.Finish();
//
// Without the batch word every call does nothing and ExitCode() gives the
// code it is handed.
#pragma once

#include <cstdio>
#include <string>

#include "core/batch/batch_start.h"
#include "core/batch/run_locks.h"
#include "core/messages/unattended_sink.h"

namespace orvex {

class BatchSession {
 public:
  // Reads the command line and, for a batch start, selects Qt's platforms
  // (SelectBatchPlatform; call before the QApplication is made).
  BatchSession(int argc, const char* const* argv);
  ~BatchSession();  // uninstalls the sink, releases the run lock
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  bool batch() const { return start_.batch; }
  int batchGame() const { return start_.batchGame; }

  // For a batch start, before any window: takes kBatchRunLockName of the
  // program folder (held to the end of the session), opens the folder's
  // detail log kDetailLogName (to the end of the session) and installs the
  // unattended message sink writing to the folder's "ErrLog.txt". The folder
  // is the executable's ("/proc/self/exe") unless one is given; a wait for
  // a stored file's lock is a notice of the detail log. False when another
  // run holds the lock: the notice is on standard error and the report says
  // so (exit code 3). False too when kBatchRunLockName or
  // kBatchProbeLockName cannot be opened or locked at all (exit code 1, the
  // file and the reason on standard error): no run goes on without its lock.
  // A detail log that cannot be written leaves its lines, after a line that
  // says why, to the report of a failed run (Finish).
  bool Begin(const std::string& programFolder = {});

  // Puts the unattended sink back after a window had installed its own.
  void ReinstallSink();

  // BatchExitCode of CurrentBatchReport() for a batch start; otherwise the
  // code handed in (the event loop's).
  int ExitCode(int nonBatchCode = 0) const;

  // ExitCode at the end of the run. A batch that failed (any code but 0)
  // writes the report its sink kept (the collection's summary, the failures'
  // boxes, the questions with their answers, and what the logs could not
  // hold; UnattendedMessageSink::ReleaseReport) to `report`, standard error
  // by default; one that went well leaves them in the detail log only.
  int Finish(int nonBatchCode = 0, std::FILE* report = stderr);

 private:
  // A lock file that cannot be used: said on standard error, exit code 1.
  bool Refuse(const std::string& why);

  BatchStart start_;
  std::string folder_;
  HeldFileLock runLock_;
  UnattendedMessageSink sink_;
  bool sinkInstalled_ = false;
  bool detailLogOpened_ = false;
};

// What the analysis window does at the end of its showing (the batch probe).
enum class BatchProbeAction {
  None,         // no batch requested: wait for the user
  RunBatch,     // the batch flag is set and another process holds the lock
  LeaveToUser,  // batch requested, lock not held, someone can answer: the
                // window waits for the user (the notice is on standard error)
  Close,        // batch requested, lock not held, nobody can answer: close
};

// The folder of the running executable.
std::string ExecutableFolder();

// Probes kBatchProbeLockName (ProbeFileLock) at every showing and decides.
// Where the batch condition is not met the notice goes to standard error; a
// lock file that cannot be probed makes the batch fail (said there too) and
// close.
BatchProbeAction ProbeBatch(bool batchMode, const std::string& qtPlatformName,
                            const std::string& lockPath = kBatchProbeLockName);

}  // namespace orvex
