/*
 * Free functions for CP932 texts, digits and numbers, dates and the system version, which hand
 * results back through return values and reference arguments. The substring routines search with
 * Pos and PosFrom, which step by whole characters, so a pattern is not found starting at the
 * second byte of a double-byte character. MoneyTextToInt chains several of the text routines, and
 * the date routines rest on the clock and calendar functions. Functions that report failure by
 * false do so before they write their out arguments.
 */
#include "core/text/text_routines.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <climits>

#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "core/time/dates.h"

namespace orvex {

using cp932::IsLeadByte;
using cp932::Pos;
using cp932::PosFrom;

// ---- Text routines ---------------------------------------------------------

int CountSubString(const std::string& text, const std::string& pattern) {
  // Each find is cut out and the search starts again from the front, so a match that closes up
  // through a cut counts too: "aabb" with "ab" gives 2.
  if (text.empty() || pattern.empty()) return 0;
  std::string work = text;
  int count = 0;
  for (int p = Pos(pattern, work); p > 0; p = Pos(pattern, work)) {
    work.erase(static_cast<std::size_t>(p - 1), pattern.size());
    ++count;
  }
  return count;
}

std::string TextBetween(const std::string& text, const std::string& startMarker,
                        const std::string& endMarker) {
  int from = Pos(startMarker, text);
  // A missing start marker gives nothing, whether or not the end marker is there.
  if (from == 0) return "";
  // Positions are 1-based and 0 means not found, so the test from >= to below covers both a
  // missing and an earlier end marker.
  int to = Pos(endMarker, text);
  std::string work = text;
  if (from >= to) {
    // The end marker comes first or is missing: look for it again behind the
    // start marker.
    work = text.substr(static_cast<std::size_t>(from - 1));
    to = Pos(endMarker, work);
    from = 1;
  }
  if (to == 0) return "";
  // Offsets from here on are 0-based in work. "b]a[xy]" with "[" and "]" has from 4 and to 2; work
  // becomes "[xy]" with to 4, so begin is 1, length 2 and the result "xy".
  const long begin = static_cast<long>(from) - 1 + static_cast<long>(startMarker.size());
  const long length = static_cast<long>(to) - 1 - begin;
  // Adjacent markers give 0; an end marker found inside the start marker, as when both are equal,
  // gives a negative length.
  if (length <= 0) return "";
  return work.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(length));
}

std::string DeleteAll(const std::string& text, const std::string& pattern) {
  if (text.empty() || pattern.empty()) return text;
  std::string work = text;
  // Searching from the front again also removes matches formed by an earlier cut. The loop ends
  // because each round shortens the text.
  for (int p = Pos(pattern, work); p > 0; p = Pos(pattern, work)) {
    work.erase(static_cast<std::size_t>(p - 1), pattern.size());
  }
  return work;
}

int ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
  if (pattern.empty()) return 0;
  int count = 0;
  // Two passes through a mark of 0x01 bytes, so that a replacement holding the
  // pattern is never replaced again. Each search goes on behind the last
  // insertion, which also ends the loop when the pattern or the replacement
  // itself holds 0x01 bytes.
  const std::string mark(pattern.size(), '\x01');
  std::size_t from = 0;
  for (int p = PosFrom(pattern, text, from); p > 0; p = PosFrom(pattern, text, from)) {
    const std::size_t at = static_cast<std::size_t>(p - 1);
    // The mark is as long as the pattern, so this pass does not shift the rest of the text.
    text.replace(at, pattern.size(), mark);
    from = at + mark.size();
    ++count;
  }
  // Worked out once, because IsTrailAt walks the text from its start and is worth its cost just
  // when the replacement could pair up with the byte behind it.
  const bool endsInLead =
      !replacement.empty() && IsLeadByte(static_cast<unsigned char>(replacement.back()));
  from = 0;
  for (int p = PosFrom(mark, text, from); p > 0; p = PosFrom(mark, text, from)) {
    const std::size_t at = static_cast<std::size_t>(p - 1);
    text.replace(at, mark.size(), replacement);
    from = at + replacement.size();
    // Stay on a character boundary: the replacement may end in a lead byte.
    if (endsInLead) {
      while (from < text.size() && cp932::IsTrailAt(text, from)) ++from;
    }
  }
  return count;
}

