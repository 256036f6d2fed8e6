#include "core/batch/batch_session.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/files/store_lock.h"
#include "core/messages/message_sink.h"

namespace orvex {

BatchSession::BatchSession(int argc, const char* const* argv) : start_(ParseBatchStart(argc, argv)) {
  SelectBatchPlatform(start_.batch);
}

BatchSession::~BatchSession() {
  if (sinkInstalled_ && &Messages() == &sink_) SetMessageSink(nullptr);
  if (sinkInstalled_) SetLockWaitNotice({});
  if (detailLogOpened_) OpenDetailLog("");
}

std::string ExecutableFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

bool BatchSession::Begin(const std::string& programFolder) {
  if (!start_.batch) return true;
  folder_ = programFolder.empty() ? ExecutableFolder() : programFolder;
  switch (runLock_.Acquire(folder_ + "/" + kBatchRunLockName)) {
    case HeldFileLock::Result::Held:
      break;
    case HeldFileLock::Result::HeldElsewhere:
      std::fprintf(stderr, "%s\n", OtherBatchRunningNotice().c_str());
      CurrentBatchReport().otherBatchRunning = true;
      return false;
    case HeldFileLock::Result::Failed:
      return Refuse(runLock_.failure());
  }
  // The scheduler's lock is probed again at the end of the analysis window's
  // showing; one that cannot be probed at all stops the run here, before
  // the collection.
  std::string why;
  if (ProbeFileLock(folder_ + "/" + kBatchProbeLockName, &why) == LockState::Failed) {
    runLock_.Release();
    return Refuse(why);
  }
  // Before any window: what Qt and the windows say from their start on
  // finds the log open.
  detailLogOpened_ = OpenDetailLog(folder_ + "/" + kDetailLogName);
  // Without it, its lines wait in the sink, said only if the run fails.
  sink_.SetDetailLog(folder_ + "/" + kDetailLogName);
  sink_.SetErrorLog(folder_ + "/ErrLog.txt");
  ReinstallSink();
  // A stored file held by another process (a window's long store build): the
  // batch waits without limit, saying so in the detail log.
  SetLockWaitNotice([](const std::string& path) {
    Messages().Notice("orvex-loto: " + path + " is in use: waiting for the lock");
  });
  return true;
}

bool BatchSession::Refuse(const std::string& why) {
  std::fprintf(stderr, "%s\n", LockFailedNotice(why).c_str());
  CurrentBatchReport().failed = true;
  return false;
}

void BatchSession::ReinstallSink() {
  if (!start_.batch) return;
  SetMessageSink(&sink_);
  sinkInstalled_ = true;
}

int BatchSession::ExitCode(int nonBatchCode) const {
  return start_.batch ? BatchExitCode(CurrentBatchReport()) : nonBatchCode;
}

int BatchSession::Finish(int nonBatchCode, std::FILE* report) {
  const int code = ExitCode(nonBatchCode);
  if (start_.batch && sinkInstalled_ && code != 0) sink_.ReleaseReport(report);
  return code;
}

BatchProbeAction ProbeBatch(bool batchMode, const std::string& qtPlatformName,
                            const std::string& lockPath) {
  std::string why;
  const LockState state = ProbeFileLock(lockPath, &why);
  if (!batchMode) return BatchProbeAction::None;
  if (state == LockState::Held) return BatchProbeAction::RunBatch;
  if (state == LockState::Failed) {
    // Never counted as held: the batch fails without running.
    std::fprintf(stderr, "%s\n", LockFailedNotice(why).c_str());
    CurrentBatchReport().failed = true;
    return BatchProbeAction::Close;
  }
  std::fprintf(stderr, "%s\n", BatchNotHeldNotice().c_str());
  return NobodyCanAnswer(qtPlatformName) ? BatchProbeAction::Close : BatchProbeAction::LeaveToUser;
}

}  // namespace orvex
