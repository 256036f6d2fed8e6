// RIFF/WAVE images as the program's sound bundle holds them: the whole file
// in memory. Only uncompressed PCM is played.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvex {

struct WaveImage {
  int channels = 0;
  int sampleRate = 0;     // frames per second
  int bitsPerSample = 0;  // 8 (unsigned), 16 or 32 (signed)
  int blockAlign = 0;     // bytes per frame: channels * bits / 8
  std::string_view samples;  // the data chunk, whole frames only, inside the image
  // Playing time of the samples in milliseconds.
  std::int64_t DurationMs() const;
};

// Reads the "fmt " and "data" chunks of an image: "RIFF", size, "WAVE", then
// chunks (4-byte id, 32-bit little-endian size, the data, a pad byte after an
// odd size). Nothing when the image is not RIFF/WAVE, the format is not PCM
// (tag 1) with 1 to 8 channels, a positive rate and 8, 16 or 32 bits, or a
// chunk (the RIFF chunk included) runs past the end of the image.
std::optional<WaveImage> ParseWaveImage(std::string_view image);

}  // namespace orvex
