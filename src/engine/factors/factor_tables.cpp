#include "engine/factors/factor_tables.h"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "core/text/cp932.h"
#include "core/text/float_text.h"
#include "core/threads/served_work.h"
#include "engine/almanac/astro.h"
#include "engine/almanac/qreki.h"
#include "engine/almanac/sexagenary.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/draw_stats.h"
#include "engine/factors/factor_catalogue.h"

namespace orvex {
namespace {

// Reports the failures of one build: the first one at once, the others as a
// count at the end.
class FailureReport {
 public:
  explicit FailureReport(AnalysisHost& host) : host_(host) {}
  void Fail(int row, const char* tag) {
    if (failures_++ == 0) Show(std::to_string(row) + tag);
  }
  void Finish() {
    if (failures_ > 1) {
      Show(CP932("仮予測因子の計算で、ほかに") + std::to_string(failures_ - 1) +
           CP932("件の失敗がありました。"));
    }
  }

 private:
  void Show(const std::string& text) {
    MessageRequest request;
    request.text = text;
    host_.ShowMessage(request);
  }
  AnalysisHost& host_;
  int failures_ = 0;
};

// The value of a counting routine: its count, or the missing value when it
// reports too short a history. (The routine runs before its count is read.)
template <typename F>
double CountOrMissing(F&& routine) {
  int count = 0;
  const bool ok = routine(count);
  return ok ? static_cast<double>(count) : MissingFactorValue;
}

template <typename T>
void EraseByIndex(std::vector<T>& items, std::vector<int> positions) {
  if (positions.empty()) return;
  std::sort(positions.begin(), positions.end());
  std::size_t kept = 0;
  for (std::size_t p = 0; p < items.size(); ++p) {
    if (std::binary_search(positions.begin(), positions.end(), static_cast<int>(p))) continue;
    if (kept != p) items[kept] = std::move(items[p]);
    ++kept;
  }
  items.resize(kept);
}

bool HoldsMissing(const FactorRow& row) {
  return std::find(row.begin(), row.end(), MissingFactorValue) != row.end();
}

// The values of one draw that follow from its date alone: the sky at 19:00
// JST (date, moon age, moon and sun positions) and, with the divination
// factors, the rokuyo, the day's sexagenary cycle and the numerology sum. A
// block whose computation threw is marked as failed; the build reports it at
// the same point of its unit order as before.
struct DrawAlmanac {
  std::array<double, 9> sky{};
  std::array<double, 3> divination{};
  bool skyOk = false;
  bool divinationOk = false;
};

// What a date alone decides, and what costs: the sky values and the rokuyo of
// the old calendar (the sexagenary cycle and the numerology sum are cheap,
// and the numerology reads the record's weekday).
struct DateAlmanac {
  std::array<double, 9> sky{};
  double rokuyo = 0.0;
  bool skyOk = false;
  bool rokuyoKnown = false;  // computed (only builds with the divination factors ask)
  bool rokuyoOk = false;
};

void ComputeSky(DateAlmanac& a, const lottbl& d) noexcept {
  try {
    a.sky[0] = d.year;
    a.sky[1] = d.month;
    a.sky[2] = d.day;
    a.sky[3] = MoonAge(d.year, d.month, d.day, 19);
    double fraction = 0.0;
    const int z = JstToJulianDay(fraction, d.year, d.month, d.day, 19, 0, 0);
    double moonLon = 0.0, moonLat = 0.0;
    const int moonDistance = MoonPosition(moonLon, moonLat, z, fraction);
    a.sky[4] = static_cast<double>(moonDistance - 384417);
    a.sky[5] = moonLon;
    a.sky[6] = moonLat;
    double sunLon = 0.0;
    const int sunDistance = SunPosition(sunLon, z, fraction);
    a.sky[7] = (sunDistance - 1.496e8) * 0.001;
    a.sky[8] = sunLon;
    a.skyOk = true;
  } catch (...) {
  }
}

void ComputeRokuyo(DateAlmanac& a, const lottbl& d) noexcept {
  a.rokuyoKnown = true;
  try {
    const KyuDate kyu(static_cast<std::int16_t>(d.year), static_cast<std::int16_t>(d.month),
                      static_cast<std::int16_t>(d.day), 19, 0, 0);
    a.rokuyo = RokuyoIndex(kyu.rokuyo);
    a.rokuyoOk = true;
  } catch (...) {
  }
}

DrawAlmanac DrawAlmanacOf(const DateAlmanac& date, const lottbl& d, bool divine) noexcept {
  DrawAlmanac a;
  a.sky = date.sky;
  a.skyOk = date.skyOk;
  if (!divine || !date.rokuyoOk) return a;
  try {
    a.divination[0] = date.rokuyo;
    std::string name;
    int cycle = 0;
    a.divination[1] =
        DaySexagenary(name, cycle, d.year, d.month, d.day) ? cycle : MissingFactorValue;
    a.divination[2] = static_cast<double>(NumerologySum({d.year, d.month, d.day, d.weekday}));
    a.divinationOk = true;
  } catch (...) {
  }
  return a;
}

// The date values of the process, by date: every build after the first finds
// its draws here (the history changes by a few draws at most between builds).
// Builds may run on several threads; the values are computed outside the lock.
// Only complete values are kept, so a failed computation is tried again.
class AlmanacCache {
 public:
  static AlmanacCache& Instance() {
    static AlmanacCache cache;
    return cache;
  }

