/*
 * Checks a WAVE image held in memory and describes its PCM samples without copying them.
 * ParseWaveImage walks the chunks once, and the result's samples view points into the caller's
 * image, which must therefore outlive it.
 */
#include "platform/wave_image.h"

#include <cstring>

namespace orvex {
namespace {

std::uint32_t U32(std::string_view b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  // The top byte is widened to unsigned first, as shifting it as an int could reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(std::string_view b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

std::int64_t WaveImage::DurationMs() const {
  if (blockAlign <= 0 || sampleRate <= 0) return 0;
  const auto frames = static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(blockAlign));
  // Rounds down: 176400 bytes at 4 per frame are 44100 frames, which at 44100 Hz last 1000 ms.
  return frames * 1000 / sampleRate;
}

std::optional<WaveImage> ParseWaveImage(std::string_view image) {
  if (image.size() < 12 || image.substr(0, 4) != "RIFF" || image.substr(8, 4) != "WAVE")
    return std::nullopt;
  // The 64-bit sum cannot wrap, even for a size of 0xFFFFFFFF. Bytes after the RIFF chunk are
  // ignored.
  const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(U32(image, 4));
  if (riffEnd > image.size()) return std::nullopt;
  const std::string_view riff = image.substr(0, static_cast<std::size_t>(riffEnd));

  WaveImage wave;
  bool haveFormat = false;
  bool haveData = false;
  std::size_t at = 12;
  while (at + 8 <= riff.size()) {
    const std::string_view id = riff.substr(at, 4);
    const std::uint64_t size = U32(riff, at + 4);
    const std::size_t body = at + 8;
    if (body + size > riff.size()) return std::nullopt;
    const std::string_view chunk = riff.substr(body, static_cast<std::size_t>(size));
    if (id == "fmt " && !haveFormat) {
      if (chunk.size() < 16 || U16(chunk, 0) != 1) return std::nullopt;
      wave.channels = U16(chunk, 2);
      const std::uint32_t rate = U32(chunk, 4);
      wave.bitsPerSample = U16(chunk, 14);
      if (wave.channels < 1 || wave.channels > 8 || rate == 0 || rate > 1000000) return std::nullopt;
      if (wave.bitsPerSample != 8 && wave.bitsPerSample != 16 && wave.bitsPerSample != 32)
        return std::nullopt;
      wave.sampleRate = static_cast<int>(rate);
      wave.blockAlign = wave.channels * wave.bitsPerSample / 8;
      haveFormat = true;
    } else if (id == "data" && !haveData) {
      wave.samples = chunk;
      haveData = true;
    }
    // Skips the pad byte of an odd chunk: body 20 and size 5 lead to 26.
    at = body + static_cast<std::size_t>(size) + (size & 1);
  }
  if (!haveFormat || !haveData) return std::nullopt;
  // Trimmed only after the loop because "data" may precede "fmt ", leaving blockAlign unknown
  // until then. With 4-byte frames, 10 bytes become 8.
  wave.samples = wave.samples.substr(
      0, wave.samples.size() - wave.samples.size() % static_cast<std::size_t>(wave.blockAlign));
  return wave;
}

}  // namespace orvex
