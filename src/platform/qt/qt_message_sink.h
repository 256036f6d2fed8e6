// The message sink of the windows: every message of the core, the engine and
// the collection becomes a modal message box. Log lines go where the logging
// sink writes them (standard error).
#pragma once

#include "core/messages/message_sink.h"

namespace orvex {

class QtMessageSink : public MessageSink {
 public:
  // Shows a QMessageBox with the request's icon and buttons (captions in
  // Japanese: "OK", "キャンセル", "はい(&Y)", "いいえ(&N)", so Alt+Y and Alt+N
  // answer too) and returns the button
  // pressed. Closing the box without a button gives Cancel, or No for Yes/No.
  MsgAnswer Show(const MessageRequest& request) override;
  void Log(const std::string& line) override;

 private:
  LoggingMessageSink log_;
};

}  // namespace orvex
