// Fixed inputs and golden-file helpers of the packing and cipher tests.
//
// The golden files under tests/data/pack/ pin the formats of the enciphered
// files the program ships. They are compared byte for byte; to write them
// anew after a deliberate format change, run the tests with
// ORVEX_UPDATE_GOLDEN=1 (and say so in the commit).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/cipher/blowfish.h"
#include "core/time/clock.h"
#include "test_support.h"

namespace orvex::testing {

inline std::string GoldenPath(const std::string& name) { return std::string(ORVEX_TEST_DATA) + "/pack/" + name; }

inline void ExpectGolden(const std::string& name, const std::string& bytes) {
  const std::string path = GoldenPath(name);
  if (std::getenv("ORVEX_UPDATE_GOLDEN")) {
    WriteFileBytes(path, bytes);
    return;
  }
  const std::string golden = ReadFileBytes(path);
  ASSERT_FALSE(golden.empty()) << path;
  EXPECT_TRUE(golden == bytes) << name << " differs from its golden file (" << golden.size() << " vs "
                               << bytes.size() << " bytes)";
}

// A text and binary mix that every coder has something to do with.
inline std::string GoldenInput() {
  std::string s = "Orvex Loto golden input\r\n";
  for (int i = 0; i < 40; ++i) s += "MiniLoto 5/31 Loto6 6/43 ";
  s += std::string(300, '\0');
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  for (int i = 0; i < 200; ++i) s.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  return s;
}

// 2014-01-07 21:05:09 UTC, as a file time.
inline FileTime GoldenTime() { return FileTimeFromDateTime({2014, 1, 7, 21, 5, 9, 0}); }

// Installs a fixed envelope salt for the scope.
class ScopedSalt {
 public:
  ScopedSalt(std::uint32_t seconds, std::uint32_t serial, std::uint8_t random) {
    SetEnvelopeSaltSource([=] { return EnvelopeSalt{seconds, serial, random}; });
  }
  ~ScopedSalt() { SetEnvelopeSaltSource(nullptr); }
  ScopedSalt(const ScopedSalt&) = delete;
  ScopedSalt& operator=(const ScopedSalt&) = delete;
};

}  // namespace orvex::testing
