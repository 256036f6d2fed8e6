/*
 * Serves the regression fits of history windows, asked for by their row count, from a batch
 * computed in advance on several threads. Take looks the window up in the current batch and has
 * FitBatch start a new one there when it is not in it, which pays off when windows are asked for
 * in rising order. Taking a window moves its models out of the slot, so each one can be taken once
 * per batch.
 */
#include "engine/window_fit_ahead.h"

#include <algorithm>

#include "core/lottery.h"
#include "engine/mul_reg.h"
#include "engine/regression_core.h"

namespace orvex {

// lastRows is cut to the shorter of the two tables, so no window in a batch reaches past their
// rows.
WindowFitAhead::WindowFitAhead(int game, const FactorMatrix& factors, const FactorMatrix& hits,
                               std::size_t firstRows, std::size_t lastRows, RegressionHost& host,
                               int threads)
    : game_(game == 0 ? 0 : 1), factors_(factors), hits_(hits), first_(firstRows),
      last_(std::min({lastRows, factors.size(), hits.size()})), host_(host),
      threads_(threads <= 0 ? fastreg::DefaultThreads() : threads) {}

bool WindowFitAhead::FitBatch(std::size_t from) {
  // Take calls this only with from <= last_, so the subtraction cannot wrap. With 8 threads, last_
  // 100 and from 90, the size is min(16, 11) = 11: windows 90 to 100.
  const std::size_t size = std::min<std::size_t>(2 * static_cast<std::size_t>(threads_),
                                                 last_ + 1 - from);
  batchFirst_ = from;
  batch_.assign(size, Slot{});
  auto body = [&](int i) {
    Slot& slot = batch_[i];
    slot.taken = fastreg::FitSetOfRows(factors_, hits_, static_cast<int>(from + i),
                                       kFfmMaxFactors, true, true, 2.0, slot.models);
    slot.done = true;
  };
  if (!fastreg::RunServed(static_cast<int>(size), threads_, &host_, body, nullptr)) {
    // An empty batch matches no window, so the half-finished slots are not served and the next
    // Take fits again.
    batch_.clear();
    return false;
  }
  return true;
}

bool WindowFitAhead::Take(std::size_t windowRows, WindowFit& fit, ProgressBar* bar) {
  if (ExactRegressionRequested() || windowRows < first_ || windowRows > last_) {
    FitHistoryWindow(game_, factors_, hits_, windowRows, fit, bar, host_);
    return true;
  }
  if (windowRows < batchFirst_ || windowRows >= batchFirst_ + batch_.size()) {
    if (!FitBatch(windowRows)) return false;
  }
  Slot& slot = batch_[windowRows - batchFirst_];
  if (!slot.taken) {
    FitHistoryWindow(game_, factors_, hits_, windowRows, fit, bar, host_);
    return true;
  }

  // Assembled as FitHistoryWindow assembles MulRegFitAll's results.
  const std::size_t n = windowRows;
  const std::size_t t = slot.models.size();
  const int max = HighestNumber(game_);
  MulRegTable fitted(n, std::vector<double>(t, 0.0));
  std::vector<std::vector<double>> coefs(t);
  std::vector<double> icepts(t, 0.0);
  FormulaIds orders(t);
  if (bar) {
    bar->SetMax(static_cast<int>(t));
    bar->SetPosition(0);
  }
  for (std::size_t j = 0; j < t; ++j) {
    fastreg::TargetModel& m = slot.models[j];
    if (m.faulted) {
      // Whatever upset the fast path, the exact regression decides.
      MulRegTable work(factors_.begin(), factors_.begin() + static_cast<std::ptrdiff_t>(n));
      std::vector<double> target(n), fit1, stepR, xm, xv;
      double ym = 0.0, yv = 0.0;
      for (std::size_t i = 0; i < n; ++i) target[i] = hits_[i][j];
      coefs[j].assign(kFfmMaxFactors, 0.0);
      orders[j].assign(factors_[0].size(), 0);
      MulRegFit(work, target, fit1, coefs[j], icepts[j], orders[j], stepR, nullptr, nullptr,
                kFfmMaxFactors, true, false, true, xm, xv, ym, yv, true, 2.0, host_);
      for (std::size_t i = 0; i < n && i < fit1.size(); ++i) fitted[i][j] = fit1[i];
    } else {
      coefs[j] = std::move(m.coefficients);
      orders[j] = std::move(m.order);
      icepts[j] = m.intercept;
      for (std::size_t i = 0; i < n; ++i) fitted[i][j] = m.fitted[i];
      // Reported here on the calling thread, not in the batch body, so reports follow the order of
      // windows and targets.
      if (!m.ok) mulreg::ReportFailure(host_);
    }
    if (bar) bar->StepBy(1);
  }
  if (bar) bar->SetPosition(0);
  slot.models.clear();
  slot.models.shrink_to_fit();

  // Exactly one entry per number of the game: surplus targets are dropped, missing ones get no
  // coefficients and an intercept of 0.
  coefs.resize(max);
  icepts.resize(max, 0.0);
  orders.resize(max);
  // An id without a coefficient would be meaningless, so each id list is cut to the length of its
  // coefficients.
  for (int j = 0; j < max; ++j) orders[j].resize(std::min(orders[j].size(), coefs[j].size()));
  fit.ids = std::move(orders);
  fit.coefficients = std::move(coefs);
  fit.intercepts = std::move(icepts);
  fit.fitted = std::move(fitted);
  return true;
}

}  // namespace orvex
