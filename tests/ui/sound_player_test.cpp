/*
 * Checks, by counting calls to the injected device callback, that sound images are validated
 * before an output is requested and that no sink starts without one.
 */
#include "platform/qt/sound_player.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/cp932.h"

namespace orvex {
namespace {

// Little-endian, low byte first: 8000 (0x1F40) becomes 40 1F 00 00.
std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// A one-second 8-bit mono image at 8 kHz.
std::string OneSecond() {
  // The explicit lengths keep the zero bytes, which would otherwise end the literals.
  const std::string fmt = std::string("fmt ") + Le32(16) + std::string("\x01\x00\x01\x00", 4) + Le32(8000) +
                          Le32(8000) + std::string("\x01\x00\x08\x00", 4);
  const std::string data = "data" + Le32(8000) + std::string(8000, '\x80');
  // The size leaves out the first 8 bytes: 4 + 24 + 8008 = 8036.
  return "RIFF" + Le32(static_cast<std::uint32_t>(4 + fmt.size() + data.size())) + "WAVE" + fmt + data;
}

TEST(QtSoundPlayer, WithoutAnOutputNothingStartsOrWaits) {
  int asked = 0;
  QtSoundPlayer player([&asked] {
    ++asked;
    return QAudioDevice();  // no output device
  });
  player.Play(OneSecond(), true);   // returns at once: nothing to wait for
  player.Play(OneSecond(), false);
  // One request per Play, none from the constructor.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(player.SinksStarted(), 0);
}

TEST(QtSoundPlayer, DamagedImagesAreSkippedWithoutAskingForAnOutput) {
  int asked = 0;
  QtSoundPlayer player([&asked] {
    ++asked;
    return QAudioDevice();
  });
  std::string overrun = OneSecond();
  // The data header still promises 8000 bytes, but 7990 remain.
  overrun.resize(overrun.size() - 10);
  std::string notPcm = OneSecond();
  notPcm[20] = 2;  // ADPCM
  for (const std::string& image : {overrun, notPcm, std::string(), std::string("RIFF")})
    player.Play(image, true);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(player.SinksStarted(), 0);
}

}  // namespace
}  // namespace orvex
