/*
 * Answers every request at once and sorts what it is told along two paths. Detail writes to the
 * detail log and saves only the lines that log refuses, while Keep writes there and saves a report
 * line either way. ReleaseReport later drains both stores to the caller's stream. The mutex guards
 * the stored lines and flags, and is not held while a log is written or the report printed.
 */
#include "core/messages/unattended_sink.h"

#include <cerrno>
#include <cstdio>

#include "core/files/atomic_file.h"
#include "core/files/file_routines.h"
#include "core/text/cp932.h"

namespace orvex {

const char* MsgAnswerName(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Ok: return "OK";
    case MsgAnswer::Cancel: return "Cancel";
    case MsgAnswer::Yes: return "Yes";
    case MsgAnswer::No: return "No";
  }
  return "?";
}

namespace {

// "<what>: <the system's words>", or <what> alone when no cause is known.
std::string WithCause(const std::string& what, int error) {
  const std::string words = WriteErrorWords(error);
  return words.empty() ? what : what + ": " + words;
}

}  // namespace

void UnattendedMessageSink::Detail(const std::string& line) {
  if (AppendDetailLine(line)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  unlogged_.push_back(line);
}

void UnattendedMessageSink::Keep(const std::string& line) {
  AppendDetailLine(line);  // a line it cannot hold is in the report anyway
  std::lock_guard<std::mutex> lock(mutex_);
  report_.push_back(line);
}

MsgAnswer UnattendedMessageSink::Show(const MessageRequest& request) {
  const MsgAnswer answer = request.nonInteractive;
  if (request.notice) {
    Detail(MessageLine(request));
    return answer;
  }
  Keep(MessageLine(request));
  std::string phase = "Batch Message";
  if (!request.caption.empty()) phase += ": " + request.caption;
  // Cleared first so that a failure that sets no errno is not blamed on the cause of some earlier
  // call.
  errno = 0;
  if (!AppendStatusLog(errorLog_, phase, request.text,
                       std::string("\n -Answer    : ") + MsgAnswerName(answer))) {
    const std::string line = WithCause("orvex-loto: cannot append to " + errorLog_, errno);
    bool first = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Tested and set under one lock, so when several threads fail together only one of them
      // stores and logs the line. ReleaseReport leaves errorLogFailed_ set, which keeps later
      // failures quiet too.
      first = !errorLogFailed_;
      errorLogFailed_ = true;
      if (first) errorLogFailure_ = line;
    }
    // Said once a run: in the detail log at once (a run that ends well says
    // it nowhere else), on standard error at the end of a failed run.
    if (first) AppendDetailLine(line);
  }
  return answer;
}

void UnattendedMessageSink::Log(const std::string& line) { Detail("[log] " + cp932::ToUtf8(line)); }

void UnattendedMessageSink::LogSummary(const std::string& line) { Keep("[log] " + cp932::ToUtf8(line)); }

void UnattendedMessageSink::Notice(const std::string& line) { Detail(line); }

std::vector<std::string> UnattendedMessageSink::Report() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return report_;
}

void UnattendedMessageSink::ReleaseReport(std::FILE* to) {
  std::vector<std::string> lines, unlogged;
  std::string errorLogFailure;
  bool detailFailureSaid = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping empties the members under the lock, so a line that arrives during the printing
    // waits for the next call and none is printed twice.
    lines.swap(report_);
    unlogged.swap(unlogged_);
    errorLogFailure.swap(errorLogFailure_);
    detailFailureSaid = detailFailureSaid_;
  }
  if (!errorLogFailure.empty()) lines.push_back(errorLogFailure);
  const int detailError = DetailLogError();
  // An error alone is reported once, but unlogged lines bring the heading back on any later call,
  // since they need it to explain why they are there.
  if (!unlogged.empty() || (detailError != 0 && !detailFailureSaid)) {
    std::string line = WithCause("orvex-loto: cannot write " + detailLog_, detailError);
    if (!unlogged.empty()) line += "; the lines it could not hold follow";
    lines.push_back(line);
    lines.insert(lines.end(), unlogged.begin(), unlogged.end());
    std::lock_guard<std::mutex> lock(mutex_);
    detailFailureSaid_ = true;
  }
  for (const std::string& line : lines) std::fprintf(to, "%s\n", line.c_str());
  std::fflush(to);
}

}  // namespace orvex
