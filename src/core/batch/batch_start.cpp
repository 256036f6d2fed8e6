/*
 * Turns the command line and the environment into the decisions of a batch start: whether it is
 * one, which games it runs, which Qt platforms to try and which exit code ends it.
 * SelectBatchPlatform applies the list that BatchPlatforms computes, and has to run before Qt
 * reads the variable. Results gather in the one report behind CurrentBatchReport, which
 * BatchExitCode maps to a number.
 */
#include "core/batch/batch_start.h"

#include <cstdlib>
#include <string_view>

namespace orvex {

BatchStart ParseBatchStart(int argc, const char* const* argv, int currentBatchGame) {
  BatchStart start;
  start.batchGame = currentBatchGame;
  if (argc < 2 || argv[1] == nullptr || std::string_view(argv[1]) != kBatchWord) return start;
  start.batch = true;
  if (argc >= 3 && argv[2] != nullptr) {
    const std::string_view game = argv[2];
    if (game == "5") start.batchGame = 5;
    else if (game == "6") start.batchGame = 6;
  }
  return start;
}

namespace {

// The variable's value when it is set and not empty, else nullptr.
const char* Named(const EnvLookup& env, const char* name) {
  // An empty EnvLookup, the default argument, falls back to the process environment.
  const char* value = env ? env(name) : std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

// With both displays named and a session type of "wayland" the list is "wayland;xcb;offscreen";
// with another session type it is "xcb;wayland;offscreen". With neither display it is just
// "offscreen".
std::string BatchPlatforms(bool batch, const EnvLookup& env) {
  if (!batch || Named(env, "QT_QPA_PLATFORM")) return {};
  const bool x11 = Named(env, "DISPLAY") != nullptr;
  const bool wayland = Named(env, "WAYLAND_DISPLAY") != nullptr;
  const char* session = Named(env, "XDG_SESSION_TYPE");
  const bool waylandFirst = wayland && session != nullptr && std::string_view(session) == "wayland";
  std::string platforms;
  if (waylandFirst) platforms += "wayland;";
  if (x11) platforms += "xcb;";
  if (wayland && !waylandFirst) platforms += "wayland;";
  return platforms + "offscreen";
}

bool SelectBatchPlatform(bool batch) {
  const std::string platforms = BatchPlatforms(batch);
  if (platforms.empty()) return false;
  // The overwrite flag matters: the variable may exist with an empty value, which BatchPlatforms
  // treats as not set.
  return ::setenv("QT_QPA_PLATFORM", platforms.c_str(), 1) == 0;
}

std::string NoDisplayNotice(const EnvLookup& env) {
  std::string named;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = Named(env, name);
    // Only the two display variables are listed when missing, as in "DISPLAY=:0, WAYLAND_DISPLAY
    // not set".
    if (value == nullptr && std::string_view(name) == "QT_QPA_PLATFORM") continue;
    if (!named.empty()) named += ", ";
    named += name;
    if (value) {
      named += '=';
      named += value;
    } else {
      named += " not set";
    }
  }
  std::string notice = "orvex-loto: no display can be opened (";
  notice += named;
  notice += "); the windows need a desktop session, or a virtual display (xvfb-run -a ./orvex-loto); the batch run (";
  notice += kBatchWord;
  notice += ") needs none";
  return notice;
}

bool NobodyCanAnswer(const std::string& qtPlatformName) {
  return qtPlatformName == "offscreen" || qtPlatformName == "minimal";
}

// The order of the tests sets the precedence. A collection result of -1 gives 4 only if the batch
// ran; without batchRan the same result gives 2.
int BatchExitCode(const BatchReport& report) {
  if (report.otherBatchRunning) return 3;
  if (report.failed || report.collectionResult == 1) return 1;
  if (!report.batchRan) return 2;
  if (report.collectionResult < 0) return 4;
  return 0;
}

BatchReport& CurrentBatchReport() {
  // Created with its defaults on the first call; callers share this one object by reference, so
  // what one sets the others see.
  static BatchReport report;
  return report;
}

std::string BatchNotHeldNotice() {
  return std::string("orvex-loto: ") + kBatchProbeLockName +
         " is not held by another process (start the batch as \"flock " + kBatchProbeLockName +
         " ./orvex-loto " + kBatchWord + "\"); the batch run does not start";
}

std::string OtherBatchRunningNotice() {
  return std::string("orvex-loto: another batch run holds ") + kBatchRunLockName +
         " in this program folder; this one ends";
}

std::string LockFailedNotice(const std::string& why) {
  return "orvex-loto: " + why + "; the batch run does not start";
}

}  // namespace orvex
