/*
 * Turns a double into decimal text by letting printf round it to 15 significant digits, then
 * splitting off sign and exponent and laying the digits out again.
 */
#include "core/text/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvex {

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Catches -0 as well, which would otherwise keep its sign.
  if (value == 0.0) return "0";

  // 15 significant digits: d.dddddddddddddde[+-]x
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  std::string text(buf);
  std::string sign;
  if (text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const std::size_t ePos = text.find('e');
  const int exponent = std::atoi(text.c_str() + ePos + 1);
  // Leaves out the decimal point: 1.50000000000000e+00 becomes 150000000000000, then 15.
  std::string digits = text.substr(0, 1) + text.substr(2, ePos - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // Fixed notation while the decimal point lies from 3 places left of the
  // first digit to 15 places right of it (0.0001 .. 15 integer digits).
  const bool fixed = exponent >= -4 && exponent <= 14;
  std::string out = sign;
  if (!fixed) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    // 0.00015 has exponent -4 and digits 15, so three zeros go between.
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    return out;
  }
  const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= intDigits) {
    // 1200 has digits 12 and exponent 3: two zeros fill four places.
    out += digits + std::string(intDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
  }
  return out;
}

}  // namespace orvex
