/*
 * Checks the text form of doubles: at most 15 significant digits, no trailing zeros, and an
 * exponent written without plus sign or padding.
 */
#include "core/text/float_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvex {
namespace {

TEST(FloatToStr, GeneralFormat) {
  // The switch to the exponent form is pinned from both sides: 0.0001 and fifteen whole digits
  // stay plain, 0.00001 and sixteen digits do not.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1e306, "1E306"},  // the missing factor value
      {0.0, "0"},
      {2013.0, "2013"},
      {87.5, "87.5"},
      {-1234.5, "-1234.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {358.123456789012345, "358.123456789012"},
      {-24851.0, "-24851"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1.5E-7"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e20, "1E20"},
      {0.999999999999999999, "1"},
      {HUGE_VAL, "INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStr(c.value), c.text);
  }
}

}  // namespace
}  // namespace orvex
