/*
 * Runs numbered items on worker threads while the calling thread reports progress and serves a
 * host. Workers draw indices from a shared atomic counter and count finished items under a mutex;
 * the caller wakes on that count or on a timeout, makes its callbacks with the mutex released, and
 * joins the workers before returning.
 */
#include "core/threads/served_work.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace orvex {

namespace {

constexpr auto kPumpEvery = std::chrono::milliseconds(20);

}  // namespace

int DefaultThreads() {
  if (const char* v = std::getenv("ORVEX_REGRESSION_THREADS")) {
    const int n = std::atoi(v);
    if (n > 0) return n;
  }
  const unsigned h = std::thread::hardware_concurrency();
  return h == 0 ? 1 : static_cast<int>(h);
}

bool RunServed(int count, int threads, WaitHost* host, const std::function<void(int)>& body,
               const std::function<void(int)>& progress) {
  if (count <= 0) return true;
  if (threads <= 0) threads = DefaultThreads();
  threads = std::max(1, std::min(threads, count));
  if (threads == 1 && host == nullptr) {
    for (int i = 0; i < count; ++i) {
      body(i);
      if (progress) progress(i + 1);
    }
    return true;
  }
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::mutex mu;
  std::condition_variable cv;
  int done = 0;
  auto worker = [&] {
    for (;;) {
      if (stop.load()) break;
      const int i = next.fetch_add(1);
      if (i >= count) break;
      body(i);
      {
        std::lock_guard<std::mutex> lock(mu);
        ++done;
      }
      cv.notify_one();
    }
  };
  std::vector<std::thread> pool;
  try {
    pool.reserve(threads);
    for (int w = 0; w < threads; ++w) pool.emplace_back(worker);
  } catch (...) {
    // No further thread could be started: the ones running do all the work.
  }
  if (pool.empty()) worker();  // not even one: the calling thread does it

  using Clock = std::chrono::steady_clock;
  auto lastPump = Clock::now() - kPumpEvery;  // the first pump comes at once
  int reported = 0;
  bool cancelled = false;
  std::unique_lock<std::mutex> lock(mu);
  while (done < count) {
    // Comparing with the last reported count catches an item that finished while the mutex was
    // released, and the timeout keeps the pump going when one item runs long.
    cv.wait_for(lock, kPumpEvery, [&] { return done != reported; });
    const int now = done;
    lock.unlock();
    if (now != reported) {
      if (progress) progress(now);
      reported = now;
    }
    if (host != nullptr && Clock::now() - lastPump >= kPumpEvery) {
      host->Pump();
      lastPump = Clock::now();
      if (host->Cancelled()) {
        cancelled = true;
        stop.store(true);
        // The unlock after the loop needs an owned lock and would throw without this.
        lock.lock();
        break;
      }
    }
    lock.lock();
  }
  lock.unlock();
  for (auto& t : pool) t.join();
  // The last items can finish while the caller is outside the mutex, which ends the loop before
  // their count was reported.
  if (!cancelled && progress && reported != count) progress(count);
  return !cancelled;
}

bool RunServer::Serve() {
  if (host_ == nullptr) return true;
  const auto now = std::chrono::steady_clock::now();
  // A call inside the interval returns true without asking Cancelled(), so a cancel is noticed at
  // the next due pump.
  if (pumped_ && now - last_ < kPumpEvery) return true;
  pumped_ = true;
  host_->Pump();
  last_ = std::chrono::steady_clock::now();
  return !host_->Cancelled();
}

}  // namespace orvex
