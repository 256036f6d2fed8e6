// The fit of an [FFM] history window (FitHistoryWindow), and the fits of
// consecutive windows computed ahead on every core (WindowFitAhead).
//
// A store build asks for the windows one after another, oldest first. Worker
// threads fit the windows in order, each window on one thread with the fast
// fit set, up to four windows per worker ahead of the one last taken, while
// the calling thread back-tests the windows already fitted; when it asks for
// a window not fitted yet it waits, serving the regression host (pump,
// cancellation). The fits come out exactly as FitHistoryWindow gives them,
// whatever the thread count, and the regression's failure reports go through
// the host in window order and target order when the window is taken. With a
// tester the workers also prepare what the build computes from each fit (its
// picks, back test and forward test), so that the calling thread is left with
// the window's feedback alone. The windows held ahead are few, so the memory
// stays small.
//
// Windows the fast path does not take, targets on which it met a fault, and
// every window when ORVEX_EXACT_REGRESSION is set are fitted by
// FitHistoryWindow when they are taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/context/analysis_state.h"
#include "engine/regression/regression_host.h"
#include "engine/regression/stepwise_fast.h"
#include "engine/stores/bf_store.h"

namespace orvex {

// The formulas fitted on one history window, per number 1..max: the chosen
// factor columns in order of entry, their coefficients, the constant term, and
// the fitted value of every window row (rows x max).
struct WindowFit {
  FormulaIds ids;
  std::vector<std::vector<double>> coefficients;
  std::vector<double> intercepts;
  std::vector<std::vector<double>> fitted;
};

// THE fit of one history window: the first windowRows rows of factors
// against the same rows of hits, one forward stepwise model per number of the
// game with at most 20 factors, model size by AIC (penalty 2), no
// standardising. Every [FFM] window is fitted here (on the fast fit set of
// engine/regression/stepwise_fast.h, all cores) or, in a store build, by WindowFitAhead,
// which gives the same fits. bar: one step per number.
void FitHistoryWindow(int game, const FactorMatrix& factors, const FactorMatrix& hits,
                      std::size_t windowRows, WindowFit& fit, ProgressBar* bar,
                      RegressionHost& host);

// What a store build computes from a window's fit without the window (the
// picks, the back test and the forward test), prepared by the workers too.
struct WindowTests {
  bool ready = false;  // the fields below hold the window's tests
  PickTable picks;     // the picks of the fitted values
  bool backOk = true;  // the back test's result ...
  bftest back;         // ... in backBalance and backHits
  bool haveForward = false;
  bool forwardOk = true;  // the forward test's result ...
  bftest forward;         // ... in forwardBalance and forwardHits
};

// Fills `tests` from the window of the first `rows` rows and its fit; runs on
// worker threads, so it must only read data of its own.
using WindowTester = std::function<void(std::size_t rows, const WindowFit& fit, WindowTests& tests)>;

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

  // Has the workers run `tester` on every window they fit (set before the
  // first Take). A window whose tests a worker prepared comes from Take
  // without its fitted values (`fitted` empty; its picks are in the tests).
  // The tests of the window last taken, when a worker prepared them (else
  // `ready` is false):
  void SetTester(WindowTester tester) { tester_ = std::move(tester); }
  const WindowTests& TakenTests() const { return takenTests_; }

  // Hands back the fit of a window taken, once the caller is done with it:
  // a worker reuses its storage for a later window (and frees what it does
  // not reuse), so the calling thread frees none of the fits' rows.
  void Recycle(WindowFit&& fit) noexcept;

  // Stops the workers (a window being fitted is finished first).
  ~WindowFitAhead();
  WindowFitAhead(const WindowFitAhead&) = delete;
  WindowFitAhead& operator=(const WindowFitAhead&) = delete;

 private:
  struct Slot {
    bool taken = false;      // the fast path took the window
    bool assembled = false;  // fit holds the window's fit (no target faulted)
    std::vector<char> failed;  // per target: it owes a failure report
    std::vector<fastreg::TargetModel> models;
    WindowFit fit;
    WindowTests tests;
  };
  // Builds the window's fit from the models as FitHistoryWindow builds it;
  // false when a target faulted (the exact regression must fit it).
  bool Assemble(std::size_t rows, Slot& slot) const;
  void Work();
  void Start();

  int game_;
  const FactorMatrix factors_;
  const FactorMatrix hits_;
  std::size_t first_, last_;
  fastreg::ColumnTable columns_;  // the factor rows column by column, shared by the workers
  std::size_t rowsTaken_ = 0;     // the rows the fast path takes (checked once)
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
  WindowTester tester_;
  WindowTests takenTests_;
  // Fits and picks handed back, for the workers to reuse (capacity reserved
  // when the workers start, so handing back allocates nothing).
  std::vector<WindowFit> spentFits_;
  std::vector<PickTable> spentPicks_;
  std::vector<std::thread> workers_;
};

}  // namespace orvex
