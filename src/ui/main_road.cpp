#include "ui/main_road.h"

#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QWidget>

#include "collect/road.h"
#include "collect/windows/collect_window.h"
#include "core/batch/batch_start.h"
#include "core/draws/draw_checks.h"
#include "core/draws/draw_file.h"
#include "core/messages/message_sink.h"
#include "platform/qt/painting_sleep.h"
#include "ui/orvex_form.h"

namespace orvex::ui {

namespace {

void Sleep(const RoadSleeper& sleep, int ms) {
  if (sleep) sleep(ms);
  else PaintingSleep(ms);  // blocking, but an uncovered window comes back at once
}

}  // namespace

void RoadCollect(RoadHost& form, const RoadSleeper& sleep) {
  CollectWindow* collect = form.Collector();
  if (collect == nullptr) return;
  // 1. The window is borderless at its button's size (its own making); the
  // button shows the progress.
  collect->bbView->show();
  // 2-3.
  collect->SetStatusSink([f = &form](const std::string& text) { f->SetStatusText(text); });
  collect->Collection().ExportAfterCollect = false;
  collect->Collection().PosBit = form.PositionOffset();
  // 4.
  collect->exec();
  // 5. The hints reach the status bar as status tips: nothing to install.
  Sleep(sleep, 2000);
  // 6-9.
  const int show = GameToShowAfterCollection(form.Game(), collect->Collection().AddedCount);
  if (show < 0) return;
  form.ReadTables();
  form.ShowDrawTable(show);
  form.ScrollGridToEnd();
}

void ShakeButton(QWidget& button, const RoadSleeper& sleep) {
  const QPoint home = button.pos();
  for (int i = 0; i < 10; ++i) {
    button.move(button.x() + 7 * i + 2, button.y());
    button.repaint();
    Sleep(sleep, 20 - 2 * i);
  }
  button.move(home);
  button.repaint();
}

bool RoadBeforeAnalysis(RoadHost& form, const RoadSleeper& sleep) {
  // A failing draw file is never collected onto, nor is a failing table in
  // memory analysed: the file as a whole (a file that ends before its count
  // reads as a shorter table) and the table the window holds are checked.
  for (int game = 0; game < 2; ++game) {
    const std::string base = DrawFileBaseName(game);
    DrawTable onDisk;
    DrawTableFault fault;
    const bool filePasses =
        ReadCheckedDrawTable(onDisk, game, form.PositionOffset(), base, fault) != DrawFileCheck::Failed;
    if (!filePasses || !CheckDrawTable(form.Tables(game), game, &fault)) {
      const std::string name = DrawFileName(form.PositionOffset(), base);
      MessageRequest r;
      r.text = DrawFileFaultText(name, fault);
      // A failing file is mended outside the window; a failing table in
      // memory (unsaved edits) in the grid.
      if (!filePasses) r.text += "\n\n" + DrawFileRepairHint(name, game);
      r.icon = MsgIcon::Warning;
      Messages().Show(r);
      CurrentBatchReport().failed = true;
      return false;
    }
  }
  // 1.
  RoadCollect(form, sleep);
  // 2.
  ShakeButton(form.ExecButton(), sleep);
  if (form.Collector() == nullptr) return true;
  const HpMain& collection = form.Collector()->Collection();
  CurrentBatchReport().collectionResult = collection.ResultCode;
  // In a batch the summary pop-up is seen by no one: it is the run's summary
  // (standard error when the run fails), and with a failure also goes to the
  // error log, with the failed pages and the refused data.
  if (form.InBatch()) {
    if (collection.HadFailure) {
      MessageRequest report;
      report.text = collection.RunReport();
      report.icon = MsgIcon::Warning;
      Messages().Show(report);
    } else {
      Messages().LogSummary(collection.RunReport());
    }
  }
  if (collection.Stopped) return false;
  // 3.
  if (collection.ResultCode == -3) {
    MessageRequest question;
    question.text = NetworkFailureQuestion();
    question.icon = MsgIcon::Warning;
    question.buttons = MsgButtons::YesNo;
    question.nonInteractive = MsgAnswer::No;
    if (Messages().Show(question) == MsgAnswer::Yes) {
      form.OptionItemClick();
      return false;
    }
  }
  return true;
}

void StartBatchRun(RoadHost& main, TOrvexForm& analysis, int batchGame) {
  analysis.SetBatchMode(true);
  if (batchGame == 5 || batchGame == 6) analysis.BatchGame = batchGame;
  main.sbExecClick();
}

}  // namespace orvex::ui
