// The day's place in the sexagenary cycle (ten heavenly stems, twelve earthly
// branches) and the numerology number of a date: two of the almanac factors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/time/dates.h"  // IsLeapYear

namespace orvex {

// Names (CP932) of stem 0..9 (甲..癸) and branch 0..11 (子..亥); the empty text
// for any other index.
const std::string& StemName(int index);
const std::string& BranchName(int index);

// Day count of the date, 1 for January 1 of baseYear; -1 when year <= 0, the
// month is outside 1..12 or the day outside 1..31. The day is not compared with
// the month's length (February 30 counts as March 2).
int DayNumber(int year, int month, int day, int baseYear);

// The day's stem (index (n + 4) mod 10) and branch (index (n + 2) mod 12),
// n = DayNumber(y, m, d, 1). For an invalid date the name is emptied, the index
// left as it was, and the result is false.
bool DayStem(std::string& name, int& index, int year, int month, int day);
bool DayBranch(std::string& name, int& index, int year, int month, int day);

// The day's stem and branch joined (stem first) and its cycle index 0..59
// (2000-01-01 is 戊午, 54). False, name empty and index untouched, for an
// invalid date: the factor tables then store a missing value.
bool DaySexagenary(std::string& name, int& cycleIndex, int year, int month, int day);

// The two-character name of cycle index 0..59, the empty text otherwise.
std::string SexagenaryName(int cycleIndex);

// Reduced by repeated digit sums to 1..9, keeping 11 and 22 (0 stays 0).
std::int64_t NumerologyReduce(std::int64_t value);
// NumerologyReduce of the sum of the reduced values.
std::int64_t NumerologySum(const std::vector<int>& values);

}  // namespace orvex
