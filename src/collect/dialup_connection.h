// The dial-up connection: finds the dial-up entries and the active dial-up
// connection, dials a configured entry with redials, hangs up.
//
// Redials follow the telephone redial regulation (リダイアル規制): after three
// failed dials in a row the next dial waits until 180 seconds have passed
// since the third failure. The first dial of a program run never waits.
// Waits go through a DialWaiter, which serves the event loop meanwhile (and
// lets tests run a redial table on a fake clock in no real time).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/time/clock.h"
#include "platform/dialup.h"

namespace orvex {

class DialWaiter {
 public:
  virtual ~DialWaiter() = default;
  // Waits about `ms` milliseconds, letting the program handle its events.
  virtual void Wait(int ms) = 0;
};

// The text of a dial error code: "<text>(#<code>)", "?(#<code>)" for a code
// without a text of ours, "(#0)" for 0.
std::string RasErrorText(int code);

class TRas {
 public:
  // Finds the entries and the active connection at once. The backend and the
  // waiter must outlive the object.
  TRas(DialupBackend& backend, DialWaiter& waiter);

  std::string StatusText;            // last status or error text
  int FailCount = 0;                 // failed dials since the last success or barrier
  LocalDateTime MarkTime;            // construction, and every third failure in a row
  std::string IpAddress;             // client address of the connection active at construction
  std::uint64_t Connection = 0;      // that connection, or the last dial's; 0 = none
  int EntryCount = 0;
  std::vector<std::string> EntryNames;
  bool CancelDial = false;           // set to stop a dial or redial wait in progress

  // -1 no entries, 0 connected, 2 the dial failed, 3 no entry of that name
  // (1, reading the dial parameters failed, does not occur: the system keeps
  // them with the entry). `error` gets the dial's error code.
  int DialEntry(const std::string& entryName, bool synchronous, int& error);

  // Dials with up to `attempts` tries and `pauseSeconds` between them; true
  // when connected. `text` gets "接続" or the failure text.
  bool DialWithRedial(const std::string& entryName, int attempts, int pauseSeconds,
                      std::string& text);

  // Hangs up `Connection` when it is not 0 and sets it to 0.
  void HangUp();

  // The status bar that receives the dial texts, and the timer the
  // connection notifier enables; shared by every TRas of the program.
  static void SetMonitor(std::function<void(const std::string&)> statusBar,
                         std::function<void()> enableTimer, bool connected);
  // Program start: the next dial is the run's first and never waits.
  static void ResetFirstDial();

 private:
  void ShowStatus(const std::string& text);
  DialupBackend& backend_;
  DialWaiter& waiter_;
};

}  // namespace orvex
