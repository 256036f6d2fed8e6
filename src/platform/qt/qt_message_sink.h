// The message sink of the windows: every message of the core, the engine and
// the collection becomes a modal message box. Log lines go where the logging
// sink writes them (standard error).
#pragma once

#include <QFont>
#include <QString>

#include "core/messages/message_sink.h"

namespace orvex {

// The text with every line wider than the width (pixels in the font) broken
// where a line may break (between words; in Japanese between characters),
// and between any two characters in a run that has no such place. Lines
// that fit stay as they are.
QString WrapLongLines(const QString& text, const QFont& font, int width);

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