int SplitByChar(const std::string& text, std::vector<std::string>& parts, char delimiter) {
  // Leaves parts as they were, unlike the other case of a 0 result, which empties them.
  if (delimiter == '\0') return 0;
  parts.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Compares bytes, not characters: a delimiter below 0x40, such as a comma or tab, cannot be a
    // trail byte, while one from 0x40 up can be.
    if (text[i] == delimiter) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The piece behind the last delimiter is kept even when empty, so "a,b," gives three parts.
  parts.push_back(text.substr(start));
  // A blank text without a delimiter counts as no parts, but "," alone gives two empty ones.
  if (parts.size() == 1 && cp932::Trim(parts[0]).empty()) {
    parts.clear();
    return 0;
  }
  return static_cast<int>(parts.size());
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      // Takes CR LF as one line end; a lone CR or LF ends a line too.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A final line end adds no empty line: "a\n" gives one line, while "a\n\nb" gives three with an
  // empty one in the middle.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void TableToLines(const std::vector<std::vector<std::string>>& table,
                  std::vector<std::string>& lines, char delimiter, const std::string& prefix) {
  // Lines are appended to what the caller's vector already holds, and a row without cells gives
  // the prefix alone.
  for (const auto& row : table) {
    std::string line = prefix;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string& cell = row[c];
      if (delimiter == ',' && cell.find(',') != std::string::npos) {
        line += '"';
        line += cell;
        line += '"';
      } else {
        line += cell;
      }
      if (c + 1 < row.size()) line += delimiter;
    }
    lines.push_back(std::move(line));
  }
}

namespace {

// ASCII byte of a full-width CP932 character, 0 when it has none.
char FullWidthAscii(unsigned char lead, unsigned char trail) {
  if (lead == 0x82) {
    // Digits and letters lie in unbroken runs, so the distance from the run's start is enough:
    // trail 0x52 is 3 past 0x4F and gives '3'.
    if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + (trail - 0x4F));
    if (trail >= 0x60 && trail <= 0x79) return static_cast<char>('A' + (trail - 0x60));
    if (trail >= 0x81 && trail <= 0x9A) return static_cast<char>('a' + (trail - 0x81));
    return 0;
  }
  if (lead != 0x81) return 0;
  switch (trail) {
    case 0x40: return ' ';
    case 0x49: return '!';
    case 0x68: return '"';
    case 0x94: return '#';
    case 0x90: return '$';
    case 0x93: return '%';
    case 0x95: return '&';
    case 0x66: return '\'';
    case 0x69: return '(';
    case 0x6A: return ')';
    case 0x96: return '*';
    case 0x7B: return '+';
    case 0x43: return ',';
    case 0x7C: return '-';
    case 0x44: return '.';
    case 0x5E: return '/';
    case 0x46: return ':';
    case 0x47: return ';';
    case 0x83: return '<';
    case 0x81: return '=';
    case 0x84: return '>';
    case 0x48: return '?';
    case 0x97: return '@';
    case 0x6D: return '[';
    case 0x8F: return '\\';
    case 0x6E: return ']';
    case 0x4F: return '^';
    case 0x51: return '_';
    case 0x65: return '`';
    case 0x6F: return '{';
    case 0x62: return '|';
    case 0x70: return '}';
    default: return 0;
  }
}

}  // namespace

