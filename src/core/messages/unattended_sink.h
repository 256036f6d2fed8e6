// The message sink of an unattended batch run: nothing is shown, every message
// box and question takes its non-interactive answer, and none of it reaches
// standard error while the run goes on, so that a run from cron that ends
// well stays silent:
//   - a failure's box or question is appended, timed, to the error log and
//     written to the detail log (AnalysisLog.txt), and kept as a report line;
//   - a log line (the collection's summary among them) goes to the detail log
//     and is kept as a report line;
//   - a box marked as a notice (MessageRequest::notice) and a Notice go to
//     the detail log only.
// The report lines go to standard error at the end of a run that failed
// (ReleaseReport). While no detail log can be written, the lines it would
// hold are kept as report lines too, so a run that goes well stays silent
// also then.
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
  explicit UnattendedMessageSink(std::string errorLog = "ErrLog.txt")
      : errorLog_(std::move(errorLog)) {}

  MsgAnswer Show(const MessageRequest& request) override;
  void Log(const std::string& line) override;
  void Notice(const std::string& line) override;

  const std::string& errorLog() const { return errorLog_; }
  void SetErrorLog(std::string errorLog) { errorLog_ = std::move(errorLog); }

  // The report lines kept so far (UTF-8), in their order.
  std::vector<std::string> Report() const;
  // Writes the report lines to `to` and forgets them.
  void ReleaseReport(std::FILE* to);

 private:
  // To the detail log; kept as a report line when it cannot be written.
  void Detail(const std::string& line);
  // To the detail log, and kept as a report line.
  void Keep(const std::string& line);
  void Remember(const std::string& line);

  std::string errorLog_;
  mutable std::mutex mutex_;
  std::vector<std::string> report_;
};

// The name an entry gives the answer.
const char* MsgAnswerName(MsgAnswer answer);

}  // namespace orvex
