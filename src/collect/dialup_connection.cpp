/*
 * Dials a named connection through the backend and, in DialWithRedial, puts a cancellable
 * countdown before each try. The constructor takes a snapshot of the entries and of the active
 * connection, and later dials check names against that snapshot. A failed dial raises FailCount
 * and the third one stamps MarkTime; the redial loop reads both to work out its next wait. The
 * first-dial flag and the status bar callback are shared by all objects, while the counters belong
 * to one object.
 */
#include "collect/dialup_connection.h"

#include <algorithm>

#include "core/text/cp932.h"

namespace orvex {

namespace {

// Shared by every TRas of the program run.
bool g_firstDial = true;
std::function<void(const std::string&)> g_statusBar;
std::function<void()> g_timer;
bool g_connected = false;

constexpr long long kBarrierMs = 180 * 1000;

// Dividing by 10000 turns 100-nanosecond ticks into milliseconds. Both values are made signed
// before the subtraction, so a `to` earlier than `from` gives a negative result instead of a huge
// one.
long long MillisecondsBetween(const LocalDateTime& from, const LocalDateTime& to) {
  FileTime a = FileTimeFromDateTime(from);
  FileTime b = FileTimeFromDateTime(to);
  return (static_cast<long long>(b) - static_cast<long long>(a)) / 10000;
}

}  // namespace

std::string RasErrorText(int code) {
  std::string text;
  switch (code) {
    case 0: break;
    case kDialBusy: text = "The dial-up device is busy."; break;
    case kDialNoEntry: text = "No dial-up connection of that name exists."; break;
    case kDialCancelled: text = "The dial was cancelled."; break;
    case kDialNoDevice: text = "No device is available for the dial-up connection."; break;
    case kDialActivationFailed: text = "The dial-up connection could not be activated."; break;
    case kDialNoAnswer: text = "There was no answer within the time allowed."; break;
    case kDialServiceDown: text = "The network service is not running."; break;
    default: text = "?"; break;
  }
  return text + "(#" + std::to_string(code) + ")";
}

void TRas::SetMonitor(std::function<void(const std::string&)> statusBar,
                      std::function<void()> enableTimer, bool connected) {
  g_statusBar = std::move(statusBar);
  g_timer = std::move(enableTimer);
  g_connected = connected;
}

void TRas::ResetFirstDial() { g_firstDial = true; }

TRas::TRas(DialupBackend& backend, DialWaiter& waiter) : backend_(backend), waiter_(waiter) {
  // Without a backend EntryCount stays 0, which makes DialEntry return -1 and DialWithRedial stop
  // at its first check.
  if (!backend_.Available()) {
    StatusText = "RAS_DON'T_WORK(A)";
    return;
  }
  EntryNames = backend_.EntryNames();
  EntryCount = static_cast<int>(EntryNames.size());
  std::uint64_t handle = 0;
  std::string ip;
  // With more than one active connection none is taken, as with none.
  if (backend_.ActiveConnections(handle, ip) == 1) {
    Connection = handle;
    IpAddress = ip;
  }
  StatusText.clear();
  FailCount = 0;
  MarkTime = CurrentClock().Now();
}

void TRas::ShowStatus(const std::string& text) {
  if (g_statusBar) g_statusBar(text);
}

int TRas::DialEntry(const std::string& entryName, bool synchronous, int& error) {
  (void)synchronous;  // every dial is synchronous
  error = 0;
  if (EntryCount == 0) {
    StatusText = "There is no RAS entry or it isn't found out.";
    return -1;
  }
  g_connected = false;
  if (std::find(EntryNames.begin(), EntryNames.end(), entryName) == EntryNames.end()) {
    StatusText = "The RAS-EntryName isn't found.";
    return 3;
  }
  std::uint64_t handle = 0;
  error = backend_.Dial(entryName, handle, [this] { return !CancelDial; });
  StatusText = RasErrorText(error);
  // The handle is kept after a failed dial too, so that HangUp can release it; the redial loop
  // does so after each failure.
  Connection = handle;
  if (error == 0) {
    FailCount = 0;
    return 0;
  }
  FailCount += 1;
  if (FailCount == 3) MarkTime = CurrentClock().Now();
  return 2;
}

bool TRas::DialWithRedial(const std::string& entryName, int attempts, int pauseSeconds,
                          std::string& text) {
  if (pauseSeconds < 1) pauseSeconds = 1;
  text.clear();
  if (EntryCount < 1) {
    text = "RAS ENTRYNAME NOT FOUND";
    StatusText = CP932(
        "ダイアルアップ接続でインターネットへ接続しようとしましたが、\n失敗しました。原因は次のいずれかと思われます。\n\n "
        "●ダイアルアップ接続(NetworkManagerの接続)が未登録\n ●NetworkManager(nmcli)が未インストールか停止中\n    "
        "(network-managerは本ソフトと一緒にはｲﾝｽﾄｰﾙされないので要注意)");
    return false;
  }
  if (cp932::Trim(entryName).empty()) {
    text = "RAS ENTRYNAME NOT SELECTED";
    StatusText = CP932("ダイアルアップネットワーク接続の指定がありません");
    return false;
  }
  // A cancel left over from an earlier run would otherwise end the first wait at once. A request
  // made before this point is therefore lost.
  CancelDial = false;
  HangUp();
  for (int i = 1; i <= attempts; ++i) {
    int extra = 0;
    // FailCount 0 passes this test as well, and the wait is then measured from the construction of
    // the object. Example: third failure 50 seconds ago, pause 10: extra is 130, ticks is 140 / 2
    // + 1 = 71, so the loop waits about 142 seconds.
    if (FailCount % 3 == 0 && !g_firstDial) {
      long long passed = MillisecondsBetween(MarkTime, CurrentClock().Now());
      if (passed < 0) passed = 0;  // a clock set back never lengthens the wait
      if (passed < kBarrierMs) extra = static_cast<int>((kBarrierMs - passed) / 1000);
    }
    g_firstDial = false;
    int ticks = (pauseSeconds + extra) / 2 + 1;
    for (int t = 0; t < ticks; ++t) {
      if (CancelDial) {
        text = CP932("リダイアル中断");
        return false;
      }
      waiter_.Wait(2000);
      // Tested again after the wait, because a cancel during the last tick would otherwise go on
      // into a dial.
      if (CancelDial) {
        text = CP932("リダイアル中断");
        return false;
      }
      // The countdown shows the barrier part alone and not the pause: with extra 130 it starts at
      // 2 minutes 10 seconds, drops by 2 each tick and stays at 0 once the pause is all that is
      // left.
      int r = std::max(0, extra - 2 * t);
      ShowStatus(cp932::Format(CP932("[ %d 回目/ %d ] リダイアルまで%d 分 %d 秒 お待ち下さい。").c_str(),
                               i, attempts, r / 60, r % 60));
    }
    // A barrier that was waited out starts a new series of three failures.
    if (extra != 0) FailCount = 0;
    ShowStatus(cp932::Format(CP932("ダイアル中[ %d 回目/ %d ]．．．").c_str(), i, attempts));
    int error = 0;
    if (DialEntry(entryName, true, error) == 0) {
      text = CP932("接続");
      return true;
    }
    ShowStatus(StatusText);
    HangUp();
    // A busy device ends the tries early but still gets the general failure text below; a
    // cancelled dial returns a text of its own.
    if (error == kDialBusy) break;
    if (error == kDialCancelled) {
      text = CP932("リダイアル中断");
      return false;
    }
  }
  text = CP932("接続に失敗しました。\n") + StatusText;
  return false;
}

void TRas::HangUp() {
  if (Connection != 0) {
    backend_.HangUp(Connection);
    Connection = 0;
  }
}

}  // namespace orvex
