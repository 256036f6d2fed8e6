// The analysis window's functions beside the interactive analysis, on its
// public controls: the unattended batch run with its probe, the clipboard
// copy of the factor table, the hidden factor-table CSV file and the hidden
// continuous test "連続試験". AttachOrvexBatch plugs the clipboard menu, the
// hidden buttons and the probe into the window; the batch start of the main
// window sets BatchMode and BatchGame before it runs the road.
#pragma once

#include <functional>
#include <string>

#include "engine/analysis/batch_run.h"

namespace orvex::ui {

class TOrvexForm;

// The window's boxes and run button as the batch run and the continuous test
// work them: a box set to a new state runs its handler (the window's toggled
// binding), the run button's handler runs the analysis.
class OrvexFormControls : public BatchControls {
 public:
  explicit OrvexFormControls(TOrvexForm& form) : form_(form) {}
  void CheckFfm(bool on) override;
  void CheckDivine(bool on) override;
  AnalysisRunStatus ClickRun() override;
  void ResetOnFactorChange() override;

 private:
  TOrvexForm& form_;
};

// RunBatch: every method for the games of form.BatchGame, the result files
// written, BatchMode cleared, then the window's close request (queued).
// CurrentBatchReport() records that the batch ran, and a result file that
// could not be written, an analysis without its forecast, or a batch stopped
// by closing the window, as a failure.
void RunOrvexBatch(TOrvexForm& form);

// The batch probe at the end of the window's showing (ProbeBatch on
// "kv_auto.lock" with Qt's platform name). The batch, or the close where no
// one can answer, is queued: it starts once the showing has returned. Where
// the window is left to the user, leftToUser runs (the caller makes the
// message boxes interactive again).
void OrvexBatchProbe(TOrvexForm& form, const std::function<void()>& leftToUser = {});

// ClipCopyClick: flashes the factor grid's fixed cells, puts the factor table
// on the clipboard as CSV or TSV text and says so in a message box.
void ClipCopy(TOrvexForm& form, bool csv);

// sbSaveClick: flashes the fixed cells and writes the factor table to
// form.Context().window.CsvPath (the message only after a successful write,
// else one saying it failed). When no CsvPath was set (sbSave is never shown,
// so the factor screen does not set it), the shown game's path in the program
// folder (the working folder) is taken, its folder "Text" created. False when
// not written.
bool SaveFactorCsvFile(TOrvexForm& form);

// btTestClick: the continuous test (engine/analysis/continuous_test.h) on the window.
bool RunOrvexContinuousTest(TOrvexForm& form);

// Binds CSV1 and TSV1 to ClipCopy, sbSave to SaveFactorCsvFile and btTest to
// RunOrvexContinuousTest. Called once, after the window is built.
void AttachOrvexBatch(TOrvexForm& form);

}  // namespace orvex::ui
