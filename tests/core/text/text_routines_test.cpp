/*
 * Pins the results of the text, digit, selection and date helpers, mostly with tables of inputs
 * and expected values. Texts are CP932 bytes, so several cases make sure that a trail byte is not
 * taken for an ASCII character. Output vectors follow two rules: the line writers append to what
 * is there, while the split and select helpers replace it. The refused calls checked here leave
 * their outputs as they were. The century cases run under a fixed clock, and the version case
 * reads the running system.
 */
#include "core/text/text_routines.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/text/cp932.h"
#include "core/time/clock.h"

namespace orvex {
namespace {

using Lines = std::vector<std::string>;

// Each occurrence is deleted before the search goes on, so "aabb" counts 2: removing the inner
// "ab" joins the outer letters into another one. An empty pattern counts 0.
TEST(KvString, CountSubStringCountsOccurrencesFormedByDeletion) {
  EXPECT_EQ(CountSubString("aabb", "ab"), 2);
  EXPECT_EQ(CountSubString("abab", "ab"), 2);
  EXPECT_EQ(CountSubString("abc", ""), 0);
  EXPECT_EQ(CountSubString("", "a"), 0);
  // 表 (0x95 0x5C) holds no backslash.
  EXPECT_EQ(CountSubString(CP932("表\\"), "\\"), 1);
}

// The end marker is searched for only behind the start marker, and a missing marker gives an empty
// text. In the charset case the first quote after "charset" ends the result, which keeps the
// equals sign.
TEST(KvString, TextBetween) {
  struct Case {
    std::string text, start, end, expected;
  } cases[] = {
      {CP932("第123回"), CP932("第"), CP932("回"), "123"},
      // The end marker also before the start marker: the first one after it counts.
      {"x]a[b]c]", "[", "]", "b"},
      {"[abc", "[", "]", ""},          // end marker missing
      {"abc]", "[", "]", ""},          // start marker missing
      {"", "[", "]", ""},
      {"[]", "[", "]", ""},
      {"'x'", "'", "'", ""},           // same marker: it finds itself first
      {"content=\"text/html; charset=Shift_JIS\">", "charset", "\"", "=Shift_JIS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.expected) << c.text;
  }
}

// DeleteAll repeats until no occurrence is left, whereas ReplaceAll does not look again at what it
// has put in. Otherwise "." replaced by ".." would never end. An empty pattern changes nothing in
// either.
TEST(KvString, DeleteAllAndReplaceAll) {
  EXPECT_EQ(DeleteAll("1,234,567", ","), "1234567");
  EXPECT_EQ(DeleteAll("aabb", "ab"), "");  // the deletion forms a new one
  EXPECT_EQ(DeleteAll("abc", ""), "abc");

  struct Case {
    std::string text, pattern, replacement, expected;
    int count;
  } cases[] = {
      {"a.b", ".", "..", "a..b", 1},  // replacement holds the pattern: stops
      {"aXbXc", "X", "", "abc", 2},
      {"abc", "", "z", "abc", 0},
      {"aaaa", "aa", "b", "bb", 2},
      // A run of 0x01 bytes already in the text counts as the mark.
      {std::string("a\x01") + "b", "z", "Q", "aQb", 0},
      // A pattern of 0x01 bytes or a replacement holding the mark must not hang.
      {std::string("a\x01" "b"), "\x01", "\x01\x01", std::string("a\x01\x01" "b"), 1},
      {"a-b", "-", "\x01", "a\x01" "b", 1},
      {CP932("表\\"), "\\", "/", CP932("表/"), 1},
      // Two blanks behind a lead byte: the first blank is its trail byte, so
      // the pair is no occurrence, although a byte search finds it.
      {"\x81  x", "  ", " ", "\x81  x", 0},
      {"a\x81   x", "  ", " ", "a\x81  x", 1},
  };
  // ReplaceAll edits its argument in place and returns the number of replacements, so each case
  // works on a copy and checks both. "aaaa" with "aa" gives 2, since occurrences do not overlap.
  for (const auto& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(ReplaceAll(t, c.pattern, c.replacement), c.count) << c.text;
    EXPECT_EQ(t, c.expected) << c.text;
  }
}

// Delimiters side by side give empty parts, and one at the end gives an empty last part: three
// blanks split at a blank make four parts. The same blanks split at a line feed make none,
// although "x" makes one.
TEST(KvString, SplitByChar) {
  struct Case {
    std::string text;
    char delimiter;
    Lines expected;
  } cases[] = {
      {"a b", ' ', {"a", "b"}},
      {"a  b", ' ', {"a", "", "b"}},
      {"   ", ' ', {"", "", "", ""}},
      {"", ' ', {}},
      {"   ", '\n', {}},
      {"x", '\n', {"x"}},
      {"a\n", '\n', {"a", ""}},
  };
  for (const auto& c : cases) {
    // The old entry shows that the parts replace the vector's content, even when the result is
    // empty.
    Lines parts{"old"};
    EXPECT_EQ(SplitByChar(c.text, parts, c.delimiter), static_cast<int>(c.expected.size()))
        << '"' << c.text << '"';
    EXPECT_EQ(parts, c.expected) << '"' << c.text << '"';
  }
  // A zero delimiter is refused: the count is 0 and the vector keeps its old content.
  Lines kept{"old"};
  EXPECT_EQ(SplitByChar("a b", kept, '\0'), 0);
  EXPECT_EQ(kept, Lines{"old"});
}

// CR LF counts as one line end, so "\n\r\n\r" holds three ends and gives three empty lines. Unlike
// SplitByChar, a line end at the end of the text adds no empty line.
TEST(KvString, SplitLinesAtEveryKindOfLineEnd) {
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"\n\r\n\r", {"", "", ""}},
      {"a\n\nb", {"a", "", "b"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(SplitLines(text), lines) << '"' << text << '"';
}

// Only the comma form puts quotes around a field, and only if the field holds a comma; a quote
// inside the field is not doubled. An empty row still gives a line, made of the prefix alone.
TEST(KvString, TableToLinesQuotesOnlyForComma) {
  const std::vector<Lines> table{{"1", "a,b"}, {}, {"x\"y,", "z"}};
  Lines lines{"first"};
  TableToLines(table, lines, ',', "");
  EXPECT_EQ(lines, (Lines{"first", "1,\"a,b\"", "", "\"x\"y,\",z"}));
  lines.clear();
  TableToLines(table, lines, '\t', ">");
  EXPECT_EQ(lines, (Lines{">1\ta,b", ">", ">x\"y,\tz"}));
  // A table without rows adds no line, not even one with the prefix.
  TableToLines({}, lines, ',', "p");
  EXPECT_EQ(lines.size(), 3u);
}

// Full-width digits, commas and blanks are accepted, as is a leading yen sign in either form; the
// single-byte one is 0x5C, the backslash. Text left over, such as the unit behind 123, makes the
// whole result 0, and so does a value one above the int maximum.
TEST(KvString, MoneyTexts) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"1,234", 1234},
      {CP932("１，２３４"), 1234},
      {CP932("￥1,234"), 1234},
      {"\\1,234", 1234},
      {CP932("123円"), 0},
      {"", 0},
      {CP932("　２００，０００　"), 200000},
      {CP932("該当なし"), 0},
      {"2,147,483,648", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoneyTextToInt(c.text), c.expected) << cp932::ToUtf8(c.text);
  }
}

// The full-width yen sign becomes a backslash, while the full-width tilde has no counterpart here
// and passes unchanged. The scan must go by characters, not by bytes, or it would match pairs that
// straddle two characters.
TEST(KvString, FullWidthToAscii) {
  EXPECT_EQ(FullWidthToAscii(CP932("ＡＺａｚ０９！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［￥］＾＿｛｜｝")),
            "AZaz09!#$%&()*+,-./:;<=>?@[\\]^_{|}");
  EXPECT_EQ(FullWidthToAscii(CP932("　”’‘")), " \"'`");
  // A kanji whose second byte is 0x81 (0x8A 0x81) followed by the full-width
  // equals sign (0x81 0x81): the kanji stays whole.
  const std::string kanji = "\x8A\x81";
  EXPECT_EQ(FullWidthToAscii(kanji + "\x81\x81"), kanji + "=");
  // Half-width katakana, kanji and ASCII pass; a lone lead byte at the end too.
  EXPECT_EQ(FullWidthToAscii(CP932("ｶﾅ漢a～") + "\x81"), CP932("ｶﾅ漢a～") + "\x81");
}

// Printable bytes are escaped too: 0x41 becomes \x41. The last argument is the number of bytes in
// a line, so five bytes at 4 make lines of four and one, appended behind the entry already there.
TEST(KvString, BytesToEscapedLines) {
  const unsigned char bytes[] = {0x00, 0x0A, 0xFF, 0x5C, 0x41};
  Lines lines{"keep"};
  BytesToEscapedLines(bytes, 5, lines, 4);
  EXPECT_EQ(lines, (Lines{"keep", "\\x00\\x0a\\xff\\x5c", "\\x41"}));
  // A width of 3 adds nothing; the three lines are those of the call before.
  BytesToEscapedLines(bytes, 5, lines, 3);
  EXPECT_EQ(lines.size(), 3u);
}

// The sign is not counted as a digit, and zero has one digit. SplitDigits replaces the vector and
// puts the lowest digit first, so 907 gives 7, 0, 9.
TEST(KvString, Digits) {
  EXPECT_EQ(DigitCount(0), 1);
  EXPECT_EQ(DigitCount(-45), 2);
  EXPECT_EQ(DigitCount(INT32_MIN), 10);
  EXPECT_EQ(DigitCount(INT32_MAX), 10);
  EXPECT_EQ(DigitCount64(INT64_MIN), 19);
  EXPECT_EQ(DigitCount64(1000000000000LL), 13);
  std::vector<int> d{5};
  SplitDigits(907, d);
  EXPECT_EQ(d, (std::vector<int>{7, 0, 9}));
  SplitDigits(0, d);
  EXPECT_EQ(d, (std::vector<int>{0}));
  // The magnitude of the smallest value does not fit the signed type, so simply negating it would
  // overflow.
  SplitDigits(INT64_MIN, d);  // 9223372036854775808
  EXPECT_EQ(d.size(), 19u);
  EXPECT_EQ(d.front(), 8);
  EXPECT_EQ(d.back(), 9);
  EXPECT_TRUE(IsDigitChar('0') && IsDigitChar('9'));
  // In ASCII the slash and the colon are the direct neighbours of 0 and 9, so they catch a range
  // that is off by one.
  EXPECT_FALSE(IsDigitChar('a') || IsDigitChar('/') || IsDigitChar(':'));
}

TEST(KvString, SortAndSelectTopScored) {
  std::vector<int> v{3, 1, 3, 2};
  SortIntVector(v, true);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 3}));
  SortIntVector(v, false);
  EXPECT_EQ(v, (std::vector<int>{3, 3, 2, 1}));

  std::vector<int> out{99};
  EXPECT_TRUE(SelectTopScored({1, 2, 3}, {0.5, 0.9, 0.1}, out, 2));
  EXPECT_EQ(out, (std::vector<int>{2, 1}));
  // Keys are truncated toward zero; equal scores keep their order.
  EXPECT_TRUE(SelectTopScored({-1.7, 4.9, 7}, {1, 1, 2}, out, 3));
  EXPECT_EQ(out, (std::vector<int>{7, -1, 4}));
  // Too few scores, or n above the count (would read past the end): refused.
  out = {99};
  EXPECT_FALSE(SelectTopScored({1, 2, 3}, {0.5, 0.9}, out, 1));
  EXPECT_FALSE(SelectTopScored({1, 2}, {0.5, 0.9}, out, 3));
  EXPECT_FALSE(SelectTopScored({1, 2}, {0.5, 0.9}, out, -1));
  EXPECT_EQ(out, std::vector<int>{99});
}

