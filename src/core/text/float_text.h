// A double as the platform's general float format writes it (FloatToStr):
// at most 15 significant digits, no trailing zeros, fixed notation while the
// integer part has at most 15 digits and the magnitude is at least 0.0001
// (0.00001 already gives "1E-5"), otherwise scientific notation with a bare
// exponent ("1E306", "1.5E-7").
// Infinities and NaN give "INF", "-INF" and "NAN".
#pragma once

#include <string>

namespace orvex {

std::string FloatToStr(double value);

}  // namespace orvex
