// What the regression needs from its surroundings: progress bars, the message
// queue pump and the failure report. The engine never sees a widget; the
// analysis window supplies a host that drives its real bars and event loop,
// the batch run and the tests supply their own.
#pragma once

#include <string>

#include "core/messages/message_sink.h"
#include "core/threads/served_work.h"

namespace orvex {

// A progress bar as the engine drives it. Callers that have no bar pass a
// null pointer wherever a ProgressBar* is taken.
class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual void SetMax(int max) = 0;
  virtual void SetPosition(int position) = 0;
  // Advances the position by delta (the platform bar's StepBy).
  virtual void StepBy(int delta) = 0;
};

// Pump() hands the message queue to the application during a long fit;
// Cancelled() is asked by the fast fit set after each pump (the exact
// regression does not ask).
class RegressionHost : public WaitHost {
 public:
  // True when no one can answer (batch run): reports are logged, never shown,
  // and nothing blocks.
  virtual bool BatchMode() const { return false; }
  // With BatchMode: true when the failure report still goes out as its box
  // and question to a sink that only records them (the batch run's); the
  // question then takes the answer that suppresses further reports, so it is
  // recorded once. False: a log line.
  virtual bool RecordsBoxes() const { return false; }
  // The regression's box and question are the failure report of a fit
  // ("MULREG ERROR…" and whether to show it again). A failed fit loses
  // nothing by itself (its caller goes on with what it has), so their
  // requests are marked as notices (MessageRequest::notice): an unattended
  // run keeps them apart from its failures.
  // A plain message box (CP932 text). Default: orvex::Messages().
  virtual void ShowMessage(const std::string& text);
  // An information box with the buttons Yes and No (CP932 text); true for
  // Yes. Default: orvex::Messages(), answering No when no one can be asked.
  virtual bool AskYesNo(const std::string& text);
  // One line for the diagnostic log (CP932 text). Default: orvex::Messages().
  virtual void Log(const std::string& line);

 protected:
  // The box ShowMessage shows: plain, OK.
  static MessageRequest NoticeRequest(const std::string& text);
  // The box AskYesNo shows: information icon, Yes and No, answered No when
  // no one can be asked.
  static MessageRequest YesNoRequest(const std::string& text);
};

// The host used when a caller names none: no pump, messages through
// orvex::Messages(), not in batch mode.
RegressionHost& DefaultRegressionHost();

}  // namespace orvex
