/*
 * Computes counts and means over past draws, reading rows of a draw table by index. Apart from
 * CountValueSinceFirst, the functions look back from row i and do not read row i itself, so i may
 * equal the table size to describe the upcoming draw. A false return means that the requested rows
 * do not exist, which differs from a true return with a count of zero.
 */
#include "engine/factors/draw_stats.h"

#include <algorithm>

#include <string>

namespace orvex {
namespace {

// The window i - n .. i - 1 exists: n >= 0, n <= i, i <= size.
bool WindowBefore(const DrawTable& draws, int i, int n) {
  // With 10 draws, i = 10 and n = 3 is valid and covers rows 7 to 9.
  return n >= 0 && i >= n && i <= static_cast<int>(draws.size());
}

template <typename F>
void ForEachNumber(const lottbl& draw, int game, F f) {
  const int k = MainNumberCount(game);  // never above the six slots
  for (int s = 0; s < k; ++s) f(draw.numbers[s]);
  // The bonus number counts like a main number in every statistic built on this.
  f(draw.bonus);
}

// Non-overlapping occurrences of `pattern` in `text`, each found occurrence
// removed before the next search (as the program's substring count does).
int CountText(std::string text, const std::string& pattern) {
  if (text.empty() || pattern.empty()) return 0;
  int count = 0;
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern)) {
    text.erase(at, pattern.size());
    ++count;
  }
  return count;
}

int DigitOccurrences(int h, int d) {
  // Outside 0..9 there is no single digit to compare, so d is searched for as text: h = 10 and d =
  // 10 gives 1.
  if (d < 0 || d > 9) return CountText(std::to_string(h), std::to_string(d));
  // Widened before negating, since the lowest int has no positive counterpart.
  long long v = h < 0 ? -static_cast<long long>(h) : h;
  int count = 0;
  // The body runs at least once, so 0 counts as one digit 0. For h = 33 and d = 3 the count is 2.
  do {
    if (v % 10 == d) ++count;
    v /= 10;
  } while (v != 0);
  return count;
}

}  // namespace

// Compares the draw before row i with the n draws before that one, so n + 1 earlier rows are
// needed. With i = 10 and n = 3, row 9 is compared with rows 6 to 8. A number found in several of
// those rows counts once for each.
bool CountRepeatsInRecent(const DrawTable& draws, int game, int i, int n, int& count) {
  count = 0;
  if (n < 0 || i < n + 1 || static_cast<int>(draws.size()) < i) return false;
  const lottbl& previous = draws[i - 1];
  for (int p = i - n - 1; p <= i - 2; ++p) {
    ForEachNumber(previous, game, [&](int x) {
      ForEachNumber(draws[p], game, [&](int h) { count += (h == x); });
    });
  }
  return true;
}

// Uses the same rows as CountRepeatsInRecent but counts numbers one apart. A 7 in an older draw
// counts twice when the previous draw holds both 6 and 8.
bool CountNeighboursInRecent(const DrawTable& draws, int game, int i, int n, int& count) {
  count = 0;
  if (n < 0 || i < n + 1 || static_cast<int>(draws.size()) < i) return false;
  const int max = HighestNumber(game);
  const lottbl& previous = draws[i - 1];
  for (int p = i - n - 1; p <= i - 2; ++p) {
    ForEachNumber(draws[p], game, [&](int h) {
      ForEachNumber(previous, game, [&](int x) {
        // The limits keep values outside 1..max, such as 0, from counting as neighbours.
        if (h > 1 && x == h - 1) ++count;
        if (h < max && x == h + 1) ++count;
      });
    });
  }
  return true;
}

bool CountCarryOvers(const DrawTable& draws, int i, int n, int& count) {
  count = 0;
  if (!WindowBefore(draws, i, n)) return false;
  for (int p = i - n; p < i; ++p) count += (draws[p].carryOver != 0);
  return true;
}

// The mean is per draw, not per number: sums of 100 and 120 over two draws give 110. An empty
// window gives 0.0, while a false return leaves mean untouched.
bool MeanNumberSum(const DrawTable& draws, int game, int i, int n, double& mean) {
  if (!WindowBefore(draws, i, n)) return false;
  long long sum = 0;
  for (int p = i - n; p < i; ++p) ForEachNumber(draws[p], game, [&](int x) { sum += x; });
  mean = n == 0 ? 0.0 : static_cast<double>(sum) / n;
  return true;
}

// Here last is itself included, so it must be an existing row.
bool CountValueSinceFirst(const DrawTable& draws, int game, int last, int v, int& count) {
  count = 0;
  if (last < 0 || last >= static_cast<int>(draws.size())) return false;
  for (int p = 0; p <= last; ++p) ForEachNumber(draws[p], game, [&](int x) { count += (x == v); });
  return true;
}

bool CountValueInRecent(const DrawTable& draws, int game, int i, int n, int v, int& count) {
  count = 0;
  if (!WindowBefore(draws, i, n)) return false;
  for (int p = i - n; p < i; ++p) ForEachNumber(draws[p], game, [&](int x) { count += (x == v); });
  return true;
}

bool CountDigitInRecent(const DrawTable& draws, int game, int i, int n, int d, int& count) {
  count = 0;
  if (!WindowBefore(draws, i, n)) return false;
  for (int p = i - n; p < i; ++p)
    ForEachNumber(draws[p], game, [&](int h) { count += DigitOccurrences(h, d); });
  return true;
}

bool CountValuesInRecent(const DrawTable& draws, int game, int i, int n, int max,
                         std::vector<int>& counts) {
  // Sized before the window check, so even a false return leaves max zeros.
  counts.assign(static_cast<std::size_t>(std::max(max, 0)), 0);
  if (!WindowBefore(draws, i, n)) return false;
  for (int p = i - n; p < i; ++p)
    ForEachNumber(draws[p], game, [&](int x) {
      // Number x is tallied at x - 1; values outside 1..max are skipped, as they would index past
      // the vector.
      if (x >= 1 && x <= max) ++counts[static_cast<std::size_t>(x - 1)];
    });
  return true;
}

// Tallies all ten digits in one pass. The number 10 adds one to digit 1 and one to digit 0, while
// 7 adds only to digit 7, as leading zeros do not count.
bool CountDigitsInRecent(const DrawTable& draws, int game, int i, int n, std::array<int, 10>& counts) {
  counts.fill(0);
  if (!WindowBefore(draws, i, n)) return false;
  for (int p = i - n; p < i; ++p)
    ForEachNumber(draws[p], game, [&](int h) {
      long long v = h < 0 ? -static_cast<long long>(h) : h;
      do {
        ++counts[static_cast<std::size_t>(v % 10)];
        v /= 10;
      } while (v != 0);
    });
  return true;
}

}  // namespace orvex
