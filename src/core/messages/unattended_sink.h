// The message sink of an unattended batch run: nothing is shown, every message
// box and question takes its non-interactive answer, and none of it reaches
// standard error while the run goes on, so that a run from cron that ends
// well stays silent:
//   - a failure's box or question is appended, timed, to the error log and
//     written to the detail log (AnalysisLog.txt), and kept as a report line;
//   - a summary line (LogSummary: the collection's summary) goes to the
//     detail log and is kept as a report line;
//   - a log line (the windows' pop-ups, the waits for a lock, the store
//     build's lines), a box marked as a notice (MessageRequest::notice) and a
//     Notice go to the detail log only.
// The report lines go to standard error at the end of a run that failed
// (ReleaseReport), so its mail holds the summary, the failures and the
// questions with their answers, in their order. After them, once each:
//   - "orvex-loto: cannot append to <error log>: <reason>" when an entry of
//     the error log could not be written (a run that ends well has that
//     line in the detail log only);
//   - "orvex-loto: cannot write <detail log>: <reason>" when the detail log
//     could not be opened or lost a line (a full disk), followed by the
//     lines it could not hold, in their order (Qt's own remarks aside).
//
// An entry of the error log (the layout of AppendStatusLog, core/files/file_routines.h):
//   "\n\nStatus:\n -Time      : 2025/04/23 21:00:00"
//   "\n -Answer    : No"
//   "\n -Phase     : Batch Message[: <caption>]"
//   "\n -Message   : <text>"
// Answers are written "OK", "Cancel", "Yes" or "No"; texts stay CP932.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/messages/message_sink.h"

namespace orvex {

class UnattendedMessageSink : public MessageSink {
 public:
  explicit UnattendedMessageSink(std::string errorLog = "ErrLog.txt",
                                 std::string detailLog = "AnalysisLog.txt")
      : errorLog_(std::move(errorLog)), detailLog_(std::move(detailLog)) {}

  MsgAnswer Show(const MessageRequest& request) override;
  void Log(const std::string& line) override;
  void LogSummary(const std::string& line) override;
  void Notice(const std::string& line) override;

  const std::string& errorLog() const { return errorLog_; }
  void SetErrorLog(std::string errorLog) { errorLog_ = std::move(errorLog); }
  // The name the report gives the detail log (the file OpenDetailLog opened).
  void SetDetailLog(std::string detailLog) { detailLog_ = std::move(detailLog); }

  // The report lines kept so far (UTF-8), in their order.
  std::vector<std::string> Report() const;
  // Writes the report lines, then what the logs could not hold, to `to` and
  // forgets them.
  void ReleaseReport(std::FILE* to);

 private:
  // To the detail log; kept for the report's end when it cannot be written.
  void Detail(const std::string& line);
  // To the detail log, and kept as a report line.
  void Keep(const std::string& line);

  std::string errorLog_;
  std::string detailLog_;
  mutable std::mutex mutex_;
  std::vector<std::string> report_;
  // The lines the detail log could not hold.
  std::vector<std::string> unlogged_;
  // The first failed append to the error log: its line for the report.
  bool errorLogFailed_ = false;
  std::string errorLogFailure_;
  bool detailFailureSaid_ = false;
};

// The name an entry gives the answer.
const char* MsgAnswerName(MsgAnswer answer);

}  // namespace orvex
