#include "core/messages/message_sink.h"

#include <cstdio>
#include <mutex>

#include "core/text/cp932.h"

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

void SetMessageSink(MessageSink* sink) { g_sink = sink; }

namespace {
std::mutex g_detailMutex;
std::FILE* g_detail = nullptr;
}  // namespace

bool OpenDetailLog(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_detailMutex);
  if (g_detail != nullptr) std::fclose(g_detail);
  g_detail = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
  return path.empty() || g_detail != nullptr;
}

void LogDetail(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(g_detailMutex);
    if (g_detail != nullptr) {
      std::fprintf(g_detail, "%s\n", cp932::ToUtf8(line).c_str());
      std::fflush(g_detail);
      return;
    }
  }
  Messages().Log(line);
}

void ShowMessage(const std::string& text) {
  MessageRequest r;
  r.text = text;
  Messages().Show(r);
}

}  // namespace orvex
