// One run of the text routines that search and loop over untrusted bytes: the
// reading of an HTTP date (from a server's Last-Modified header) and the
// search-and-delete or search-and-replace routines beneath it. The libFuzzer
// target (text_fuzz.cpp) and the corpus replay of the unit tests both call
// TextOne, so every committed input keeps being checked in CI.
//
// The first byte chooses the routine; the rest is its input, split at the
// first 0x00 byte into text and pattern (and at a second into the
// replacement) where the routine takes more than one text. Besides memory
// errors and hangs, a broken invariant aborts.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "collect/internet.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex::fuzz {

inline void TextOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t s = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = rest.find('\0');
  const std::string text = rest.substr(0, cut);
  const std::string tail = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  const std::size_t cut2 = tail.find('\0');
  const std::string pattern = tail.substr(0, cut2);
  const std::string replacement = cut2 == std::string::npos ? std::string() : tail.substr(cut2 + 1);
  switch (s % 5) {
    case 0: {
      const double v = ParseHttpDate(rest);
      if (!std::isfinite(v)) std::abort();  // dates before 1899-12-30 are negative
      break;
    }
    case 1: {
      std::string t = text;
      const int n = ReplaceAll(t, pattern, replacement);
      if (n < 0 || (n == 0 && pattern.find('\x01') == std::string::npos &&
                    text.find('\x01') == std::string::npos && t != text)) {
        std::abort();
      }
      break;
    }
    case 2: {
      const std::string t = DeleteAll(text, pattern);
      if (!pattern.empty() && cp932::Pos(pattern, t) != 0) std::abort();
      if (t.size() > text.size()) std::abort();
      break;
    }
    case 3: {
      if (CountSubString(text, pattern) < 0) std::abort();
      if (TextBetween(text, pattern, replacement).size() > text.size()) std::abort();
      break;
    }
    default:
      MoneyTextToInt(rest);
      break;
  }
}

}  // namespace orvex::fuzz
