// The fits of consecutive [FFM] history windows, computed ahead on every core.
//
// A store build asks for the windows one after another, oldest first. Worker
// threads fit the windows in order, each window on one thread with the fast
// fit set, up to four windows per worker ahead of the one last taken, while
// the calling thread back-tests the windows already fitted; when it asks for
// a window not fitted yet it waits, serving the regression host (pump,
// cancellation). The fits come out exactly as FitHistoryWindow gives them,
// whatever the thread count, and the regression's failure reports go through
// the host in window order and target order when the window is taken. The
// windows held ahead are few, so the memory stays small.
//
// Windows the fast path does not take, targets on which it met a fault, and
// every window when ORVEX_EXACT_REGRESSION is set are fitted by
// FitHistoryWindow when they are taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/analysis_state.h"
#include "engine/ffm_method.h"
#include "engine/mul_reg_fast.h"
#include "engine/regression_host.h"

namespace orvex {

class WindowFitAhead {
 public:
  // Windows firstRows .. lastRows of the factor and hit tables (copied: the
  // host's pump runs the application's events, which may change the caller's
  // tables meanwhile). threads: 0 for one per core.
  WindowFitAhead(int game, const FactorMatrix& factors, const FactorMatrix& hits,
                 std::size_t firstRows, std::size_t lastRows, RegressionHost& host,
                 int threads = 0);

  // The fit of the window of the first windowRows rows. bar (may be absent)
  // gets the targets' steps as FitHistoryWindow gives them. False when the
  // host asked for cancellation while the batch was fitted (fit untouched).
  bool Take(std::size_t windowRows, WindowFit& fit, ProgressBar* bar);

  // Stops the workers (a window being fitted is finished first).
  ~WindowFitAhead();
  WindowFitAhead(const WindowFitAhead&) = delete;
  WindowFitAhead& operator=(const WindowFitAhead&) = delete;

 private:
  struct Slot {
    bool taken = false;  // the fast path took the window
    std::vector<fastreg::TargetModel> models;
  };
  void Work();
  void Start();

  int game_;
  const FactorMatrix factors_;
  const FactorMatrix hits_;
  std::size_t first_, last_;
  RegressionHost& host_;
  int threads_;
  std::size_t ahead_;  // windows fitted beyond the one last asked for

  std::mutex mu_;
  std::condition_variable workCv_, doneCv_;
  std::size_t next_ = 0;      // the next window to be claimed by a worker
  std::size_t asked_ = 0;     // the window last asked for
  bool stop_ = false;
  std::map<std::size_t, Slot> done_;
  std::set<std::size_t> inFlight_;  // windows being fitted by a worker
  std::vector<std::thread> workers_;
};

}  // namespace orvex
