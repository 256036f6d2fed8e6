/*
 * Names days in the sixty-day cycle of ten stems and twelve branches, and reduces numbers to
 * numerology digits. A date becomes a running day count, whose remainders by 10 and 12 pick the
 * stem and branch; the pair then gives the cycle index. Failure travels up from the day count as a
 * false result with an emptied name. The numerology functions stand apart and use none of this.
 */
#include "engine/almanac/sexagenary.h"

#include <array>

#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex {
namespace {

// One lasting object, so the name functions can return a reference for an index out of range too.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

int CycleOf(int stem, int branch) { return CycleIndex({10, 12}, {stem, branch}); }

}  // namespace

const std::string& StemName(int index) {
  static const std::array<const std::string*, 10> names{
      &CP932("甲"), &CP932("乙"), &CP932("丙"), &CP932("丁"), &CP932("戊"),
      &CP932("己"), &CP932("庚"), &CP932("辛"), &CP932("壬"), &CP932("癸")};
  if (index < 0 || index >= static_cast<int>(names.size())) return EmptyText();
  return *names[index];
}

const std::string& BranchName(int index) {
  static const std::array<const std::string*, 12> names{
      &CP932("子"), &CP932("丑"), &CP932("寅"), &CP932("卯"), &CP932("辰"), &CP932("巳"),
      &CP932("午"), &CP932("未"), &CP932("申"), &CP932("酉"), &CP932("戌"), &CP932("亥")};
  if (index < 0 || index >= static_cast<int>(names.size())) return EmptyText();
  return *names[index];
}

int DayNumber(int year, int month, int day, int baseYear) {
  if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  // December is left out because only months before the given one are added.
  static constexpr std::array<int, 11> kMonthLength{31, 28, 31, 30, 31, 30,
                                                    31, 31, 30, 31, 30};
  int n = day;
  for (int m = 1; m < month; ++m) {
    n += kMonthLength[m - 1];
    if (m == 2 && IsLeapYear(year)) n += 1;
  }
  // The first day of baseYear is number 1. A year before baseYear skips the loop and gives just
  // the day of the year.
  for (int y = year - 1; y >= baseYear; --y) n += IsLeapYear(y) ? 366 : 365;
  return n;
}

bool DayStem(std::string& name, int& index, int year, int month, int day) {
  const int n = DayNumber(year, month, day, 1);
  if (n < 0) {
    name.clear();
    return false;
  }
  // The offset aligns the count with the cycle: day 1 gives stem 5 and, in DayBranch, branch 3. On
  // failure index keeps its old value.
  index = (n + 4) % 10;
  name = StemName(index);
  return true;
}

bool DayBranch(std::string& name, int& index, int year, int month, int day) {
  const int n = DayNumber(year, month, day, 1);
  if (n < 0) {
    name.clear();
    return false;
  }
  index = (n + 2) % 12;
  name = BranchName(index);
  return true;
}

bool DaySexagenary(std::string& name, int& cycleIndex, int year, int month, int day) {
  std::string stem, branch;
  int s = 0, b = 0;
  if (!DayStem(stem, s, year, month, day) || !DayBranch(branch, b, year, month, day)) {
    name.clear();
    return false;
  }
  // s and b come from the same count with even offsets and even moduli, so their parity agrees and
  // the pair is one the cycle contains.
  cycleIndex = CycleOf(s, b);
  name = stem + branch;
  return true;
}

std::string SexagenaryName(int cycleIndex) {
  // CycleIndex gives -1 for the pairs of unequal parity: never match them.
  if (cycleIndex < 0 || cycleIndex > 59) return {};
  // Searches the pairs through CycleOf itself, so the two directions cannot disagree.
  for (int s = 0; s < 10; ++s)
    for (int b = 0; b < 12; ++b)
      if (CycleOf(s, b) == cycleIndex) return StemName(s) + BranchName(b);
  return {};
}

std::int64_t NumerologyReduce(std::int64_t value) {
  std::vector<int> digits;
  SplitDigits(value, digits);
  // 11 and 22 are final values: 1984 stops at 22, while 1999 goes on through 28 and 10 to 1.
  if (digits.size() == 1 || value == 11 || value == 22) return value;
  std::int64_t sum = 0;
  for (int d : digits) sum += d;
  if (DigitCount64(sum) > 1 && sum != 11 && sum != 22) return NumerologyReduce(sum);
  return sum;
}

std::int64_t NumerologySum(const std::vector<int>& values) {
  std::int64_t sum = 0;
  // Reducing each value first matters: 29 and 9 give 11 + 9 = 20 and then 2, whereas their plain
  // sum 38 would give 11.
  for (int v : values) sum += NumerologyReduce(v);
  return NumerologyReduce(sum);
}

}  // namespace orvex
