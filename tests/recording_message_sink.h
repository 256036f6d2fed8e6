// A message sink for tests that records what the code under test shows.
#pragma once

#include <string>
#include <vector>

#include "core/messages.h"

namespace orvex::testing {

// Installed as the program's message sink for its scope. Keeps the text of
// every message shown (CP932, as given), answers with the non-interactive
// answer and drops log lines.
class RecordingMessageSink : public MessageSink {
 public:
  RecordingMessageSink() { SetMessageSink(this); }
  ~RecordingMessageSink() override { SetMessageSink(nullptr); }
  RecordingMessageSink(const RecordingMessageSink&) = delete;
  RecordingMessageSink& operator=(const RecordingMessageSink&) = delete;

  MsgAnswer Show(const MessageRequest& r) override {
    shown.push_back(r.text);
    return r.nonInteractive;
  }
  void Log(const std::string&) override {}

  std::vector<std::string> shown;
};

}  // namespace orvex::testing
