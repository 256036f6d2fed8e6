// A message sink for tests that records what the code under test shows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/message_sink.h"
#include "core/text/cp932.h"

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

// Installed as the program's message sink for its scope. Keeps every request
// shown and answers Yes/No questions with `yesNoAnswer` when it is set, every
// other message (and every question while it is unset) with the
// non-interactive answer. `onShow` runs while a message is up.
class AnsweringMessageSink : public MessageSink {
 public:
  AnsweringMessageSink() { SetMessageSink(this); }
  ~AnsweringMessageSink() override { SetMessageSink(nullptr); }
  AnsweringMessageSink(const AnsweringMessageSink&) = delete;
  AnsweringMessageSink& operator=(const AnsweringMessageSink&) = delete;

  MsgAnswer Show(const MessageRequest& r) override {
    shown.push_back(r);
    if (onShow) onShow();
    if (r.buttons == MsgButtons::YesNo && yesNoAnswer) return *yesNoAnswer;
    return r.nonInteractive;
  }
  void Log(const std::string&) override {}

  // The last message's text in UTF-8; empty when none was shown.
  std::string LastText() const { return shown.empty() ? std::string() : cp932::ToUtf8(shown.back().text); }

  std::vector<MessageRequest> shown;
  std::optional<MsgAnswer> yesNoAnswer;
  std::function<void()> onShow;
};

}  // namespace orvex::testing
