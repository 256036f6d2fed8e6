#include "engine/methods/window_fit_ahead.h"

#include <algorithm>
#include <chrono>

#include "core/draws/lottery.h"
#include "core/threads/served_work.h"
#include "engine/methods/regression_core.h"
#include "engine/regression/stepwise_regression.h"

namespace orvex {
namespace {

// The tables of a window fit of t targets on n rows, before any is fitted.
WindowFit EmptyFit(std::size_t n, std::size_t t) {
  WindowFit fit;
  fit.ids.resize(t);
  fit.coefficients.resize(t);
  fit.intercepts.assign(t, 0.0);
  fit.fitted.assign(n, std::vector<double>(t, 0.0));
  return fit;
}

// The same tables made of a fit handed back: rows already sized are reused.
void ResetFit(WindowFit& fit, std::size_t n, std::size_t t) {
  fit.ids.resize(t);
  fit.coefficients.resize(t);
  fit.intercepts.assign(t, 0.0);
  fit.fitted.resize(n);
  for (auto& row : fit.fitted) row.assign(t, 0.0);
}

// Moves target j's fast model into the window fit.
void TakeModel(fastreg::TargetModel& m, std::size_t j, WindowFit& fit) {
  fit.coefficients[j] = std::move(m.coefficients);
  fit.ids[j] = std::move(m.order);
  fit.intercepts[j] = m.intercept;
  for (std::size_t i = 0; i < fit.fitted.size(); ++i) fit.fitted[i][j] = m.fitted[i];
}

// The first `count` rows of a table (a copy handed to the regression, which
// works on copies of its input anyway).
FactorMatrix FirstRows(const FactorMatrix& table, std::size_t count) {
  count = std::min(count, table.size());
  return FactorMatrix(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

void FitHistoryWindow(int game, const FactorMatrix& factors, const FactorMatrix& hits,
                      std::size_t windowRows, WindowFit& fit, ProgressBar* bar,
                      RegressionHost& host) {
  const int g = game == 0 ? 0 : 1;
  const int max = HighestNumber(g);
  const MulRegTable x = FirstRows(factors, windowRows);
  const MulRegTable y = FirstRows(hits, windowRows);

  MulRegTable fitted(x.size());
  std::vector<std::vector<double>> stepR(max);
  std::vector<std::vector<double>> coefs;
  std::vector<double> icepts;
  FormulaIds orders;
  std::vector<double> xMeans, xVariances, yMeans, yVariances;
  MulRegFitAllFast(x, y, fitted, coefs, icepts, orders, stepR, bar, nullptr, kFfmMaxFactors, true,
                   false, true, xMeans, xVariances, yMeans, yVariances, true, 2.0, host);

  fit.ids = std::move(orders);
  fit.coefficients = std::move(coefs);
  fit.intercepts = std::move(icepts);
  fit.fitted = std::move(fitted);
  SizeFormulas(g, fit.ids, fit.coefficients, fit.intercepts);
}

WindowFitAhead::WindowFitAhead(int game, const FactorMatrix& factors, const FactorMatrix& hits,
                               std::size_t firstRows, std::size_t lastRows, RegressionHost& host,
                               int threads)
    : game_(game == 0 ? 0 : 1), factors_(factors), hits_(hits), first_(firstRows),
      last_(std::min({lastRows, factors.size(), hits.size()})), host_(host),
      threads_(threads <= 0 ? DefaultThreads() : threads),
      ahead_(4 * static_cast<std::size_t>(threads_)) {
  if (first_ < last_) {
    fastreg::ToColumns(factors_, last_, columns_);
    rowsTaken_ = fastreg::RowsTaken(factors_, hits_);
  }
}

WindowFitAhead::~WindowFitAhead() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  workCv_.notify_all();
  for (auto& w : workers_) w.join();
}

void WindowFitAhead::Start() {
  next_ = first_;
  asked_ = first_;
  spentFits_.reserve(2 * ahead_ + 2);
  spentPicks_.reserve(2 * ahead_ + 2);
  for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

void WindowFitAhead::Work() {
  // The fitted values' rows of the window this worker tested last: once the
  // tests are prepared the build needs them no more, so the next window
  // fills them again rather than each window holding its own.
  std::vector<std::vector<double>> spareRows;
  for (;;) {
    std::size_t rows = 0;
    {
      std::unique_lock<std::mutex> lock(mu_);
      workCv_.wait(lock, [&] { return stop_ || next_ > last_ || next_ <= asked_ + ahead_; });
      if (stop_ || next_ > last_) return;
      rows = next_++;
      inFlight_.insert(rows);
    }
    Slot slot;
    WindowFit reuse;
    PickTable reusePicks;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!spentFits_.empty()) {
        reuse = std::move(spentFits_.back());
        spentFits_.pop_back();
      }
      if (!spentPicks_.empty()) {
        reusePicks = std::move(spentPicks_.back());
        spentPicks_.pop_back();
      }
    }
    slot.fit = std::move(reuse);
    if (slot.fit.fitted.empty()) slot.fit.fitted = std::move(spareRows);
    slot.tests.picks = std::move(reusePicks);
    slot.taken = fastreg::FitSetOfRows(factors_, hits_, static_cast<int>(rows), kFfmMaxFactors,
                                       true, true, 2.0, slot.models, nullptr, &columns_,
                                       rowsTaken_);
    if (slot.taken && Assemble(rows, slot) && tester_) {
      try {
        tester_(rows, slot.fit, slot.tests);
      } catch (...) {
        slot.tests = WindowTests{};  // the calling thread tests it
      }
      if (slot.tests.ready) {
        spareRows = std::move(slot.fit.fitted);
        slot.fit.fitted.clear();
      }
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      inFlight_.erase(rows);
      done_.emplace(rows, std::move(slot));
    }
    doneCv_.notify_all();
  }
}

void WindowFitAhead::Recycle(WindowFit&& fit) noexcept {
  if (workers_.empty()) return;
  std::lock_guard<std::mutex> lock(mu_);
  if (spentFits_.size() < spentFits_.capacity()) spentFits_.push_back(std::move(fit));
}

bool WindowFitAhead::Take(std::size_t windowRows, WindowFit& fit, ProgressBar* bar) {
  if (!workers_.empty() && !takenTests_.picks.empty()) {
    std::lock_guard<std::mutex> lock(mu_);
    if (spentPicks_.size() < spentPicks_.capacity())
      spentPicks_.push_back(std::move(takenTests_.picks));
  }
  takenTests_ = WindowTests{};
  // A single window (the usual extension after a collection) is fitted on
  // all cores at once, by its targets.
  if (ExactRegressionRequested() || windowRows < first_ || windowRows > last_ ||
      first_ == last_) {
    FitHistoryWindow(game_, factors_, hits_, windowRows, fit, bar, host_);
    return true;
  }
  if (workers_.empty()) Start();
  Slot slot;
  bool fitHere = false;
  {
    std::unique_lock<std::mutex> lock(mu_);
    // Windows skipped over are dropped; the workers may go on ahead.
    done_.erase(done_.begin(), done_.lower_bound(windowRows));
    asked_ = std::max(asked_, windowRows);
    workCv_.notify_all();
    if (inFlight_.count(windowRows) != 0 || done_.count(windowRows) != 0) {
      // Fitted or being fitted: wait for it, serving the host.
      constexpr auto kPumpEvery = std::chrono::milliseconds(20);
      while (done_.count(windowRows) == 0) {
        if (doneCv_.wait_for(lock, kPumpEvery, [&] { return done_.count(windowRows) != 0; }))
          break;
        lock.unlock();
        host_.Pump();
        const bool cancelled = host_.Cancelled();
        lock.lock();
        if (cancelled) return false;
      }
      auto it = done_.find(windowRows);
      slot = std::move(it->second);
      done_.erase(it);
    } else {
      // Not claimed by a worker (asked for before they got to it, or again):
      // fit it here; the workers go on after it.
      if (windowRows >= next_) next_ = windowRows + 1;
      fitHere = true;
    }
  }
  if (fitHere || !slot.taken) {
    FitHistoryWindow(game_, factors_, hits_, windowRows, fit, bar, host_);
    return true;
  }
  const std::size_t t = slot.assembled ? slot.failed.size() : slot.models.size();
  if (bar) {
    bar->SetMax(static_cast<int>(t));
    bar->SetPosition(0);
  }
  if (!slot.assembled) {
    // A target on which the fast path met a fault: the exact regression
    // decides it, here, with its own report.
    const std::size_t n = windowRows;
    WindowFit out = EmptyFit(n, t);
    for (std::size_t j = 0; j < t; ++j) {
      fastreg::TargetModel& m = slot.models[j];
      if (m.faulted) {
        MulRegTable work(factors_.begin(), factors_.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<double> target(n), fit1, stepR, xm, xv;
        double ym = 0.0, yv = 0.0;
        for (std::size_t i = 0; i < n; ++i) target[i] = hits_[i][j];
        out.coefficients[j].assign(kFfmMaxFactors, 0.0);
        out.ids[j].assign(factors_[0].size(), 0);
        MulRegFit(work, target, fit1, out.coefficients[j], out.intercepts[j], out.ids[j], stepR,
                  nullptr, nullptr, kFfmMaxFactors, true, false, true, xm, xv, ym, yv, true, 2.0,
                  host_);
        for (std::size_t i = 0; i < n && i < fit1.size(); ++i) out.fitted[i][j] = fit1[i];
      } else {
        TakeModel(m, j, out);
        if (!m.ok) mulreg::ReportFailure(host_);
      }
      if (bar) bar->StepBy(1);
    }
    SizeFormulas(game_, out.ids, out.coefficients, out.intercepts);
    fit = std::move(out);
  } else {
    // The reports and steps in target order, as the fit would have made them.
    for (std::size_t j = 0; j < t; ++j) {
      if (slot.failed[j]) mulreg::ReportFailure(host_);
      if (bar) bar->StepBy(1);
    }
    fit = std::move(slot.fit);
    takenTests_ = std::move(slot.tests);
  }
  if (bar) bar->SetPosition(0);
  return true;
}

bool WindowFitAhead::Assemble(std::size_t rows, Slot& slot) const {
  const std::size_t t = slot.models.size();
  for (const auto& m : slot.models) {
    if (m.faulted) return false;
  }
  ResetFit(slot.fit, rows, t);
  slot.failed.assign(t, 0);
  for (std::size_t j = 0; j < t; ++j) {
    TakeModel(slot.models[j], j, slot.fit);
    slot.failed[j] = !slot.models[j].ok;
  }
  SizeFormulas(game_, slot.fit.ids, slot.fit.coefficients, slot.fit.intercepts);
  slot.models.clear();
  slot.assembled = true;
  return true;
}

}  // namespace orvex
