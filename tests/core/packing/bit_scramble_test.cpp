#include "core/packing/bit_scramble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orvex {
namespace {

TEST(Bits, ByteScrambleExample) {
  // Normalised start 9, width 3, rotation 10 act as start 2, width 3,
  // rotation 2: mask 0x0E, then 0x0E rotated right by 2 is 0x83.
  EXPECT_EQ(ByteScrambleMask(9, 3, true), 0x0E);
  unsigned char b[2] = {0x00, 0x83};
  ScrambleBytes(b, 1, 9, 3, 10, true);
  EXPECT_EQ(b[0], 0x83);
  EXPECT_EQ(b[1], 0x83);  // outside the length
  UnscrambleBytes(b, 2, 2, 3, 2, false);
  EXPECT_EQ(b[0], 0x00);
  EXPECT_EQ(b[1], 0x00);
}

TEST(Bits, MasksAtTheEdgesOfTheUnit) {
  struct Case {
    int start, width;
    bool normalise;
    uint32_t word;
  } cases[] = {
      {1, 32, false, 0x00000000u},  // word: a full-width run flips nothing
      {32, 32, true, 0x00000000u},  // r = 0: start 1, width 32
      {1, 8, false, 0x000000FFu},
      {31, 5, false, 0xC0000000u},  // cut at the top of the word
      {7, 5, false, 0x000007C0u},
      {40, 3, true, 0x00000700u},   // r = 8: start 9
      {0, 3, false, 0x00000000u},   // start outside the unit, unnormalised
      {1, 0, false, 0x00000000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordScrambleMask(c.start, c.width, c.normalise), c.word)
        << c.start << "/" << c.width;
  }
  EXPECT_EQ(ByteScrambleMask(1, 8, false), 0xFF);  // a width of 8 is the full byte
  EXPECT_EQ(ByteScrambleMask(7, 5, false), 0xC0);  // cut at the top of the byte
  EXPECT_EQ(ByteScrambleMask(40, 3, true), 0x07);  // r = 0: start 1
  EXPECT_EQ(ByteScrambleMask(8, 8, true), 0xFF);   // r = 0: start 1, width 8
}

TEST(Bits, WordScrambleIsLittleEndianAndRotatesRight) {
  unsigned char b[10] = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xAB, 0xCD};
  // Mask bit 0 only, rotation 1: 0x00000001 -> 0 -> 0; 0xFFFFFFFF -> 0xFFFFFFFE -> 0x7FFFFFFF.
  ScrambleWords(b, sizeof b, 1, 1, 1, false);
  const unsigned char expect[10] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xAB, 0xCD};
  EXPECT_EQ(std::memcmp(b, expect, sizeof b), 0);
}

TEST(Bits, UnscrambleUndoesScrambleForAnyParameters) {
  std::vector<unsigned char> input(38);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<unsigned char>(i * 37 + 11);
  for (bool normalise : {true, false}) {
    for (int start = 0; start <= 70; start += 3) {
      for (int width = 0; width <= 40; width += 3) {
        for (int rotation = 0; rotation <= 70; rotation += 7) {
          std::vector<unsigned char> w = input, b = input;
          ScrambleWords(w.data(), w.size(), start, width, rotation, normalise);
          // 38 bytes: 9 words; the last 2 bytes are not touched.
          EXPECT_EQ(w[36], input[36]);
          EXPECT_EQ(w[37], input[37]);
          UnscrambleWords(w.data(), w.size(), start, width, rotation, normalise);
          ASSERT_EQ(w, input) << start << "/" << width << "/" << rotation << "/" << normalise;
          ScrambleBytes(b.data(), b.size(), start, width, rotation, normalise);
          UnscrambleBytes(b.data(), b.size(), start, width, rotation, normalise);
          ASSERT_EQ(b, input) << start << "/" << width << "/" << rotation << "/" << normalise;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvex
