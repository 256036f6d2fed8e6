// The analysis window as the regression sees it: its progress bar and the
// message-queue turn, messages and questions through the analysis host.
#pragma once

#include <string>

#include "engine/context/analysis_state.h"
#include "engine/regression/regression_host.h"

namespace orvex {

// ProgressBar1 of the analysis window.
class AnalysisProgressBar : public ProgressBar {
 public:
  explicit AnalysisProgressBar(AnalysisContext& ctx) : ctx_(ctx) {}
  void SetMax(int max) override;
  void SetPosition(int position) override;
  void StepBy(int delta) override;

 private:
  AnalysisContext& ctx_;
};

// Pump: one turn of the message queue; batch mode: the batch flag of the
// window; messages and the Yes/No question: the host's message boxes (a host
// that cannot ask answers No).
class AnalysisRegressionHost : public RegressionHost {
 public:
  explicit AnalysisRegressionHost(AnalysisContext& ctx) : ctx_(ctx) {}
  void Pump() override;
  bool BatchMode() const override;
  // In a batch run (the window's batch flag): its sink records the boxes.
  bool RecordsBoxes() const override;
  void ShowMessage(const std::string& text) override;
  // In a batch run the question is answered Yes.
  bool AskYesNo(const std::string& text) override;

 protected:
  AnalysisContext& ctx_;
};

}  // namespace orvex
