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
  // A notice that loses nothing (a fit that failed in one window of a store
  // build, which still gets its record): an unattended run keeps it in the
  // detail log, apart from the failures it reports.
  bool notice = false;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows a message or asks a question and returns the answer.
  virtual MsgAnswer Show(const MessageRequest& request) = 0;
  // Writes one line to the program's diagnostic log (CP932 text).
  virtual void Log(const std::string& line) = 0;
  // A log line that sums a step of the run up (the collection's summary):
  // an unattended run keeps it for the report of a failed run, beside the
  // failures and the questions, where the plain log lines (pop-ups, waits)
  // never go. The default writes it as a log line.
  virtual void LogSummary(const std::string& line) { Log(line); }
  // A remark about the run that is no failure (a sound bundle that cannot be
  // read, a wait for a lock held by another run): one UTF-8 line, paths as
  // they are. The default writes it to standard error; the unattended sink
  // keeps it in the detail log.
  virtual void Notice(const std::string& line);
};

// The line a logged message box or question is written as (UTF-8):
// "[message] <caption>: <text> -> <answer>", the caption and the answer only
// where there are any.
std::string MessageLine(const MessageRequest& request);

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
// build's per-window pop-ups in a batch, what a batch keeps off standard
// error). UTF-8, one line each, written as they come. Every process that has
// it open holds a shared lock on it (flock), so OpenDetailLog replaces the
// file only when no other running instance writes it (a window started while
// the scheduled batch builds its stores appends to the batch's log instead of
// emptying it); false when it cannot be opened. An empty path closes it.
// While none is open, LogDetail writes to the sink's log.
bool OpenDetailLog(const std::string& path);
bool DetailLogOpen();
void LogDetail(const std::string& line);  // CP932
// One UTF-8 line to the open detail log; false when none is open or the line
// cannot be written (the caller decides where it goes then).
bool AppendDetailLine(const std::string& line);
// Why the detail log lost lines since it was last opened: the system's error
// number of the open that failed or of the first write that failed (ENOSPC on
// a full disk); 0 when nothing failed or the reason is unknown.
int DetailLogError();

// A plain message box with an OK button (the platform's ShowMessage).
void ShowMessage(const std::string& text);

}  // namespace orvex
