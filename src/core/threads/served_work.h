// Work handed to worker threads while the calling thread serves its
// surroundings (a window's event loop, a request to stop).
#pragma once

#include <chrono>
#include <functional>

namespace orvex {

// What the calling thread serves while it waits for work: the message queue,
// and whether the work is to stop. The defaults serve nothing and never stop.
class WaitHost {
 public:
  virtual ~WaitHost() = default;
  // Hands the message queue to the application so that the windows stay
  // responsive during long work. The default does nothing.
  virtual void Pump() {}
  // True when the work is to stop (its window is closing). Asked after each
  // pump. Default: never.
  virtual bool Cancelled() const { return false; }
};

// Threads used when a caller passes 0: ORVEX_REGRESSION_THREADS when it is
// set to a positive number, else one per core.
int DefaultThreads();

// Runs body(i) for every i in [0, count) on up to `threads` workers (0: one
// per core) while the calling thread serves the host: progress(done) as
// items complete, Pump() at most every 20 ms (the first at once), and
// Cancelled(). Returns false when cancelled (items already started are
// finished, no new one is started). Without a host and with one thread the
// items run on the calling thread, and so they do when no worker can be
// started (when some can, those do the work).
bool RunServed(int count, int threads, WaitHost* host, const std::function<void(int)>& body,
               const std::function<void(int)>& progress);

// Serves the host between runs of work on the calling thread as RunServed
// does: Pump() at most every 20 ms (the first at once), then Cancelled().
// Without a host it does nothing.
class RunServer {
 public:
  explicit RunServer(WaitHost* host) : host_(host) {}
  // False when cancelled.
  bool Serve();

 private:
  WaitHost* host_;
  bool pumped_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace orvex
