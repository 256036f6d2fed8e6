// A regression host for tests: records the reports, questions and log lines
// the regression sends, counts the pumps, answers the question from
// answerYes and asks for cancellation once cancelAfterPumps pumps have run
// (never when negative).
#pragma once

#include <string>
#include <vector>

#include "engine/regression/regression_host.h"

namespace orvex::testing {

class RecordingRegressionHost : public RegressionHost {
 public:
  bool batch = false;
  bool answerYes = false;
  int cancelAfterPumps = -1;
  int pumps = 0;
  std::vector<std::string> shown, asked, logged;

  void Pump() override { ++pumps; }
  bool Cancelled() const override { return cancelAfterPumps >= 0 && pumps >= cancelAfterPumps; }
  bool BatchMode() const override { return batch; }
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    asked.push_back(text);
    return answerYes;
  }
  void Log(const std::string& line) override { logged.push_back(line); }
};

}  // namespace orvex::testing
