#include "core/text/cp932.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace orvex::cp932 {
namespace {

TEST(Cp932, IntOfEdges) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"0", 0},           {"12", 12},          {"  12", 12},        {"-7", -7},
      {"+7", 7},          {"12 ", 0},          {"12x", 0},          {"", 0},
      {" ", 0},           {"-", 0},            {"+", 0},            {"1.5", 0},
      {"2147483647", 2147483647},              {"-2147483648", INT32_MIN},
      {"2147483648", 0},  {"-2147483649", 0},  {"99999999999999999999", 0},
      {"\t5", 0},         {"0x10", 0},         {"007", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntOf(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(IntOf("abc", -1), -1);
}

TEST(Cp932, ConvertsBothWays) {
  const std::string sj = FromUtf8("日本語ｶﾅ");
  // 日本語 is three double-byte characters, ｶﾅ two single bytes.
  EXPECT_EQ(sj.size(), 8u);
  EXPECT_EQ(ToUtf8(sj), "日本語ｶﾅ");
  // The NEC row-13 numerals that SHIFT_JIS lacks.
  EXPECT_EQ(FromUtf8("Ⅰ"), "\x87\x54");
  EXPECT_EQ(ToUtf8("\x87\x54\x87\x59"), "ⅠⅥ");
  // The literal macro converts once and hands back the same object.
  const std::string* a = &CP932("回号");
  EXPECT_EQ(*a, FromUtf8("回号"));
}

TEST(Cp932, ConversionNeverStops) {
  // A character CP932 lacks becomes "?".
  EXPECT_EQ(FromUtf8("a😀b"), "a?b");
  // Broken UTF-8 also becomes a substitute.
  EXPECT_EQ(FromUtf8(std::string("a\xff" "b")), "a?b");
  // A lone lead byte at the end, and a pair CP932 does not define.
  EXPECT_EQ(ToUtf8(std::string("a\x93")), "a\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::string("\x85\x40x")), "\xEF\xBF\xBDx");
}

TEST(Cp932, SearchRespectsDoubleByteCharacters) {
  // 表 is 0x95 0x5C: its second byte looks like a backslash.
  const std::string hyo = FromUtf8("表");
  ASSERT_EQ(hyo, "\x95\x5C");
  EXPECT_EQ(Pos("\\", hyo), 0);
  EXPECT_EQ(Pos("\\", hyo + "\\"), 3);
  // ア is 0x83 0x41; "A" must not be found inside it.
  EXPECT_EQ(Pos("A", FromUtf8("アA")), 3);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("abc", ""), 0);
  EXPECT_EQ(Pos("bc", "abc"), 2);
  EXPECT_TRUE(IsTrailAt(hyo, 1));
  EXPECT_FALSE(IsTrailAt(hyo, 0));
}

TEST(Cp932, TrimAndCase) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  // ア (0x83 0x41) keeps its trail byte; only the ASCII letters change.
  EXPECT_EQ(LowerAscii(FromUtf8("UTF-8ア")), FromUtf8("utf-8ア"));
  EXPECT_EQ(Format("%05d|%2d", 7, 5), "00007| 5");
}

}  // namespace
}  // namespace orvex::cp932

// The fixed-point text is printf's, whole numbers (taken without printf) and
// others alike: signs, -0, widths narrower than the number, decimals, values
// beyond the whole-number path and the missing-value marker.
TEST(Cp932, FormatFixedIsPrintfsText) {
  const double values[] = {0.0, -0.0, 7.0, -7.0, 2037.0, 123456789.0, -99999.0, 0.5, 1.5, 2.5,
                           -2.5, 12.25, 3.14159, 999.96, 1e15, -1e15, 123456789012345.0, 1e306};
  const int formats[][2] = {{4, 0}, {2, 0}, {3, 0}, {8, 0}, {4, 1}, {6, 1}, {7, 1}, {0, 0}, {1, 2}};
  for (double v : values) {
    for (const auto& f : formats) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%*.*f", f[0], f[1], v);
      EXPECT_EQ(orvex::cp932::FormatFixed(v, f[0], f[1]), expected) << v << " %" << f[0] << "." << f[1] << "f";
    }
  }
  // Longer than any number: still whole.
  EXPECT_EQ(orvex::cp932::Format("%s", std::string(300, 'x').c_str()), std::string(300, 'x'));
}
