// One run of the back/forward-test store routines over an untrusted store
// file: the store check (engine/stores/store_checks.h) and the [FFM] update that
// reads, extends and writes the store. The libFuzzer target (store_fuzz.cpp)
// and the corpus replay of the unit tests call StoreOne; the update works on
// "bf5n.dat" in the working folder, which the caller provides.
//
// The history is a fixed synthetic MiniLoto one of 32 usable draws (numbers
// 101..132) with 6 random factors, so an update fits at most three windows.
//
// First byte: bit 0 the update instead of the check alone, bit 1 the almanac
// choice of the check; the rest is the file. A broken invariant aborts:
//   - check: a store that passes encodes to an image that passes and decodes
//     to the same bytes again; a failing one says why;
//   - update (batch): it succeeds, and what it leaves passes the check; a
//     failing store is replaced by exactly the store built from scratch; a
//     passing one keeps its windows, in order, at the front.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <string_view>

#include "core/files/atomic_file.h"
#include "core/messages/message_sink.h"
#include "engine/context/analysis_host.h"
#include "engine/context/analysis_state.h"
#include "engine/methods/ffm_method.h"
#include "engine/stores/bf_store.h"
#include "engine/stores/store_checks.h"

namespace orvex::fuzz {

// Messages and log lines of the update go nowhere.
class SilentSink : public MessageSink {
 public:
  MsgAnswer Show(const MessageRequest& r) override { return r.nonInteractive; }
  void Log(const std::string&) override {}
};

inline void MakeStoreHistory(AnalysisContext& ctx) {
  constexpr int kRows = 32, kFactors = 6;
  const int max = HighestNumber(0);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto& s = ctx.state;
  for (int r = 0; r < kRows; ++r) {
    std::vector<int> numbers(max);
    std::iota(numbers.begin(), numbers.end(), 1);
    for (int i = 0; i <= 5; ++i) std::swap(numbers[i], numbers[i + rng() % (max - i)]);
    lottbl d{};
    d.game = 0;
    d.drawNo = 101 + r;
    d.year = 2013;
    d.month = 1 + r / 28;
    d.day = 1 + r % 28;
    d.ymd = d.year * 10000 + d.month * 100 + d.day;
    for (int i = 0; i < 5; ++i) d.numbers[i] = numbers[i];
    d.bonus = numbers[5];
    s.DrawHistory[0].push_back(d);
    FactorRow hits(max, 0.0);
    for (int i = 0; i <= 5; ++i) hits[numbers[i] - 1] = 1.0;
    s.HitTable[0].push_back(hits);
    FactorRow f(kFactors);
    for (double& v : f) v = u(rng);
    s.FactorTable[0].push_back(f);
  }
  s.NextFactorRow[0].assign(kFactors, 0.5);
}

// Runs the batch update on `bytes` as bf5n.dat; returns the file it leaves.
inline std::string UpdateStore(std::string_view bytes) {
  static SilentSink sink;
  SetMessageSink(&sink);
  QuietAnalysisHost host;
  AnalysisContext ctx;
  ctx.host = &host;
  ctx.inputs.game = 0;
  ctx.inputs.ffm = true;
  ctx.inputs.batchMode = true;
  MakeStoreHistory(ctx);
  if (!WriteFileAtomically("bf5n.dat", bytes)) std::abort();
  BfStore store;
  std::string name;
  BfRanking ranking;
  const int result = LoadUpdateBfFile(ctx, store, name, ranking);
  SetMessageSink(nullptr);
  if (result < 0) std::abort();
  std::string left;
  if (!ReadWholeFile("bf5n.dat", left)) std::abort();
  return left;
}

inline void StoreOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const bool update = data[0] & 1;
  const bool calendar = (data[0] >> 1) & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  static const DrawTable history = [] {
    AnalysisContext ctx;
    MakeStoreHistory(ctx);
    return ctx.state.DrawHistory[0];
  }();
  BfStore store;
  std::string reason;
  const bool ok = DecodeCheckedStore(bytes, 0, calendar && !update, history, store, reason);
  if (!ok && reason.empty()) std::abort();
  if (ok) {
    const std::string image = EncodeBfStore(store);
    BfStore back;
    if (!DecodeCheckedStore(image, 0, calendar && !update, history, back, reason)) std::abort();
    if (EncodeBfStore(back) != image) std::abort();
  }
  if (!update) return;

  static const std::string scratch = UpdateStore("");
  const std::string left = UpdateStore(bytes);
  BfStore leftStore;
  if (!DecodeCheckedStore(left, 0, false, history, leftStore, reason)) std::abort();
  if (!ok && left != scratch) std::abort();
  if (ok) {
    if (leftStore.size() < store.size()) std::abort();
    for (std::size_t i = 0; i < store.size(); ++i)
      if (leftStore[i].lastDrawNo != store[i].lastDrawNo) std::abort();
  }
}

}  // namespace orvex::fuzz
