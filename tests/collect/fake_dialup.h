// A scripted dial-up backend and a waiter that moves a fixed clock, so redial
// tables run in no real time.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "collect/dialup_connection.h"
#include "core/time/clock.h"
#include "platform/dialup.h"

namespace orvex::testing {

class FakeDialupBackend : public DialupBackend {
 public:
  bool available = true;
  std::vector<std::string> entries = {"MyISP"};
  int activeCount = 0;
  std::uint64_t activeHandle = 77;
  std::string activeIp = "10.1.2.3";
  std::deque<int> dialResults;  // codes of the next dials; 0 when the script is out
  std::vector<std::string> dialed;
  std::vector<std::uint64_t> hungUp;
  std::function<void()> duringDial;  // runs inside a dial (a close, for instance)

  bool Available() override { return available; }
  std::vector<std::string> EntryNames() override { return entries; }
  int ActiveConnections(std::uint64_t& handle, std::string& ip) override {
    handle = activeCount == 1 ? activeHandle : 0;
    ip = activeCount == 1 ? activeIp : "";
    return activeCount;
  }
  int Dial(const std::string& entry, std::uint64_t& handle, const KeepGoing& keepGoing) override {
    dialed.push_back(entry);
    if (duringDial) duringDial();
    int code = 0;
    if (!dialResults.empty()) {
      code = dialResults.front();
      dialResults.pop_front();
    }
    if (keepGoing && !keepGoing()) code = kDialCancelled;
    handle = 100 + dialed.size();
    return code;
  }
  void HangUp(std::uint64_t handle) override { hungUp.push_back(handle); }
};

// Adds milliseconds to a local date and time.
inline LocalDateTime AddMs(const LocalDateTime& t, long long ms) {
  FileTime ft = FileTimeFromDateTime(t) + static_cast<FileTime>(ms) * 10000;
  return DateTimeFromFileTime(ft);
}

class ClockWaiter : public DialWaiter {
 public:
  explicit ClockWaiter(FixedClock& clock) : clock_(clock) {}
  void Wait(int ms) override {
    waitedMs += ms;
    clock_.Set(AddMs(clock_.Now(), ms));
    if (onWait) onWait();
  }
  long long waitedMs = 0;
  std::function<void()> onWait;

 private:
  FixedClock& clock_;
};

}  // namespace orvex::testing
