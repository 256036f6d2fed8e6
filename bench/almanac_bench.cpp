// Cost of the almanac values the factor tables compute for every draw day
// (19:00 JST): moon age, moon and sun positions, old-calendar date, sexagenary
// index. The days step through 1999..2030 so every iteration path is met.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text/text_routines.h"
#include "engine/almanac/astro.h"
#include "engine/almanac/qreki.h"
#include "engine/almanac/sexagenary.h"

namespace {

struct Day {
  int y = 1999, m = 1, d = 1;
  void Next() {
    orvex::AddDays(y, m, d, 3);
    if (y > 2030) y = 1999;
  }
};

void BM_MoonAge(benchmark::State& state) {
  Day day;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvex::MoonAge(day.y, day.m, day.d, 19));
    day.Next();
  }
}
BENCHMARK(BM_MoonAge);

void BM_MoonAndSunPositions(benchmark::State& state) {
  Day day;
  for (auto _ : state) {
    double f = 0, lon = 0, lat = 0, sun = 0;
    const int z = orvex::JstToJulianDay(f, day.y, day.m, day.d, 19, 0, 0);
    benchmark::DoNotOptimize(orvex::MoonPosition(lon, lat, z, f));
    benchmark::DoNotOptimize(orvex::SunPosition(sun, z, f));
    day.Next();
  }
}
BENCHMARK(BM_MoonAndSunPositions);

void BM_KyuDate(benchmark::State& state) {
  Day day;
  for (auto _ : state) {
    const orvex::KyuDate k(day.y, day.m, day.d, 19, 0, 0);
    benchmark::DoNotOptimize(orvex::RokuyoIndex(k.rokuyo));
    day.Next();
  }
}
BENCHMARK(BM_KyuDate);

void BM_DaySexagenary(benchmark::State& state) {
  Day day;
  std::string name;
  int index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvex::DaySexagenary(name, index, day.y, day.m, day.d));
    day.Next();
  }
}
BENCHMARK(BM_DaySexagenary);

}  // namespace

BENCHMARK_MAIN();
