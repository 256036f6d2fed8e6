// One run of the settings file routines over an untrusted "set.ini": the
// libFuzzer target (settings_fuzz.cpp) and the corpus replay of the unit tests
// call SettingsOne in a folder of their own (the working folder).
//
// The input is the file, a 0x00 byte, the key, a 0x00 byte and the value.
// Besides memory errors, a broken invariant aborts: reading never fails on a
// regular file; a value written under a plain key (ASCII, no '=', not a
// comment) reads back as written (trimmed, without line breaks), and no other
// line of the file is lost.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/files/atomic_file.h"
#include "core/files/file_routines.h"
#include "core/text/cp932.h"

namespace orvex::fuzz {

inline constexpr const char* kFuzzSettings = "fuzz-set.ini";

inline std::size_t LineCount(const std::string& bytes) {
  std::size_t n = 0;
  for (char c : bytes) n += c == '\n';
  return n;
}

inline void SettingsOne(const std::uint8_t* data, std::size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\0');
  const std::string file = in.substr(0, cut);
  const std::string rest = cut == std::string::npos ? std::string() : in.substr(cut + 1);
  const std::size_t cut2 = rest.find('\0');
  const std::string key = rest.substr(0, cut2);
  const std::string value = cut2 == std::string::npos ? std::string() : rest.substr(cut2 + 1);
  if (!WriteFileAtomically(kFuzzSettings, file)) std::abort();

  std::string before;
  if (!ReadSetting(kFuzzSettings, key, before)) std::abort();
  int number = 0;
  ReadSettingInt(kFuzzSettings, key, number);

  bool plain = !cp932::Trim(key).empty() && cp932::Trim(key).rfind("//", 0) != 0;
  for (char c : key) plain = plain && c != '=' && c != '\r' && c != '\n' && static_cast<unsigned char>(c) < 0x80;
  if (!plain) return;
  if (!WriteSetting(kFuzzSettings, key, value)) std::abort();
  std::string expected;
  for (char c : value)
    if (c != '\r' && c != '\n') expected += c;
  std::string after;
  if (!ReadSetting(kFuzzSettings, key, after) || after != cp932::Trim(expected)) std::abort();
  std::string written;
  if (!ReadWholeFile(kFuzzSettings, written)) std::abort();
  if (LineCount(written) < LineCount(file)) std::abort();
}

}  // namespace orvex::fuzz
