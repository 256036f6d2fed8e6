/*
 * Works the analysis window from code and exports its factor table. The batch run and the
 * continuous test get an adapter over the window's own boxes and run button, so their steps pass
 * through the same handlers as a click. The probe, run at the end of the showing, decides whether
 * a batch starts; a batch records its result in the shared report and ends by queuing the window's
 * close. Both exports take their data from the window's GridCopy.
 */
#include "ui/orvex_batch.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/batch/batch_session.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "engine/analysis/continuous_test.h"
#include "engine/factors/factor_export.h"
#include "platform/qt/qt_text.h"
#include "ui/orvex_form.h"
#include "widgets/control_routines.h"

namespace orvex::ui {

namespace {

void FlashFactorGrid(TOrvexForm& form) {
  // Normal colour: the button face; flash colour: blue.
  FlashGridFixedColor(*form.StringGrid1, form.palette().color(QPalette::Button), QColor(Qt::blue));
}

}  // namespace

// False selects the other method, since the toggled handler then ticks cbB. That handler also
// clears both games' results, so a box already in the wanted state is left alone.
void OrvexFormControls::CheckFfm(bool on) {
  if (form_.cbBF->isChecked() != on) form_.cbBF->setChecked(on);
}

void OrvexFormControls::CheckDivine(bool on) {
  if (form_.cbDivine->isChecked() != on) form_.cbDivine->setChecked(on);
}

// Gives Refused, with no analysis run, while the engine is working or after a close request.
AnalysisRunStatus OrvexFormControls::ClickRun() { return form_.sbOrvex3Click(); }

void OrvexFormControls::ResetOnFactorChange() { form_.ResetOnFactorChange(); }

void RunOrvexBatch(TOrvexForm& form) {
  OrvexFormControls controls(form);
  const BatchRunOutcome outcome = RunBatchGames(form.Context(), form.BatchGame, controls);
  BatchReport& report = CurrentBatchReport();
  if (!outcome.cancelled) report.batchRan = true;
  // A result file not written, or an analysis without its forecast (each
  // named in the error log): the batch fails.
  if (!outcome.filesNotWritten.empty() || !outcome.missing.empty()) report.failed = true;
  if (outcome.cancelled) {
    // The window was closed during the run: the game in progress and those
    // after it have no result file, and the batch fails.
    report.failed = true;
    std::string missing;
    for (const int g : BatchGames(form.BatchGame)) {
      // The last game in outcome.games was cut short, so it counts as unwritten. With games 0 and
      // 1 and only 0 in the list, both are named.
      const bool written = std::find(outcome.games.begin(), outcome.games.end(), g) != outcome.games.end() &&
                           g != outcome.games.back();
      if (!written) missing += " " + BatchResultFileName(g);
    }
    MessageRequest stopped;
    stopped.text = CP932("分析画面が閉じられたため、一括実行を中止しました。次の予想結果ファイルは保存されていません:") + missing;
    stopped.icon = MsgIcon::Warning;
    stopped.nonInteractive = MsgAnswer::Ok;
    // Sent directly, because the form's own ShowMessage only logs the text once a close has been
    // requested.
    Messages().Show(stopped);
  }
  QTimer::singleShot(0, &form, [f = &form] { f->close(); });
}

void OrvexBatchProbe(TOrvexForm& form, const std::function<void()>& leftToUser) {
  switch (ProbeBatch(form.BatchMode(), QGuiApplication::platformName().toStdString())) {
    case BatchProbeAction::None:
      break;
    case BatchProbeAction::RunBatch:
      // FormShow still holds its EngineCall during the probe, so a run started here directly would
      // be refused.
      QTimer::singleShot(0, &form, [f = &form] { RunOrvexBatch(*f); });
      break;
    case BatchProbeAction::LeaveToUser:
      // With the mode off, pauses and pop-ups can work again and FormClose may save the settings.
      form.SetBatchMode(false);
      if (leftToUser) leftToUser();
      break;
    case BatchProbeAction::Close:
      form.SetBatchMode(false);
      QTimer::singleShot(0, &form, [f = &form] { f->close(); });
      break;
  }
}

void ClipCopy(TOrvexForm& form, bool csv) {
  FlashFactorGrid(form);
  QGuiApplication::clipboard()->setText(
      ToQ(FactorTableClipboardText(form.Context().window.GridCopy, csv)));
  ShowMessage(ClipboardCopiedMessage(csv));
}

bool SaveFactorCsvFile(TOrvexForm& form) {
  FlashFactorGrid(form);
  AnalysisWindowData& window = form.Context().window;
  if (window.CsvPath.empty()) {
    // With an error code, current_path gives an empty path on failure instead of throwing.
    std::error_code ec;
    window.CsvPath = MakeFactorCsvPath(std::filesystem::current_path(ec).string(), form.Game());
  }
  return SaveFactorCsv(window.GridCopy, window.CsvPath);
}

bool RunOrvexContinuousTest(TOrvexForm& form) {
  OrvexFormControls controls(form);
  return RunContinuousTest(form.Context(), controls);
}

// A second call would bind everything twice, and one click would then act twice.
void AttachOrvexBatch(TOrvexForm& form) {
  QObject::connect(form.CSV1, &QAction::triggered, &form, [f = &form] { ClipCopy(*f, true); });
  QObject::connect(form.TSV1, &QAction::triggered, &form, [f = &form] { ClipCopy(*f, false); });
  QObject::connect(form.sbSave, &QToolButton::clicked, &form, [f = &form] { SaveFactorCsvFile(*f); });
  QObject::connect(form.btTest, &QPushButton::clicked, &form, [f = &form] { RunOrvexContinuousTest(*f); });
}

}  // namespace orvex::ui
