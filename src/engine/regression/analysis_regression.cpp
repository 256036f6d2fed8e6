/*
 * Forwards the regression's progress steps, event pump and boxes to the analysis window's host,
 * reached through the shared context at each call.
 */
#include "engine/regression/analysis_regression.h"

#include "engine/context/analysis_host.h"

namespace orvex {

void AnalysisProgressBar::SetMax(int max) { ctx_.Host().SetProgressMax(max); }

void AnalysisProgressBar::SetPosition(int position) { ctx_.Host().SetProgressPosition(position); }

void AnalysisProgressBar::StepBy(int delta) {
  AnalysisHost& host = ctx_.Host();
  // Steps from the position the host reports: at 3, a delta of 1 sets 4.
  host.SetProgressPosition(host.ProgressPosition() + delta);
}

void AnalysisRegressionHost::Pump() { ctx_.Host().ProcessMessages(); }

bool AnalysisRegressionHost::BatchMode() const { return ctx_.inputs.batchMode; }

void AnalysisRegressionHost::ShowMessage(const std::string& text) {
  ctx_.Host().ShowMessage(NoticeRequest(text));
}

bool AnalysisRegressionHost::RecordsBoxes() const { return ctx_.inputs.batchMode; }

bool AnalysisRegressionHost::AskYesNo(const std::string& text) {
  MessageRequest request = YesNoRequest(text);
  // Replaces the No preset by YesNoRequest, so it must come before the request is shown.
  if (ctx_.inputs.batchMode) request.nonInteractive = MsgAnswer::Yes;
  return ctx_.Host().ShowMessage(request) == MsgAnswer::Yes;
}

}  // namespace orvex
