// Proleptic Gregorian calendar arithmetic shared by the date routines.
//
// Dates are the platform date type's range: years 1 to 9999. Day numbers count
// days from 1970-01-01 (day 0); weekday numbers run 1 = Sunday to 7 = Saturday.
#pragma once

#include <cstdint>

namespace orvex {

constexpr int kMinDateYear = 1;
constexpr int kMaxDateYear = 9999;

bool IsLeapYear(int year);
// Days in the month, 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// True when year (1..9999), month and day form a date of the calendar.
bool IsValidDate(int year, int month, int day);

// Day number of a date (not checked) relative to 1970-01-01.
std::int64_t DaysFromCivil(int year, int month, int day);
// The date of a day number.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

// Weekday number (1 = Sunday .. 7 = Saturday) of a date (not checked).
int WeekdayOf(int year, int month, int day);
// Weekday number of a day number.
int WeekdayOfDays(std::int64_t days);

// Japan standard time to universal time: the date and whole hour 9 hours
// earlier. False, with the outputs equal to the inputs, when the date or the
// hour (0..23) is invalid.
bool JstToUt(int year, int month, int day, int hour, int& yearOut, int& monthOut, int& dayOut,
             int& hourOut);

}  // namespace orvex
