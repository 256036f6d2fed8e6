// Text in Orvex Loto.
//
// Every text inside the program is a std::string of code page 932 bytes
// (Shift_JIS with the NEC and IBM extensions, as Windows writes it). Lengths
// and positions count bytes; a half-width katakana is one byte, a kanji two.
// Literals are written in UTF-8 in the source and converted once with
// CP932("..."); conversion to Qt's strings happens only at the widget edge.
// Paths stay native UTF-8 and are not texts in this sense.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::cp932 {

// Lead byte of a double-byte character: 0x81..0x9F or 0xE0..0xFC.
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// A byte that may follow a lead byte: 0x40..0x7E or 0x80..0xFC.
constexpr bool IsTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Length in bytes of the character that starts at byte i (1 or 2). A lead
// byte at the very end of the text counts as one byte.
std::size_t CharLength(std::string_view text, std::size_t i);

// True when byte i (0-based) is the second byte of a double-byte character,
// judged by walking the text from its start.
bool IsTrailAt(std::string_view text, std::size_t i);

// 1-based position of the first occurrence of pattern in text that starts on
// a character boundary, 0 when there is none or either text is empty (the
// platform's AnsiPos).
int Pos(std::string_view pattern, std::string_view text);
// The same, starting the search at 0-based byte offset from (which must be a
// character boundary); the result is still 1-based in the whole text.
int PosFrom(std::string_view pattern, std::string_view text, std::size_t from);

// The platform's text-to-integer conversion with a default ("int of"):
// leading blanks are skipped, then an optional sign and decimal digits with
// nothing after them, within the signed 32-bit range. Anything else gives the
// default.
int IntOf(std::string_view text, int defaultValue = 0);
// Strict form: false (and value untouched) when the text is no such number.
bool TryIntOf(std::string_view text, int& value);

// Blanks and control characters (bytes up to 0x20) removed at both ends, at
// one end (the platform's Trim, TrimLeft, TrimRight). Bytes of double-byte
// characters are never below 0x40, so they are never cut.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// ASCII letters changed in case; the bytes of double-byte characters are left
// as they are (their trail bytes may look like ASCII letters).
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// printf-style formatting into a std::string (the C-style formats the program
// uses for numbers; %s arguments are CP932 texts).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The text of printf's "%<width>.<precision>f" of the value, made faster for
// whole numbers (the factor grids hold hundreds of thousands of them).
std::string FormatFixed(double value, int width, int precision);

// Conversions through glibc iconv "CP932". A character that CP932 lacks
// becomes "?" instead of stopping the conversion; bytes that are no CP932
// character (a lone lead byte at the end included) become U+FFFD.
std::string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::string_view text);

namespace detail {
// Converts a UTF-8 literal once; used by the CP932() macro.
std::string LiteralFromUtf8(const char* utf8);
}  // namespace detail

}  // namespace orvex::cp932

// CP932("日本語"): the literal as a CP932 text, converted on first use and kept
// for the rest of the run. The result is a const std::string&.
#define CP932(utf8_literal)                                                   \
  ([]() -> const std::string& {                                               \
    static const std::string converted_ =                                     \
        ::orvex::cp932::detail::LiteralFromUtf8(utf8_literal);                \
    return converted_;                                                        \
  }())