// The result is the smallest index whose remainder by each radix is the matching digit: for
// radices 10 and 12, 59 leaves 9 and 11. Digits 1 and 0 have no index, because the first needs an
// odd number and the second an even one. Digits out of range, unequal lengths, no radices and a
// zero radix give -1 as well.
TEST(KvString, CycleIndex) {
  struct Case {
    std::vector<int> radices, digits;
    int expected;
  } cases[] = {
      {{10, 12}, {0, 0}, 0},   {{10, 12}, {1, 1}, 1},   {{10, 12}, {0, 10}, 10},
      {{10, 12}, {9, 11}, 59}, {{10, 12}, {1, 0}, -1},  {{10, 12}, {10, 0}, -1},
      {{10, 12}, {-1, 0}, -1}, {{}, {}, -1},            {{10, 12}, {1}, -1},
      {{3, 4, 5}, {2, 3, 4}, 59},                       {{0}, {0}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CycleIndex(c.radices, c.digits), c.expected);
  }
}

// With the pivot 80, a two-digit year below it falls in the clock's century and 95 in the one
// before: in 2026, 13 means 2013 and 95 means 1995. Four-digit years are taken as they are.
// Weekdays count from Sunday = 1, and an invalid date leaves both outputs alone.
TEST(KvString, DateToYmdInt) {
  FixedClock clock({2026, 12, 17, 12, 0, 0, 0});
  ScopedClock scope(clock);
  int ymd = -1, wd = -1;
  EXPECT_FALSE(DateToYmdInt(2013, 2, 29, 80, ymd, wd));
  EXPECT_EQ(ymd, -1);
  EXPECT_EQ(wd, -1);
  EXPECT_TRUE(DateToYmdInt(2012, 2, 29, 80, ymd, wd));
  EXPECT_EQ(ymd, 20120229);
  EXPECT_EQ(wd, 4);
  EXPECT_TRUE(DateToYmdInt(13, 3, 5, 80, ymd, wd));
  EXPECT_EQ(ymd, 20130305);
  EXPECT_EQ(wd, 3);
  EXPECT_TRUE(DateToYmdInt(95, 1, 1, 80, ymd, wd));
  EXPECT_EQ(ymd, 19950101);
  // The century comes from the clock.
  clock.Set({2105, 1, 1, 0, 0, 0, 0});
  EXPECT_TRUE(DateToYmdInt(13, 3, 5, 80, ymd, wd));
  EXPECT_EQ(ymd, 21130305);
}