  std::vector<DrawAlmanac> Lookup(const DrawTable& draws, bool divine, int threads) {
    const int count = static_cast<int>(draws.size());
    std::vector<DateAlmanac> dates(draws.size());
    std::vector<int> missing;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int i = 0; i < count; ++i) {
        const auto found = values_.find(KeyOf(draws[i]));
        if (found != values_.end()) dates[i] = found->second;
        if (!dates[i].skyOk || (divine && !dates[i].rokuyoOk)) missing.push_back(i);
      }
    }
    if (!missing.empty()) {
      // Draws are taken in blocks, a few blocks per worker; each value is
      // placed at its draw's position, so nothing depends on the workers.
      constexpr int kBlock = 16;
      const int todo = static_cast<int>(missing.size());
      const int blocks = (todo + kBlock - 1) / kBlock;
      RunServed(
          blocks, threads, nullptr,
          [&](int b) {
            const int end = std::min(todo, (b + 1) * kBlock);
            for (int k = b * kBlock; k < end; ++k) {
              const int i = missing[k];
              DateAlmanac& a = dates[i];
              if (!a.skyOk) ComputeSky(a, draws[i]);
              if (divine && !a.rokuyoOk) ComputeRokuyo(a, draws[i]);
            }
          },
          {});
      std::lock_guard<std::mutex> lock(mutex_);
      if (values_.size() + missing.size() > kMaxDates) values_.clear();
      for (int i : missing) {
        const DateAlmanac& a = dates[i];
        if (!a.skyOk) continue;
        DateAlmanac& kept = values_[KeyOf(draws[i])];
        kept.sky = a.sky;
        kept.skyOk = true;
        if (a.rokuyoOk) {
          kept.rokuyo = a.rokuyo;
          kept.rokuyoKnown = kept.rokuyoOk = true;
        }
      }
    }
    std::vector<DrawAlmanac> almanacs;
    almanacs.reserve(draws.size());
    for (int i = 0; i < count; ++i) almanacs.push_back(DrawAlmanacOf(dates[i], draws[i], divine));
    return almanacs;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
  }

 private:
  // Far more dates than any history holds; only edited dates add more.
  static constexpr std::size_t kMaxDates = 1 << 16;

  static std::tuple<int, int, int> KeyOf(const lottbl& d) { return {d.year, d.month, d.day}; }

  std::mutex mutex_;
  std::map<std::tuple<int, int, int>, DateAlmanac> values_;
};

// The almanac values of every draw, from the process's values where the date
// is known.
std::vector<DrawAlmanac> ComputeAlmanacs(const DrawTable& draws, bool divine, int threads) {
  return AlmanacCache::Instance().Lookup(draws, divine, threads);
}

// Thrown inside a guarded unit whose values could not be computed.
struct AlmanacFailure {};

}  // namespace

std::vector<int> CountNumberHits(std::vector<int> candidates, std::vector<int> drawn) {
  std::vector<int> hits;
  hits.reserve(candidates.size());
  for (int c : candidates) hits.push_back(static_cast<int>(std::count(drawn.begin(), drawn.end(), c)));
  return hits;
}

void EraseDrawsByIndex(DrawTable& draws, std::vector<int> positions) {
  EraseByIndex(draws, std::move(positions));
}

void EraseRowsByIndex(FactorMatrix& table, std::vector<int> positions) {
  EraseByIndex(table, std::move(positions));
}

