// The unattended batch run as the command line starts it: the batch word, the
// games asked for, the platform a batch takes when no display is named, and
// the exit code the run ends with.
//
// Started as "orvex-loto Nerk [5|6]" (from cron, for example
// "flock kv_auto.lock ./orvex-loto Nerk"). Nothing here touches a window.
#pragma once

#include <functional>
#include <string>

namespace orvex {

// The first argument that starts a batch run, letter case included ("nerk"
// and "NERK" start the program normally).
inline constexpr const char* kBatchWord = "Nerk";

// The lock file that the scheduler holds while it runs the batch, probed by
// the analysis window; and the lock file that one batch run holds from its
// start to its end, so that two runs never overlap in one program folder.
inline constexpr const char* kBatchProbeLockName = "kv_auto.lock";
inline constexpr const char* kBatchRunLockName = "orvex-batch.lock";

// The detail log of the program folder (core/messages/message_sink.h).
inline constexpr const char* kDetailLogName = "AnalysisLog.txt";

struct BatchStart {
  bool batch = false;  // the first argument is the batch word
  // The analysis window's BatchGame: 5 MiniLoto only, 6 Loto6 only, any other
  // value both games (MiniLoto first).
  int batchGame = 0;
};

// Reads the command line (argv[0] the program). A second argument other than
// "5" or "6" keeps `currentBatchGame`.
BatchStart ParseBatchStart(int argc, const char* const* argv, int currentBatchGame = 0);

// Looks an environment variable up (nullptr when it is not set); the default
// is the process's environment.
using EnvLookup = std::function<const char*(const char*)>;

// The Qt platforms a start asks for, as the value of QT_QPA_PLATFORM (tried
// in turn), or "" to leave Qt's own choice. A QT_QPA_PLATFORM set to a
// non-empty value is kept, and a start without the batch word is left to Qt.
// A batch start that names no display (neither DISPLAY nor WAYLAND_DISPLAY
// set to a non-empty value, as under cron) takes "offscreen"; one that names
// a display tries that display's platform first ("wayland" before "xcb" when
// XDG_SESSION_TYPE is "wayland", as Qt orders them), then "offscreen", so a
// display that cannot be opened (a crontab's DISPLAY=:0 while nobody is
// logged in) runs the batch as without one.
std::string BatchPlatforms(bool batch, const EnvLookup& env = {});

// Sets QT_QPA_PLATFORM to BatchPlatforms when that is not empty; call before
// the QApplication is made. True when it was set.
bool SelectBatchPlatform(bool batch);

// The standard-error line of a start whose windows have no display to go to
// (Qt could open none of the platforms asked for); the start ends with 1. It
// shows DISPLAY and WAYLAND_DISPLAY, and QT_QPA_PLATFORM when that is set.
std::string NoDisplayNotice(const EnvLookup& env = {});

// True for the Qt platforms on which no one can see a window or answer a
// question ("offscreen", "minimal"): a batch start whose condition is not met
// then ends at once instead of leaving the analysis window to the user.
bool NobodyCanAnswer(const std::string& qtPlatformName);

// What a batch start found on its way, gathered by the windows; the exit code
// follows from it.
struct BatchReport {
  bool otherBatchRunning = false;  // kBatchRunLockName held by another run
  // A data file missing, a draw file failing its check, a draw dated in the
  // future, or a result file not written.
  bool failed = false;
  int collectionResult = 0;  // the collection's ResultCode (0, 1, -1, -2, -3)
  bool batchRan = false;     // the batch condition was met and the results written
};

// The exit code of a batch start:
//   0  every requested result file written, collection result 0;
//   1  a failure of BatchReport::failed, or collection result 1 (a data file
//      missing); it wins over 2 and 4;
//   2  the batch condition was not met (kBatchProbeLockName not held), no
//      result file;
//   3  another batch run holds the program folder;
//   4  result files written from the data at hand, but the collection failed
//      (-1, -2, -3).
int BatchExitCode(const BatchReport& report);

// The report of this process's batch start, which the windows fill in.
BatchReport& CurrentBatchReport();

// Standard-error lines of the batch start (UTF-8).
std::string BatchNotHeldNotice();       // kv_auto.lock not held by another process
std::string OtherBatchRunningNotice();  // orvex-batch.lock held by another run
// A lock file that cannot be opened or locked (`why` names the file and the
// reason, HeldFileLock::failure): the run ends with 1 before any work.
std::string LockFailedNotice(const std::string& why);

}  // namespace orvex