std::string FullWidthToAscii(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // A pair is consumed whole, converted or not, so the loop does not land on a trail byte. A
    // lead byte at the end of the text has no partner and is copied as it is.
    if (IsLeadByte(b) && i + 1 < text.size()) {
      const char a = FullWidthAscii(b, static_cast<unsigned char>(text[i + 1]));
      if (a != 0) {
        out += a;
      } else {
        out.append(text, i, 2);
      }
      i += 2;
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

int MoneyTextToInt(const std::string& text) {
  // The conversion comes first because the steps after it look for ASCII blanks, commas and
  // digits.
  std::string t = cp932::Trim(FullWidthToAscii(text));
  t = DeleteAll(t, ",");
  t = DeleteAll(t, "\\");
  return cp932::IntOf(t, 0);
}

void BytesToEscapedLines(const unsigned char* bytes, int count, std::vector<std::string>& lines,
                         int perLine) {
  // Lines are appended, so a refused call leaves the vector unchanged.
  if (perLine < 4 || bytes == nullptr || count <= 0) return;
  static const char kHex[] = "0123456789abcdef";
  std::string line;
  for (int i = 0; i < count; ++i) {
    line += "\\x";
    line += kHex[bytes[i] >> 4];
    line += kHex[bytes[i] & 0x0F];
    if ((i + 1) % perLine == 0) {
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is cleared before reuse.
      line.clear();
    }
  }
  // The short last line: 23 bytes at ten per line give 10, 10 and 3.
  if (!line.empty()) lines.push_back(std::move(line));
}

// ---- Number routines -------------------------------------------------------

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

namespace {
// The absolute value without overflow, also for the most negative value.
std::uint64_t Magnitude(std::int64_t n) {
  // Negated as unsigned, since -n would overflow for the lowest value, whose magnitude 2^63 fits
  // 64 unsigned bits.
  return n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}
}  // namespace

int DigitCount64(std::int64_t n) {
  std::uint64_t m = Magnitude(n);
  // Starting at 1 gives 0 its one digit; the sign is not counted, so -305 gives 3.
  int count = 1;
  while (m >= 10) {
    m /= 10;
    ++count;
  }
  return count;
}

int DigitCount(std::int32_t n) { return DigitCount64(n); }

void SplitDigits(std::int64_t n, std::vector<int>& digits) {
  digits.clear();
  std::uint64_t m = Magnitude(n);
  // Lowest digit first: 305 gives 5, 0, 3. Testing at the end lets 0 yield one digit.
  do {
    digits.push_back(static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
}

void SortIntVector(std::vector<int>& values, bool ascending) {
  if (ascending) {
    std::sort(values.begin(), values.end());
  } else {
    std::sort(values.begin(), values.end(), [](int a, int b) { return a > b; });
  }
}

bool SelectTopScored(const std::vector<double>& values, const std::vector<double>& scores,
                     std::vector<int>& out, int n) {
  // Surplus scores are ignored, but each value needs one.
  if (scores.size() < values.size()) return false;
  if (n < 0 || static_cast<std::size_t>(n) > values.size()) return false;
  std::vector<numdval> ranked;
  ranked.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    // NaN becomes 0 and values beyond the int range are clamped, because converting them directly
    // would be undefined.
    int key = 0;
    if (!std::isnan(v)) {
      const double t = std::trunc(v);
      key = t >= static_cast<double>(INT_MAX)   ? INT_MAX
            : t <= static_cast<double>(INT_MIN) ? INT_MIN
                                                : static_cast<int>(t);
    }
    ranked.push_back({key, scores[i]});
  }
  // Highest score first; a score that is no number ranks last.
  std::stable_sort(ranked.begin(), ranked.end(), [](const numdval& a, const numdval& b) {
    // A plain > would treat NaN as equal to every number, which is no valid sort order. Equal
    // scores keep their input order through the stable sort: values 5, 8, 9 with scores 1, 3, 3
    // and n = 2 give 8, 9.
    if (std::isnan(a.value)) return false;
    if (std::isnan(b.value)) return true;
    return a.value > b.value;
  });
  out.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = ranked[static_cast<std::size_t>(i)].key;
  return true;
}

int CycleIndex(const std::vector<int>& radices, const std::vector<int>& digits) {
  if (radices.empty() || radices.size() != digits.size()) return -1;
  for (std::size_t i = 0; i < radices.size(); ++i) {
    // Also refuses radices of 0 or less, since no digit passes both tests; the wrap test below
    // relies on radices of at least 1.
    if (digits[i] < 0 || digits[i] >= radices[i]) return -1;
  }
  std::vector<int> counters(radices.size(), 0);
  // Finds the smallest step count by trying them in turn, so the time grows with the answer. The
  // wide counter lets the comparison with INT_MAX end the loop without overflow.
  for (long long n = 0; n <= INT_MAX; ++n) {
    if (counters == digits) return static_cast<int>(n);
    bool allZero = true;
    for (std::size_t i = 0; i < counters.size(); ++i) {
      // The counters advance together, each wrapping at its own radix, with no carry between them.
      // Radices 2, 3 run 00, 11, 02, 10, so digits 1, 0 give 3.
      counters[i] = counters[i] + 1 == radices[i] ? 0 : counters[i] + 1;
      if (counters[i] != 0) allZero = false;
    }
    // Back at the start, the cycle would just repeat: radices 2, 4 never reach digits 1, 0.
    if (allZero) return -1;
  }
  return -1;
}

// ---- Date routines ---------------------------------------------------------

bool DateToYmdInt(int year, int month, int day, int pivot, int& ymd, int& weekday) {
  if (year < 100) {
    // With a clock year from 2000 to 2099 and pivot 50, year 24 becomes 2024 and 85 becomes 1985.
    const int century = CurrentClock().Now().year / 100 * 100;
    year = year < pivot ? century + year : century - 100 + year;
  }
  if (!IsValidDate(year, month, day)) return false;
  weekday = WeekdayOf(year, month, day);
  ymd = cp932::IntOf(cp932::Format("%04d%02d%02d", year, month, day));
  return true;
}

bool AddDays(int& year, int& month, int& day, int n) {
  if (!IsValidDate(year, month, day)) return false;
  // Results go to locals first, so that a refused date leaves the caller's values alone.
  int y = 0, m = 0, d = 0;
  CivilFromDays(DaysFromCivil(year, month, day) + n, y, m, d);
  if (!IsValidDate(y, m, d)) return false;
  year = y;
  month = m;
  day = d;
  return true;
}

std::string WeekdayNameJp(int weekday) {
  static const std::string* const kNames[8] = {
      nullptr,         &CP932("日"), &CP932("月"), &CP932("火"),
      &CP932("水"), &CP932("木"), &CP932("金"), &CP932("土"),
  };
  // Keeps the null entry at index 0 from being dereferenced.
  if (weekday < 1 || weekday > 7) return "";
  return *kNames[weekday];
}

// ---- System routine --------------------------------------------------------

bool GetWindowsVersionText(int& platformCode, int& major, int& minor, int& build,
                           std::string& servicePack, std::string& versionText) {
  struct utsname u {};
  if (::uname(&u) != 0) return false;
  const std::string release = u.release;
  // "6.1.0-13-amd64": up to three dotted numbers, then the rest.
  int numbers[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      // Without a further dot the remaining numbers stay 0.
      if (i < release.size() && release[i] == '.') {
        ++i;
      } else {
        break;
      }
    }
    long long v = 0;
    std::size_t start = i;
    // Nine digits at most, so the value fits an int; further digits fall into the rest.
    while (i < release.size() && IsDigitChar(release[i]) && i - start < 9) {
      v = v * 10 + (release[i] - '0');
      ++i;
    }
    numbers[k] = static_cast<int>(v);
  }
  platformCode = 4;
  major = numbers[0];
  minor = numbers[1];
  // Keeps the low 16 bits: 70000 would become 4464.
  build = numbers[2] & 0xFFFF;
  // For the example above this is "-13-amd64".
  servicePack = release.substr(i);
  versionText = cp932::Format("%s %d.%d.%d", u.sysname, major, minor, build) + servicePack;
  return true;
}

}  // namespace orvex
