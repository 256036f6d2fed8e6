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

bool BatchNeedsOffscreenPlatform(bool batch, const EnvLookup& env) {
  if (!batch) return false;
  auto named = [&](const char* name) {
    const char* value = env ? env(name) : std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return !named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("QT_QPA_PLATFORM");
}

bool SelectBatchPlatform(bool batch) {
  if (!BatchNeedsOffscreenPlatform(batch)) return false;
  return ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
}

bool NobodyCanAnswer(const std::string& qtPlatformName) {
  return qtPlatformName == "offscreen" || qtPlatformName == "minimal";
}

int BatchExitCode(const BatchReport& report) {
  if (report.otherBatchRunning) return 3;
  if (report.failed || report.collectionResult == 1) return 1;
  if (!report.batchRan) return 2;
  if (report.collectionResult < 0) return 4;
  return 0;
}

BatchReport& CurrentBatchReport() {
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

}  // namespace orvex