std::string BuildNextFactorText(int game, const std::vector<std::string>& notes,
                                const FactorRow& row) {
  std::string text =
      CP932("※ 次回の予想番号は、重回帰分析で最終的に決定される予測因子の各係数に、\n"
            "   下記の最新データ（当該因子の【数値】）がそれぞれ掛け合わされ、各数字(1～");
  text += std::to_string(HighestNumber(game));
  text += CP932(")\n   の出現頻度が算出され、決定されます。\n"
                "※ これは前画面(仮予測因子画面)の最新回の次行に相当し、予想直前に知り得る情報\n"
                "   （実測値やその加工値）です。\n\n"
                "----- 仮予測因子データ名 = 【データ】-----\n");
  for (std::size_t j = 0; j < row.size(); ++j) {
    if (j < notes.size()) text += notes[j];
    text += CP932("=【") + FloatToStr(row[j]) + CP932("】\n");
  }
  return text;
}

void ClearAlmanacCache() { AlmanacCache::Instance().Clear(); }

void ComputeFactorTables(AnalysisContext& ctx, const FactorUnitProbe& probe, int threads) {
  AnalysisState& s = ctx.state;
  AnalysisHost& host = ctx.Host();
  const int game = ctx.Game() == 0 ? 0 : 1;
  const bool divine = ctx.inputs.divine;  // one choice for the whole build
  const std::vector<int> windows = s.FactorWindows;
  const int max = HighestNumber(game);
  const int mains = MainNumberCount(game);
  DrawTable& draws = s.DrawHistory[game];
  FactorMatrix& factors = s.FactorTable[game];
  FactorMatrix& hits = s.HitTable[game];
  const int D = static_cast<int>(draws.size());

  factors.clear();
  hits.assign(static_cast<std::size_t>(D), FactorRow{});

  // The upcoming draw is appended for its factor row and always removed again,
  // whatever happens on the way.
  draws.push_back(s.NextDraw[game]);
  struct Restore {
    DrawTable& draws;
    FactorMatrix& factors;
    std::size_t size;
    ~Restore() {
      if (draws.size() > size) draws.resize(size);
      if (factors.size() > size) factors.resize(size);
    }
  } restore{draws, factors, static_cast<std::size_t>(D)};

  host.SetProgressMax(D + 1);
  host.SetProgressPosition(0);
  factors.resize(static_cast<std::size_t>(D) + 1);
  FailureReport report(host);

  // Runs one guarded unit that appends `width` values to `row`; a failure
  // replaces whatever it appended by `width` missing values.
  auto guarded = [&](int i, const char* tag, FactorRow& row, std::size_t width, auto&& unit) {
    const std::size_t start = row.size();
    try {
      if (probe) probe(i, tag);
      unit();
      if (row.size() == start + width) return;
    } catch (...) {
    }
    report.Fail(i, tag);
    row.resize(start);
    row.resize(start + width, MissingFactorValue);
  };

  const std::vector<DrawAlmanac> almanacs = ComputeAlmanacs(draws, divine, threads);

  const std::size_t windowCount = windows.size();
  std::vector<int> sinceFirst(static_cast<std::size_t>(max) + 1, 0);
  auto tally = [&](int x) {
    if (x >= 1 && x <= max) ++sinceFirst[x];
  };
  std::vector<int> valueCounts;
  std::array<int, 10> digitCounts{};
  for (int i = 0; i <= D; ++i) {
    const lottbl& d = draws[i];
    FactorRow& row = factors[i];
    row.reserve(static_cast<std::size_t>(FactorCount(game, static_cast<int>(windowCount), divine)));

    const DrawAlmanac& almanac = almanacs[i];
    guarded(i, ":astro", row, 9, [&] {
      if (!almanac.skyOk) throw AlmanacFailure{};
      row.insert(row.end(), almanac.sky.begin(), almanac.sky.end());
    });

    if (divine) {
      guarded(i, ":divine", row, 3, [&] {
        if (!almanac.divinationOk) throw AlmanacFailure{};
        row.insert(row.end(), almanac.divination.begin(), almanac.divination.end());
      });
    }

    for (int n : windows) {
      guarded(i, ":samenum", row, 1, [&] {
        row.push_back(CountOrMissing(
            [&](int& c) { return CountRepeatsInRecent(draws, game, i, n, c); }));
      });
    }
    for (int n : windows) {
      guarded(i, ":neighbornum", row, 1, [&] {
        row.push_back(CountOrMissing(
            [&](int& c) { return CountNeighboursInRecent(draws, game, i, n, c); }));
      });
    }
    if (game == 1) {
      guarded(i, ":cntco", row, windowCount, [&] {
        for (int n : windows) {
          row.push_back(CountOrMissing([&](int& c) { return CountCarryOvers(draws, i, n, c); }));
        }
      });
    }
    for (int n : windows) {
      guarded(i, ":sumnum", row, 1, [&] {
        double mean = 0.0;
        row.push_back(MeanNumberSum(draws, game, i, n, mean) ? mean : MissingFactorValue);
      });
    }
    // All-time counts: what CountValueSinceFirst(draws, game, i - 1, v) gives,
    // from a running tally instead of a scan of all earlier draws per number.
    if (i > 0) {
      const lottbl& previous = draws[i - 1];
      for (int s = 0; s < mains; ++s) tally(previous.numbers[s]);
      tally(previous.bonus);
    }
    for (int v = 1; v <= max; ++v) {
      guarded(i, ":timesnum", row, 1, [&] {
        row.push_back(i == 0 ? MissingFactorValue : static_cast<double>(sinceFirst[v]));
      });
    }
    // The counts of every number (every digit) in a window from one pass over it.
    for (int n : windows) {
      guarded(i, ":cntnumn", row, static_cast<std::size_t>(max), [&] {
        const bool ok = CountValuesInRecent(draws, game, i, n, max, valueCounts);
        for (int v = 1; v <= max; ++v)
          row.push_back(ok ? static_cast<double>(valueCounts[static_cast<std::size_t>(v - 1)])
                           : MissingFactorValue);
      });
    }
    for (int n : windows) {
      guarded(i, ":cntnumd", row, 10, [&] {
        const bool ok = CountDigitsInRecent(draws, game, i, n, digitCounts);
        for (int digit = 0; digit <= 9; ++digit)
          row.push_back(ok ? static_cast<double>(digitCounts[static_cast<std::size_t>(digit)])
                           : MissingFactorValue);
      });
    }

    if (i == D) {
      // The upcoming draw: keep its row and its listing.
      try {
        if (probe) probe(i, ":factorx");
        s.NextFactorRow[game] = row;
        s.NextFactorText = BuildNextFactorText(game, s.FactorNotes[game], row);
      } catch (...) {
        report.Fail(i, ":factorx");
        s.NextFactorRow[game].assign(row.size(), MissingFactorValue);
        s.NextFactorText.clear();
      }
      host.SetProgressPosition(0);
      break;
    }

    FactorRow& hitRow = hits[i];
    try {
      if (probe) probe(i, ":vercount");
      std::vector<int> candidates(static_cast<std::size_t>(max));
      for (int v = 1; v <= max; ++v) candidates[v - 1] = v;
      std::vector<int> drawn(d.numbers, d.numbers + mains);
      drawn.push_back(d.bonus);
      for (int h : CountNumberHits(std::move(candidates), std::move(drawn))) hitRow.push_back(h);
      host.SetProgressPosition(host.ProgressPosition() + 1);
    } catch (...) {
      report.Fail(i, ":vercount");
      hitRow.assign(static_cast<std::size_t>(max), MissingFactorValue);
    }
  }
  // Leaves DrawHistory and FactorTable at one row per draw (the Restore guard
  // does the same when anything above throws).
  draws.resize(static_cast<std::size_t>(D));
  factors.resize(static_cast<std::size_t>(D));

  FactorMatrix& chart = ctx.window.ChartTable;
  chart = factors;
  for (FactorRow& row : chart)
    for (double& v : row)
      if (v == MissingFactorValue) v = 0.0;
  report.Finish();
}

void DropIncompleteRows(AnalysisContext& ctx) {
  AnalysisState& s = ctx.state;
  const int game = ctx.Game() == 0 ? 0 : 1;
  const FactorMatrix& factors = s.FactorTable[game];
  const FactorMatrix& hits = s.HitTable[game];
  std::vector<int> positions;
  for (std::size_t i = 0; i < factors.size(); ++i) {
    // A hit row that could not be computed holds the marker as well.
    if (HoldsMissing(factors[i]) || (i < hits.size() && HoldsMissing(hits[i])))
      positions.push_back(static_cast<int>(i));
  }
  EraseDrawsByIndex(s.DrawHistory[game], positions);
  EraseRowsByIndex(s.FactorTable[game], positions);
  EraseRowsByIndex(s.HitTable[game], positions);
}

}  // namespace orvex
