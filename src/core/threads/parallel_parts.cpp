/*
 * Cuts an index range into consecutive parts and runs one callback over them on several threads at
 * once. A single part runs directly on the caller; otherwise each part's exception is parked in
 * its own slot until the threads are joined, because one leaving a thread function would end the
 * process.
 */
#include "core/threads/parallel_parts.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace orvex {

int ParallelPartCount(int count, int leastPerPart) {
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  return std::clamp(count / std::max(1, leastPerPart), 1, threads);
}

void InParallelParts(int count, int leastPerPart,
                     const std::function<void(int part, int from, int to)>& body) {
  if (count <= 0) return;
  const int parts = ParallelPartCount(count, leastPerPart);
  if (parts == 1) {
    body(0, 0, count);
    return;
  }
  std::vector<std::exception_ptr> faults(static_cast<std::size_t>(parts));
  auto run = [&](int p) {
    try {
      // Widened to 64 bits so the product cannot overflow int. 10 items in 3 parts give 0-3, 3-6
      // and 6-10.
      body(p, static_cast<int>(static_cast<long long>(count) * p / parts),
           static_cast<int>(static_cast<long long>(count) * (p + 1) / parts));
    } catch (...) {
      faults[static_cast<std::size_t>(p)] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(parts - 1));
  for (int p = 1; p < parts; ++p) {
    try {
      pool.emplace_back(run, p);
    } catch (...) {
      run(p);  // no thread to be had: the part runs here
    }
  }
  run(0);
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& fault : faults)
    if (fault) std::rethrow_exception(fault);
}

}  // namespace orvex