// The date is changed in place, across month, year and leap day. An invalid start or a result
// beyond 9999-12-31 returns false and leaves the date as it was.
TEST(KvString, AddDays) {
  struct AddCase {
    int y, m, d, n, ey, em, ed;
    bool ok;
  } adds[] = {
      {2012, 12, 25, 7, 2013, 1, 1, true},   {2013, 3, 1, -1, 2013, 2, 28, true},
      {2012, 3, 1, -1, 2012, 2, 29, true},   {2013, 1, 1, 365, 2014, 1, 1, true},
      {2013, 2, 29, 1, 2013, 2, 29, false},  {9999, 12, 31, 1, 9999, 12, 31, false},
  };
  for (const auto& c : adds) {
    int y = c.y, m = c.m, d = c.d;
    EXPECT_EQ(AddDays(y, m, d, c.n), c.ok);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.ey * 10000 + c.em * 100 + c.ed);
  }
}

// The numbers run from 1 for Sunday to 7 for Saturday, and those outside give an empty text
// instead of reading past the names.
TEST(KvString, WeekdayNames) {
  EXPECT_EQ(WeekdayNameJp(1), CP932("日"));
  EXPECT_EQ(WeekdayNameJp(3), CP932("火"));
  EXPECT_EQ(WeekdayNameJp(7), CP932("土"));
  EXPECT_EQ(WeekdayNameJp(0), "");
  EXPECT_EQ(WeekdayNameJp(8), "");
  EXPECT_EQ(WeekdayNameJp(-1), "");
}

TEST(KvString, VersionTextDescribesRunningSystem) {
  int code = -1, major = -1, minor = -1, build = -1;
  std::string sp, text;
  ASSERT_TRUE(GetWindowsVersionText(code, major, minor, build, sp, text));
  EXPECT_EQ(code, 4);
  EXPECT_GT(major, 0);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("Linux " + std::to_string(major) + "." + std::to_string(minor) + "." +
                           std::to_string(build),
                       0),
            0u);
  // The service text must close the full text; an empty one passes too.
  EXPECT_EQ(text.substr(text.size() - sp.size()), sp);
}

}  // namespace
}  // namespace orvex
