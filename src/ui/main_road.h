// The main window's road "データ収集→分析予想" up to the analysis window: the
// collection (sbGetClick), the shake of sbExec and the question after a
// collection that fetched nothing; and the batch start that runs the road
// unattended. sbExecClick calls RoadBeforeAnalysis and, when it says so, shows
// the analysis window.
//
// The road works on the main window through RoadHost, which the main window
// implements: the calls run from the window into the road and back only
// through that interface.
#pragma once

#include <functional>
#include <string>

#include "ui/main_window_link.h"

class QWidget;

namespace orvex {
class CollectWindow;
}

namespace orvex::ui {

class TOrvexForm;

// What the road reaches of the main window, beyond what the analysis window
// reaches (its draw tables, shown game and table display).
class RoadHost : public MainWindowLink {
 public:
  // The collection window; null until the window's first showing made it.
  virtual CollectWindow* Collector() const = 0;
  // The button the road shakes (sbExec).
  virtual QWidget& ExecButton() = 0;
  // The position offset of the draw files.
  virtual int PositionOffset() const = 0;
  // The text of the status bar.
  virtual void SetStatusText(const std::string& text) = 0;
  // Reads both draw tables from their files.
  virtual void ReadTables() = 0;
  // Brings the last page of rows into view.
  virtual void ScrollGridToEnd() = 0;
  // The network settings.
  virtual void OptionItemClick() = 0;
  // A batch start, or the analysis window in batch mode.
  virtual bool InBatch() const = 0;
  // The road "データ収集→分析予想" as the window runs it (sbExec clicked).
  virtual void sbExecClick() = 0;
};

// The road's blocking sleeps (the 2000 ms pause after the collection and the
// shake's steps); null sleeps for real. Tests pass one that only records.
using RoadSleeper = std::function<void(int ms)>;

// sbGetClick: the collection window, shrunk to its progress button bbView,
// its status texts in the main window's status bar, shown modally (it
// collects and closes itself); then the 2000 ms pause; when draws were added,
// both tables read again and the game shown that got new draws (the shown one
// when it did, else the other), the grid at its end.
void RoadCollect(RoadHost& form, const RoadSleeper& sleep = {});

// The shake of a button: ten steps right by 7i + 2 pixels, each repainted and
// followed by a sleep of 20 - 2i ms, then back to where it stood.
void ShakeButton(QWidget& button, const RoadSleeper& sleep = {});

// Steps 1 to 3 of sbExecClick. Before the collection, a draw table that fails
// its check is reported (its file's name and first fault) and the road ends
// (no request is made). Then the collection (RoadCollect) and the shake. A
// collection the user stopped ends the road. Result code -3 asks the
// NetworkFailureQuestion (Warning, Yes/No, No when no one can answer): Yes
// opens the network settings and ends the road. True when the road goes on to
// the analysis window. In a batch start the collection's result code and a
// failing table are recorded in CurrentBatchReport(), and the collection's
// report (HpMain::RunReport) goes to the message log as the run's summary
// (LogSummary), or, when anything failed, to a warning box (the batch's
// sink: standard error of the failed run and ErrLog.txt).
bool RoadBeforeAnalysis(RoadHost& form, const RoadSleeper& sleep = {});

// StartBatchRun (also the hidden Auto button): the analysis window's
// BatchMode set and BatchGame from the command line (5, 6, or kept), then
// sbExec clicked: the road runs; the analysis window's probe runs the batch
// or leaves the window to the user.
void StartBatchRun(RoadHost& main, TOrvexForm& analysis, int batchGame);

}  // namespace orvex::ui
