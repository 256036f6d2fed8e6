#include "core/messages/message_sink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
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

std::string MessageLine(const MessageRequest& request) {
  std::string line = "[message] ";
  if (!request.caption.empty()) line += cp932::ToUtf8(request.caption) + ": ";
  line += cp932::ToUtf8(request.text);
  if (request.buttons != MsgButtons::Ok) {
    line += std::string(" -> ") + AnswerName(request.nonInteractive);
  }
  return line;
}

void MessageSink::Notice(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

MsgAnswer LoggingMessageSink::Show(const MessageRequest& request) {
  std::fprintf(stderr, "%s\n", MessageLine(request).c_str());
  return request.nonInteractive;
}

void LoggingMessageSink::Log(const std::string& line) {
  std::fprintf(stderr, "[log] %s\n", cp932::ToUtf8(line).c_str());
}

MessageSink& Messages() { return g_sink ? *g_sink : g_loggingSink; }

void SetMessageSink(MessageSink* sink) { g_sink = sink; }

namespace {
std::mutex g_detailMutex;
int g_detail = -1;
int g_detailError = 0;

// Every line is one write to a file opened for appending, so the lines of two
// processes sharing the log never cut into each other.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && g_detailError == 0) g_detailError = errno;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool OpenDetailLog(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_detailMutex);
  if (g_detail >= 0) ::close(g_detail);  // releases its lock too
  g_detail = -1;
  g_detailError = 0;
  if (path.empty()) return true;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    g_detailError = errno;
    return false;
  }
  // The exclusive lock is free only when no other running instance has the
  // log open: then the lines of earlier runs go. Either way this
  // process then keeps a shared lock while it writes, which keeps the next
  // start from emptying it.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    if (::ftruncate(fd, 0) != 0) {
      // The earlier lines stay; the new ones follow them.
    }
    // The exclusive lock becomes a shared one; another start may hold the
    // exclusive one for a moment in between, never longer.
    ::flock(fd, LOCK_SH);
  } else {
    // Held shared by another instance: append. (Held exclusively by someone
    // else for good, the log is written unlocked.)
    ::flock(fd, LOCK_SH | LOCK_NB);
  }
  g_detail = fd;
  return true;
}

bool DetailLogOpen() {
  std::lock_guard<std::mutex> lock(g_detailMutex);
  return g_detail >= 0;
}

bool AppendDetailLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_detailMutex);
  return g_detail >= 0 && WriteAll(g_detail, line + "\n");
}

int DetailLogError() {
  std::lock_guard<std::mutex> lock(g_detailMutex);
  return g_detailError;
}

void LogDetail(const std::string& line) {
  if (AppendDetailLine(cp932::ToUtf8(line))) return;
  Messages().Log(line);
}

void ShowMessage(const std::string& text) {
  MessageRequest r;
  r.text = text;
  Messages().Show(r);
}

}  // namespace orvex
