// Where the program's message boxes, questions and log lines go.
//
// Code that has no window (the core routines, the engine, the collection)
// reports through a MessageSink. The windows install a sink that shows real
// message boxes; without one, and always in batch mode, messages are logged
// and a question takes the answer its caller names as the non-interactive
// one, so nothing ever blocks when no one is there to answer.
#pragma once

#include <string>

namespace orvex {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
  std::string text;     // CP932
  std::string caption;  // CP932; empty means the application's title
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  // The answer taken when no one can be asked (batch mode, no windows).
  MsgAnswer nonInteractive = MsgAnswer::Ok;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows a message or asks a question and returns the answer.
  virtual MsgAnswer Show(const MessageRequest& request) = 0;
  // Writes one line to the program's diagnostic log (CP932 text).
  virtual void Log(const std::string& line) = 0;
};

// The sink used when none is installed: writes every message and log line to
// standard error (converted to UTF-8) and answers with the non-interactive
// answer.
class LoggingMessageSink : public MessageSink {
 public:
  MsgAnswer Show(const MessageRequest& request) override;
  void Log(const std::string& line) override;
};

// The sink in force. Never null.
MessageSink& Messages();
// Installs a sink (nullptr restores the logging one). The caller keeps
// ownership and must uninstall it before destroying it.
void SetMessageSink(MessageSink* sink);

// The detail log: lines of each step that nobody reads as they come (a store
// build's per-window pop-ups in a batch, the analysis window's sound slots).
// OpenDetailLog creates or replaces the file (UTF-8, one line each, written
// as they come); false when it cannot be opened. An empty path closes it.
// While none is open, LogDetail writes to the sink's log.
bool OpenDetailLog(const std::string& path);
void LogDetail(const std::string& line);  // CP932

// A plain message box with an OK button (the platform's ShowMessage).
void ShowMessage(const std::string& text);

}  // namespace orvex
