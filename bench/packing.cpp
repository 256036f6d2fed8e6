// Throughput of the packing coders and the envelope on 1 MB of draw-file-like
// bytes (records of small numbers with some repetition).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/cipher/blowfish.h"
#include "core/packing/lzw_rle.h"
#include "core/packing/packed_container.h"

namespace {

// Builds the buffer on the first call and hands every benchmark the same one. The
// default-constructed generator algorithm is fixed by the standard, so seed 42 gives the same
// bytes on each run and results stay comparable.
const std::string& Input() {
  static const std::string data = [] {
    std::mt19937 g(42);
    std::string s;
    // The size is tested only between records, so the last one is kept whole: 61,681 records of 17
    // bytes (6 + 10 + 1) give 1,048,577 bytes, one more than 1 << 20.
    while (s.size() < (1u << 20)) {
      for (int i = 0; i < 6; ++i) s.push_back(static_cast<char>(1 + g() % 43));
      s.append(10, '\0');
      s.push_back(static_cast<char>(g() % 256));
    }
    return s;
  }();
  return data;
}

void BM_LzwCompress(benchmark::State& state) {
  const std::string& in = Input();
  // Allocated once, outside the timed loop, and overwritten by each iteration.
  std::string out(in.size() * 2, '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvex::LzwCompress(reinterpret_cast<const std::uint8_t*>(in.data()),
                                                static_cast<int>(in.size()),
                                                reinterpret_cast<std::uint8_t*>(out.data()),
                                                static_cast<int>(out.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_LzwCompress);

void BM_LzwDecompress(benchmark::State& state) {
  const std::string& in = Input();
  std::string stream(in.size() * 2, '\0');
  // Compresses once before timing starts; the returned length cuts the buffer down, so the loop
  // decodes only the bytes written.
  stream.resize(static_cast<std::size_t>(orvex::LzwCompress(
      reinterpret_cast<const std::uint8_t*>(in.data()), static_cast<int>(in.size()),
      reinterpret_cast<std::uint8_t*>(stream.data()), static_cast<int>(stream.size()))));
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvex::LzwDecompress(reinterpret_cast<const std::uint8_t*>(stream.data()),
                                                  static_cast<int>(stream.size()),
                                                  reinterpret_cast<std::uint8_t*>(out.data()),
                                                  static_cast<int>(out.size())));
  }
  // Counts the unpacked size, not stream.size(), so the rate compares directly with
  // BM_LzwCompress.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_LzwDecompress);

void BM_PackUnpackContainer(benchmark::State& state) {
  const std::string& in = Input();
  for (auto _ : state) {
    int status = 0;
    const auto c = orvex::PackBuffer(in, status, true, true, 1, 1, 32);
    benchmark::DoNotOptimize(orvex::UnpackBuffer(*c, status, true, true));
  }
  // Each iteration packs and unpacks, but the input counts once: the rate is that of the round
  // trip.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_PackUnpackContainer);

void BM_EnvelopeRoundTrip(benchmark::State& state) {
  const std::string& in = Input();
  // A constant salt source gives every iteration the same three values.
  orvex::SetEnvelopeSaltSource([] { return orvex::EnvelopeSalt{1, 2, 3}; });
  for (auto _ : state) {
    int status = 0;
    const auto e = orvex::EncryptBuffer(in, "key", status, 2, true);
    benchmark::DoNotOptimize(orvex::DecryptBuffer(*e, "key", status, 2, true));
  }
  // The source was installed outside this function's scope, so it is cleared before returning.
  orvex::SetEnvelopeSaltSource(nullptr);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_EnvelopeRoundTrip);

}  // namespace

BENCHMARK_MAIN();
