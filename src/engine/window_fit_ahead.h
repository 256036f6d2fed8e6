// The fits of consecutive [FFM] history windows, computed ahead on every core.
//
// A store build asks for the windows one after another, oldest first. When a
// window is asked for that has not been fitted yet, the next batch of windows
// (two per worker thread) is fitted in parallel, each window on one thread
// with the fast fit set; the calling thread meanwhile serves the regression
// host (pump, cancellation). The fits come out exactly as FitHistoryWindow
// gives them, whatever the thread count, and the regression's failure reports
// go through the host in window order and target order when the window is
// taken. A batch holds at most a few dozen windows, so the memory stays small.
//
// Windows the fast path does not take, targets on which it met a fault, and
// every window when ORVEX_EXACT_REGRESSION is set are fitted by
// FitHistoryWindow when they are taken.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/analysis_state.h"
#include "engine/ffm_method.h"
#include "engine/mul_reg_fast.h"
#include "engine/regression_host.h"

namespace orvex {

class WindowFitAhead {
 public:
  // Windows firstRows .. lastRows (rows of the factor and hit tables, which
  // must outlive this object and stay unchanged). threads: 0 for one per core.
  WindowFitAhead(int game, const FactorMatrix& factors, const FactorMatrix& hits,
                 std::size_t firstRows, std::size_t lastRows, RegressionHost& host,
                 int threads = 0);

  // The fit of the window of the first windowRows rows. bar (may be absent)
  // gets the targets' steps as FitHistoryWindow gives them. False when the
  // host asked for cancellation while the batch was fitted (fit untouched).
  bool Take(std::size_t windowRows, WindowFit& fit, ProgressBar* bar);

 private:
  struct Slot {
    bool done = false;
    bool taken = false;  // the fast path took the window
    std::vector<fastreg::TargetModel> models;
  };
  bool FitBatch(std::size_t from);

  int game_;
  const FactorMatrix& factors_;
  const FactorMatrix& hits_;
  std::size_t first_, last_;
  RegressionHost& host_;
  int threads_;
  std::size_t batchFirst_ = 0;
  std::vector<Slot> batch_;
};

}  // namespace orvex
