/*
 * Decides whether a store file's bytes are believable for a game and its draw history, and decodes
 * them if so. DecodeCheckedStore checks the length and count, then each record's raw bytes before
 * decoding it, and finally the whole store against the history. The first fault ends the check
 * with a reason, which names the record, counted from 1, when one is at fault.
 */
#include "engine/stores/store_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/packing/le_bytes.h"
#include "core/text/cp932.h"
#include "engine/factors/factor_catalogue.h"

namespace orvex {

namespace {

// Byte offsets inside a record (engine/stores/bf_store.h).
constexpr std::size_t kRawCoefCount = 8;
constexpr std::size_t kRawFactorId = 7280;

// "第i件: what" with i counted from 1.
std::string RecordFault(std::size_t index, const std::string& what) {
  return cp932::Format(CP932("第%zu件: %s").c_str(), index + 1, what.c_str());
}

// The record fields the decoder clamps or does not look at: coefficient
// counts above 20 and factor ids beyond the columns of the file's factor
// table.
bool CheckRawRecord(const unsigned char* rec, int factorCount, std::string& what) {
  // The count is tested first because it bounds the inner loop: a count of 25 would run on into
  // the next number's ids. Slots past the count are not looked at, and valid ids run from 0 to
  // factorCount - 1.
  for (int i = 0; i < kBfNumbers; ++i) {
    const int count = rec[kRawCoefCount + i];
    if (count > kBfMaxCoefficients) {
      what = cp932::Format(CP932("数字%dの係数の数(%d)が%dを超えています").c_str(), i + 1, count,
                           kBfMaxCoefficients);
      return false;
    }
    for (int j = 0; j < count; ++j) {
      const int id = rec[kRawFactorId + kBfMaxCoefficients * i + j];
      if (id >= factorCount) {
        what = cp932::Format(CP932("数字%dの要因番号(%d)が要因の数(%d)を超えています").c_str(), i + 1,
                             id, factorCount);
        return false;
      }
    }
  }
  return true;
}

// The draws after `from` up to `to` (from < to): the history's draws in that
// range, and one per draw number past the history's last draw.
long long DrawsBetween(const std::vector<int>& drawNos, int from, int to) {
  // With no history the sentinel makes the first part count nothing, and the result is simply to -
  // from.
  const int newest = drawNos.empty() ? INT32_MIN : drawNos.back();
  const int inTo = std::min(to, newest);
  long long n = 0;
  if (inTo > from) {
    // Counts the draws with from < number <= inTo. For a history of 1 to 10 without 7, from 5 and
    // to 12, this finds 6, 8, 9 and 10; the part below adds 11 and 12, which makes 6.
    n = std::upper_bound(drawNos.begin(), drawNos.end(), inTo) -
        std::upper_bound(drawNos.begin(), drawNos.end(), from);
  }
  const long long beyondFrom = std::max<long long>(from, newest);
  if (to > beyondFrom) n += to - beyondFrom;
  return n;
}

bool CheckAgainstHistory(const BfStore& store, const DrawTable& history, std::string& reason) {
  std::vector<int> drawNos;
  drawNos.reserve(history.size());
  for (const lottbl& d : history) drawNos.push_back(d.drawNo);
  const bool ordered = std::is_sorted(drawNos.begin(), drawNos.end());
  // The binary searches here and in DrawsBetween need rising numbers; only this copy is sorted,
  // not the caller's history.
  if (!ordered) std::sort(drawNos.begin(), drawNos.end());
  for (std::size_t i = 0; i < store.size(); ++i) {
    const int no = store[i].lastDrawNo;
    // Strictly rising numbers also guarantee from < to for the DrawsBetween calls in the second
    // loop.
    if (i > 0 && no <= store[i - 1].lastDrawNo) {
      reason = RecordFault(i, cp932::Format(CP932("最終回号(第%d回)が前の件の第%d回より後ではありません").c_str(),
                                            no, store[i - 1].lastDrawNo));
      return false;
    }
    // Only a number between the history's first and last draws can be shown to be absent; one
    // outside that range passes.
    if (!drawNos.empty() && no >= drawNos.front() && no <= drawNos.back() &&
        !std::binary_search(drawNos.begin(), drawNos.end(), no)) {
      reason = RecordFault(i, cp932::Format(CP932("最終回号(第%d回)が過去データにない回です").c_str(), no));
      return false;
    }
  }
  const int lastNo = store.empty() ? 0 : store.back().lastDrawNo;
  for (std::size_t i = 0; i < store.size(); ++i) {
    const bftest& r = store[i];
    // Forward tests reach up to the last record's draw, so the last record itself has none and
    // must hold zero hits and a zero balance.
    const long long draws = i + 1 == store.size() ? 0 : DrawsBetween(drawNos, r.lastDrawNo, lastNo);
    long long hits = 0;
    bool negative = false;
    for (std::int32_t h : r.forwardHits) {
      hits += h;
      // Tracked apart from the sum, because hits of 3 and -3 would cancel to a plausible 0.
      negative = negative || h < 0;
    }
    // At most one hit is allowed per draw, and a balance no lower than -200 per draw: over 3
    // draws, at most 3 hits and at least -600. There is no upper limit except being finite, and
    // that test is needed because NaN would pass the comparison with the lower bound.
    const bool impossible = negative || hits > draws || !std::isfinite(r.forwardBalance) ||
                            r.forwardBalance < -200.0 * static_cast<double>(draws) ||
                            (draws == 0 && r.forwardBalance != 0.0);
    if (impossible) {
      reason = RecordFault(
          i, i + 1 == store.size()
                 ? CP932("最後の件にフォワードテストの結果があります")
                 : cp932::Format(CP932("フォワードテストの結果がその後の%lld回では有り得ません").c_str(),
                                 draws));
      return false;
    }
  }
  return true;
}

}  // namespace

bool DecodeCheckedStore(std::string_view bytes, int game, bool calendar, const DrawTable& history,
                        BfStore& store, std::string& reason) {
  store.clear();
  reason.clear();
  if (bytes.empty()) return true;
  if (bytes.size() < 4) {
    reason = CP932("ファイルが4バイトより短いです");
    return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::int32_t count = le::LoadI32(p);
  if (count < 0) {
    reason = cp932::Format(CP932("件数(%d)が負の値です").c_str(), count);
    return false;
  }
  // Whole records only; a partial one at the end does not count, and surplus bytes are no fault.
  const std::uint64_t held = (bytes.size() - 4) / kBfRecordSize;
  if (static_cast<std::uint64_t>(count) > held) {
    reason = cp932::Format(CP932("件数(%d件)に対してファイルが短すぎます(%llu件分)").c_str(), count,
                           static_cast<unsigned long long>(held));
    return false;
  }
  const int g = game == 0 ? 0 : 1;
  const int factorCount =
      FactorCount(g, static_cast<int>(FactorWindowsOfGame(g).size()), calendar);
  // Records are gathered here and moved to the caller only after the last check, so every failure
  // leaves store empty.
  BfStore decoded;
  decoded.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const unsigned char* rec = p + 4 + kBfRecordSize * static_cast<std::size_t>(i);
    std::string what;
    // This must see the raw bytes, since ReadBfRecord clamps an excessive count and would hide the
    // fault.
    if (!CheckRawRecord(rec, factorCount, what)) {
      reason = RecordFault(static_cast<std::size_t>(i), what);
      return false;
    }
    decoded.push_back(ReadBfRecord(rec));
    // Compared with the reduced index g, so for any nonzero game the records must hold exactly 1.
    if (decoded.back().game != g) {
      reason = RecordFault(static_cast<std::size_t>(i),
                           cp932::Format(CP932("ゲーム(%d)がファイルのゲームと違います").c_str(),
                                         decoded.back().game));
      return false;
    }
  }
  if (!CheckAgainstHistory(decoded, history, reason)) return false;
  store = std::move(decoded);
  return true;
}

bool CheckStoreBytes(std::string_view bytes, int game, bool calendar, const DrawTable& history,
                     std::string& reason) {
  // The decoded records are dropped; going through the full decoder keeps both functions' verdicts
  // the same.
  BfStore store;
  return DecodeCheckedStore(bytes, game, calendar, history, store, reason);
}

}  // namespace orvex
