// Small text, number and date routines shared by the whole program.
//
// Texts are CP932 byte strings; lengths and positions count bytes, positions
// from 1. "Search" is the double-byte-aware search of cp932::Pos (a match never
// starts on the second byte of a double-byte character; nothing is found when
// either text is empty). Integer texts are read with cp932::IntOf.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// A number with a score.
struct numdval {
  int key = 0;
  double value = 0.0;
};

// ---- Text routines ---------------------------------------------------------

// Count of the pattern in the text, counted by searching and deleting one
// occurrence at a time, so an occurrence formed by a deletion counts too
// ("aabb" holds "ab" twice). 0 for an empty pattern or text.
int CountSubString(const std::string& text, const std::string& pattern);

// The text between the first start marker and the first end marker after it;
// "" when either marker is missing.
std::string TextBetween(const std::string& text, const std::string& startMarker,
                        const std::string& endMarker);

// The text with every occurrence of the pattern deleted, again and again until
// none is left. The text unchanged when either is empty.
std::string DeleteAll(const std::string& text, const std::string& pattern);

// Every occurrence of the pattern replaced in place; returns how many were
// replaced. The replacement is never searched again, so a replacement holding
// the pattern cannot loop. An empty pattern changes nothing. An occurrence is
// what the search finds, so a byte match that starts on the second byte of a
// double-byte character is no occurrence: a caller that repeats until nothing
// is left must repeat on this count, never on a byte search of its own.
int ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement);

// Splits at every byte equal to the delimiter: k delimiters give k + 1 parts.
// A single part that is empty or only blanks and control characters gives 0
// parts. A delimiter 0 returns 0 and leaves the parts alone.
int SplitByChar(const std::string& text, std::vector<std::string>& parts, char delimiter);

// The lines of a text: CR LF, CR and LF each end a line; a final line end adds
// no empty line, and the empty text has none.
std::vector<std::string> SplitLines(const std::string& text);

// Appends one line per row: prefix, then the cells joined by the delimiter.
// With the delimiter ',' a cell holding ',' is written inside double quotes
// (inner quotes are not doubled).
void TableToLines(const std::vector<std::vector<std::string>>& table,
                  std::vector<std::string>& lines, char delimiter, const std::string& prefix);

// A money text of a web page as an integer: full-width characters to ASCII,
// trimmed, every "," and "\" (the yen sign) deleted, then "int of". 0 when
// anything else remains.
int MoneyTextToInt(const std::string& text);

// Full-width letters, digits and signs of CP932 replaced by their ASCII form;
// everything else (kanji, half-width katakana) passes unchanged.
std::string FullWidthToAscii(const std::string& text);

// Appends the bytes as lines of "\xhh" escapes, perLine bytes per line (the
// last line may be shorter). Nothing happens when perLine is below 4.
void BytesToEscapedLines(const unsigned char* bytes, int count, std::vector<std::string>& lines,
                         int perLine);

// ---- Number routines -------------------------------------------------------

bool IsDigitChar(char c);
// Count of decimal digits of the absolute value; 1 for 0.
int DigitCount(std::int32_t n);
int DigitCount64(std::int64_t n);
// The decimal digits of the absolute value, least significant first; 0 gives
// the one digit 0.
void SplitDigits(std::int64_t n, std::vector<int>& digits);
void SortIntVector(std::vector<int>& values, bool ascending);

// out := the keys (values truncated toward zero) of the n best-scored values,
// best first; equal scores keep the order of the values. False, with out
// unchanged, when there are fewer scores than values or n is negative or above
// the number of values.
bool SelectTopScored(const std::vector<double>& values, const std::vector<double>& scores,
                     std::vector<int>& out, int n);

// Counters that step together, each wrapping at its own radix: the step count
// at which they show the digits, -1 when the combination is never reached or
// the input is bad (empty, lengths differ, a digit negative or not below its
// radix).
int CycleIndex(const std::vector<int>& radices, const std::vector<int>& digits);

// ---- Date routines ---------------------------------------------------------
// Proleptic Gregorian dates, years 1..9999; weekdays 1 = Sunday .. 7 = Saturday.

// ymd := yyyymmdd, weekday := its weekday. A year below 100 is placed in the
// century of the current year (from the clock in force): year < pivot gives
// that century, otherwise the one before. False, outputs unchanged, when the
// date is no valid date.
bool DateToYmdInt(int year, int month, int day, int pivot, int& ymd, int& weekday);

// Adds n days (n may be negative). False, values unchanged, when the input or
// the result is no valid date.
bool AddDays(int& year, int& month, int& day, int n);

// The one-character Japanese name of a weekday number (CP932); "" for 0 and
// anything outside 0..7.
std::string WeekdayNameJp(int weekday);

// ---- System routine --------------------------------------------------------

// Describes the running operating system from uname: platform code 4, the
// kernel's major, minor and patch numbers (build = the patch number's low 16
// bits), servicePack = the rest of the kernel release text (for example
// "-13-amd64"), versionText = system name + " " + major.minor.build +
// servicePack ("Linux 6.1.0-13-amd64"). False, outputs untouched, when uname
// fails.
bool GetWindowsVersionText(int& platformCode, int& major, int& minor, int& build,
                           std::string& servicePack, std::string& versionText);

}  // namespace orvex
