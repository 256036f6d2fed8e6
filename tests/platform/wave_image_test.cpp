/*
 * Builds RIFF/WAVE images in memory and checks which of them ParseWaveImage accepts, then parses
 * the sounds of the encrypted bundle. Fmt and Chunk make the parts, Riff wraps them, and each
 * refused case departs from the playable image in one respect, such as a wrong size or a missing
 * chunk.
 */
#include "platform/wave_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cipher/cipher_keys.h"
#include "core/cipher/encrypted_archive.h"

namespace orvex {
namespace {

// Low byte first, as RIFF stores numbers: 16000 is 0x3E80 and becomes 80 3E 00 00.
std::string U32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}
std::string U16(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// The declared size is separate from the body, so a case can claim 16002 bytes and supply 16000.
// The pad byte after an odd body is not counted in it.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t size) {
  std::string c = id + U32(size) + body;
  if (body.size() % 2) c += '\0';
  return c;
}
// For 16-bit mono at 16000 Hz, align is 1 * 16 / 8 = 2 and the byte rate 32000.
std::string Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  const std::string body = U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
  return Chunk("fmt ", body, 16);
}
// The 4 counts the "WAVE" tag. A positive sizeDelta makes the header claim more bytes than follow.
std::string Riff(const std::string& chunks, std::int64_t sizeDelta = 0) {
  return "RIFF" + U32(static_cast<std::uint32_t>(4 + chunks.size() + sizeDelta)) + "WAVE" + chunks;
}

TEST(WaveImage, ReadsPcmAndRefusesWhatItCannotPlay) {
  const std::string samples(16000, '\x10');  // 0.5 s of 16-bit mono at 16 kHz
  const std::string extra = Chunk("LIST", "abc", 3);  // odd size: a pad byte follows
  struct Case {
    const char* name;
    std::string image;
    bool ok;
  };
  const Case cases[] = {
      {"16-bit mono", Riff(Fmt(1, 1, 16000, 16) + extra + Chunk("data", samples, 16000)), true},
      {"not PCM (float)", Riff(Fmt(3, 1, 16000, 32) + Chunk("data", samples, 16000)), false},
      {"24 bits", Riff(Fmt(1, 1, 16000, 24) + Chunk("data", samples, 16000)), false},
      {"data overruns", Riff(Fmt(1, 1, 16000, 16) + Chunk("data", samples, 16002)), false},
      {"RIFF overruns", Riff(Fmt(1, 1, 16000, 16) + Chunk("data", samples, 16000), 10), false},
      {"no data", Riff(Fmt(1, 1, 16000, 16)), false},
      {"no format", Riff(Chunk("data", samples, 16000)), false},
      {"cut in the header", std::string("RIFF\x10\0\0\0WA", 10), false},
      {"rate 0", Riff(Fmt(1, 1, 0, 16) + Chunk("data", samples, 16000)), false},
  };
  for (const Case& c : cases) {
    const auto wave = ParseWaveImage(c.image);
    EXPECT_EQ(wave.has_value(), c.ok) << c.name;
    if (wave) {
      EXPECT_EQ(wave->samples.size(), samples.size());
      // 16000 bytes at 32000 bytes a second.
      EXPECT_EQ(wave->DurationMs(), 500);
      EXPECT_EQ(wave->blockAlign, 2);
    }
  }
}

TEST(WaveImage, TheShippedBundleHoldsFivePlayableSounds) {
  std::vector<std::string> images;
  ASSERT_TRUE(ReadEncryptedArchive(DefaultCipherKey(KeyKind::ProductSubtitle), ORVEX_SOURCE_DIR "/data/wav", 5,
                                   images));
  for (const std::string& image : images) {
    const auto wave = ParseWaveImage(image);
    ASSERT_TRUE(wave.has_value());
    EXPECT_GT(wave->DurationMs(), 100);
    EXPECT_LT(wave->DurationMs(), 10000);
  }
}

}  // namespace
}  // namespace orvex
