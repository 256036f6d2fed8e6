#pragma once

#include <functional>

namespace orvex {

// How many parts InParallelParts cuts `count` items into: at most one per
// hardware thread (at most 8), each of at least `leastPerPart` items, and
// at least one.
int ParallelPartCount(int count, int leastPerPart);

// Calls body(part, from, to) for the ParallelPartCount(count, leastPerPart)
// consecutive parts of [0, count), part 0 on the calling thread and the others
// on threads of their own, and returns when all have ended. The calling
// thread only waits (it serves no events meanwhile). The first exception a
// part threw is thrown again here, after every part has ended.
void InParallelParts(int count, int leastPerPart,
                     const std::function<void(int part, int from, int to)>& body);

}  // namespace orvex
