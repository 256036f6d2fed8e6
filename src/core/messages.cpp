/*
 * Routes message boxes and log lines to the installed sink, or to a built-in one that writes them
 * to standard error as UTF-8 and answers each question with the request's own non-interactive
 * answer.
 */
#include "core/messages.h"

#include <cstdio>

#include "core/cp932.h"

namespace orvex {

namespace {
LoggingMessageSink g_loggingSink;
MessageSink* g_sink = nullptr;

const char* AnswerName(MsgAnswer a) {
  switch (a) {
    case MsgAnswer::Ok: return "OK";
    case MsgAnswer::Cancel: return "Cancel";
    case MsgAnswer::Yes: return "Yes";
    case MsgAnswer::No: return "No";
  }
  return "?";
}
}  // namespace

MsgAnswer LoggingMessageSink::Show(const MessageRequest& request) {
  std::string line = "[message] ";
  if (!request.caption.empty()) line += cp932::ToUtf8(request.caption) + ": ";
  line += cp932::ToUtf8(request.text);
  if (request.buttons != MsgButtons::Ok) {
    line += std::string(" -> ") + AnswerName(request.nonInteractive);
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  return request.nonInteractive;
}

void LoggingMessageSink::Log(const std::string& line) {
  std::fprintf(stderr, "[log] %s\n", cp932::ToUtf8(line).c_str());
}

MessageSink& Messages() { return g_sink ? *g_sink : g_loggingSink; }

// Only the pointer is stored, with no lock, so the sink must outlive its installation; passing
// nullptr makes Messages fall back to g_loggingSink.
void SetMessageSink(MessageSink* sink) { g_sink = sink; }

void ShowMessage(const std::string& text) {
  MessageRequest r;
  r.text = text;
  Messages().Show(r);
}

}  // namespace orvex
