// The message sink of an unattended batch run: nothing is shown, every message
// box and question takes its non-interactive answer, and each of them is
// written to standard error and appended, timed, to the error log, so that a
// run from cron leaves a trace beside the program. Log lines (timed pop-ups
// among them) go to standard error only.
//
// An entry of the error log (the layout of AppendStatusLog, core/files/file_routines.h):
//   "\n\nStatus:\n -Time      : 2025/04/23 21:00:00"
//   "\n -Answer    : No"
//   "\n -Phase     : Batch Message[: <caption>]"
//   "\n -Message   : <text>"
// Answers are written "OK", "Cancel", "Yes" or "No"; texts stay CP932.
#pragma once

#include <string>
#include <utility>

#include "core/messages/message_sink.h"

namespace orvex {

class UnattendedMessageSink : public LoggingMessageSink {
 public:
  explicit UnattendedMessageSink(std::string errorLog = "ErrLog.txt")
      : errorLog_(std::move(errorLog)) {}

  MsgAnswer Show(const MessageRequest& request) override;

  const std::string& errorLog() const { return errorLog_; }
  void SetErrorLog(std::string errorLog) { errorLog_ = std::move(errorLog); }

 private:
  std::string errorLog_;
};

// The name an entry gives the answer.
const char* MsgAnswerName(MsgAnswer answer);

}  // namespace orvex
