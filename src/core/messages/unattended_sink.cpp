#include "core/messages/unattended_sink.h"

#include <cstdio>

#include "core/files/file_routines.h"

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

MsgAnswer UnattendedMessageSink::Show(const MessageRequest& request) {
  const MsgAnswer answer = LoggingMessageSink::Show(request);
  std::string phase = "Batch Message";
  if (!request.caption.empty()) phase += ": " + request.caption;
  if (!AppendStatusLog(errorLog_, phase, request.text,
                       std::string("\n -Answer    : ") + MsgAnswerName(answer)))
    std::fprintf(stderr, "orvex-loto: cannot append to %s\n", errorLog_.c_str());
  return answer;
}

}  // namespace orvex
