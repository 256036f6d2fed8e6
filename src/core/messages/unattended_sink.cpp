#include "core/messages/unattended_sink.h"

#include <cstdio>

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

void UnattendedMessageSink::Detail(const std::string& line) {
  if (!AppendDetailLine(line)) Remember(line);
}

void UnattendedMessageSink::Keep(const std::string& line) {
  AppendDetailLine(line);
  Remember(line);
}

void UnattendedMessageSink::Remember(const std::string& line) {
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
  if (!AppendStatusLog(errorLog_, phase, request.text,
                       std::string("\n -Answer    : ") + MsgAnswerName(answer)))
    std::fprintf(stderr, "orvex-loto: cannot append to %s\n", errorLog_.c_str());
  return answer;
}

void UnattendedMessageSink::Log(const std::string& line) { Keep("[log] " + cp932::ToUtf8(line)); }

void UnattendedMessageSink::Notice(const std::string& line) { Detail(line); }

std::vector<std::string> UnattendedMessageSink::Report() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return report_;
}

void UnattendedMessageSink::ReleaseReport(std::FILE* to) {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines.swap(report_);
  }
  for (const std::string& line : lines) std::fprintf(to, "%s\n", line.c_str());
  std::fflush(to);
}

}  // namespace orvex
