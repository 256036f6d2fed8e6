#include "core/text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace orvex::cp932 {

std::size_t CharLength(std::string_view text, std::size_t i) {
  if (i + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[i]))) return 2;
  return 1;
}

bool IsTrailAt(std::string_view text, std::size_t i) {
  std::size_t p = 0;
  while (p < i) p += CharLength(text, p);
  return p != i;
}

int PosFrom(std::string_view pattern, std::string_view text, std::size_t from) {
  if (pattern.empty() || text.empty() || pattern.size() > text.size()) return 0;
  const std::size_t last = text.size() - pattern.size();
  for (std::size_t p = from; p <= last; p += CharLength(text, p)) {
    if (text.compare(p, pattern.size(), pattern) == 0) return static_cast<int>(p) + 1;
  }
  return 0;
}

int Pos(std::string_view pattern, std::string_view text) { return PosFrom(pattern, text, 0); }

bool TryIntOf(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

int IntOf(std::string_view text, int defaultValue) {
  int v = defaultValue;
  return TryIntOf(text, v) ? v : defaultValue;
}

static bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string TrimLeft(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && IsBlankOrControl(text[b])) ++b;
  return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && IsBlankOrControl(text[e - 1])) --e;
  return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

static std::string ChangeCase(std::string_view text, bool lower) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = CharLength(out, i);
    if (n == 1) {
      char& c = out[i];
      if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (!lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    i += n;
  }
  return out;
}

std::string LowerAscii(std::string_view text) { return ChangeCase(text, true); }
std::string UpperAscii(std::string_view text) { return ChangeCase(text, false); }

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  // Numbers fit the buffer: one pass; a longer text takes a second one.
  char buffer[128];
  const int n = std::vsnprintf(buffer, sizeof buffer, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
    out.assign(buffer, static_cast<std::size_t>(n));
  } else if (n > 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(ap2);
  return out;
}

std::string FormatFixed(double value, int width, int precision) {
  // A whole number (not -0) is written without the general conversion: its
  // digits, the zero decimals, blanks in front up to the width.
  if (precision >= 0 && precision <= 20 && std::isfinite(value) && std::fabs(value) < 1e15 &&
      value == std::trunc(value) && !(value == 0.0 && std::signbit(value))) {
    std::string out = std::to_string(static_cast<long long>(value));
    if (precision > 0) {
      out.push_back('.');
      out.append(static_cast<std::size_t>(precision), '0');
    }
    if (static_cast<int>(out.size()) < width)
      out.insert(0, static_cast<std::size_t>(width - static_cast<int>(out.size())), ' ');
    return out;
  }
  return Format("%*.*f", width, precision, value);
}

namespace {

// One iconv conversion of a whole text. Where the input holds a sequence that
// is no character of the source set, or a character the target set lacks,
// `replacement` is written and the input goes on after that sequence (see the
// skip rules below).
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, bool fromUtf8) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv_open failed: ") + from + " -> " + to);
  }
  std::string out;
  out.reserve(in.size() * 2 + 8);
  std::vector<char> buf(4096);
  char* inp = const_cast<char*>(in.data());
  std::size_t inleft = in.size();
  while (inleft > 0) {
    char* outp = buf.data();
    std::size_t outleft = buf.size();
    const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    out.append(buf.data(), buf.size() - outleft);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (incomplete sequence at the end).
    out.append(replacement);
    if (fromUtf8) {
      // Skip one whole UTF-8 character, valid or not.
      const unsigned char c = static_cast<unsigned char>(*inp);
      std::size_t n = 1;
      if (errno == EILSEQ) {
        if (c >= 0xF0 && c <= 0xF4) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC2 && c < 0xE0) n = 2;
        // A valid character that CP932 lacks, or a broken sequence?
        bool valid = n > 1 && n <= inleft;
        for (std::size_t k = 1; valid && k < n; ++k) {
          valid = (static_cast<unsigned char>(inp[k]) & 0xC0) == 0x80;
        }
        if (!valid) n = 1;
      }
      if (n > inleft) n = inleft;
      inp += n;
      inleft -= n;
    } else {
      // A lead byte with a trail byte that CP932 has no character for is
      // skipped as a pair, anything else byte by byte.
      std::size_t n = 1;
      if (errno == EILSEQ && inleft >= 2 && IsLeadByte(static_cast<unsigned char>(inp[0])) &&
          IsTrailByte(static_cast<unsigned char>(inp[1]))) {
        n = 2;
      }
      inp += n;
      inleft -= n;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift state.
  char* outp = buf.data();
  std::size_t outleft = buf.size();
  iconv(cd, nullptr, nullptr, &outp, &outleft);
  out.append(buf.data(), buf.size() - outleft);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string FromUtf8(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", true);
}

std::string ToUtf8(std::string_view text) {
  return Convert("UTF-8", "CP932", text, "\xEF\xBF\xBD", false);
}

namespace detail {
std::string LiteralFromUtf8(const char* utf8) { return FromUtf8(utf8); }
}  // namespace detail

}  // namespace orvex::cp932
