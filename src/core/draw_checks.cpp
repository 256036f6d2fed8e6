/*
 * Checks lottery draws one by one, as a table and as the bytes of a draw file. CheckDrawFileBytes
 * tests size and count before decoding, then hands the table to CheckDrawTable, which applies the
 * per-draw rules and compares each draw with the one before it. Checking stops at the first fault,
 * so the order of the tests decides which reason is reported.
 */
#include "core/draw_checks.h"

#include <cstdint>

#include "core/clock.h"
#include "core/cp932.h"
#include "core/dates.h"
#include "core/draw_file.h"
#include "core/le_bytes.h"

namespace orvex {

bool IsValidDraw(const lottbl& d, int game, const lottbl* previous) {
  const int count = MainNumberCount(game);
  const int highest = HighestNumber(game);
  for (int i = 0; i < count; ++i) {
    int n = d.numbers[i];
    if (n < 1 || n > highest) return false;
    // Comparing with the earlier numbers is enough to find any duplicate; the numbers need not be
    // sorted.
    for (int j = 0; j < i; ++j) {
      if (d.numbers[j] == n) return false;
    }
    if (d.bonus == n) return false;
  }
  if (d.bonus < 1 || d.bonus > highest) return false;
  if (!IsValidDate(d.year, d.month, d.day)) return false;
  // The date as one number, 2024-03-05 being 20240305, so that comparing two ymd values compares
  // dates.
  if (d.ymd != d.year * 10000 + d.month * 100 + d.day) return false;
  for (int k = 0; k < 5; ++k) {
    if (d.winners[k] < 0 || d.prizes[k] < 0) return false;
  }
  if (d.carryOver < 0) return false;
  for (int k = 0; k < PrizeClassCount(game); ++k) {
    // Negatives are already excluded, so this demands that winners and prize are both zero or both
    // positive.
    if ((d.winners[k] > 0) != (d.prizes[k] > 0)) return false;
  }
  if (previous) {
    // Strictly greater: a repeated draw number or date fails, while gaps are allowed.
    if (d.drawNo <= previous->drawNo) return false;
    if (d.ymd <= previous->ymd) return false;
  }
  return true;
}

bool IsFutureDraw(const lottbl& d) {
  // An impossible date is reported as not future; rejecting it is left to IsValidDraw. Today's own
  // date is not future either.
  if (!IsValidDate(d.year, d.month, d.day)) return false;
  const LocalDateTime now = CurrentClock().Now();
  const int today = now.year * 10000 + now.month * 100 + now.day;
  return d.year * 10000 + d.month * 100 + d.day > today;
}

namespace {

// Fields a draw of the game never uses must stay 0.
bool HoldsOnlyItsGame(const lottbl& d, int game) {
  for (int i = MainNumberCount(game); i < 6; ++i) {
    if (d.numbers[i] != 0) return false;
  }
  for (int k = PrizeClassCount(game); k < 5; ++k) {
    if (d.winners[k] != 0 || d.prizes[k] != 0) return false;
  }
  // Only game 0 must have a zero carry-over; for other games IsValidDraw still refuses a negative
  // one.
  return game != 0 || d.carryOver == 0;
}

// The result is false in every case, so a caller can record the fault and return in one statement.
// A null out skips the recording.
bool Fail(DrawTableFault* out, DrawFault fault, std::size_t index, const lottbl& d, const char* what) {
  if (out) {
    out->fault = fault;
    out->index = index;
    out->reason = cp932::Format(CP932("第%d回: %s").c_str(), d.drawNo, what);
  }
  return false;
}

}  // namespace

bool CheckDrawTable(const DrawTable& table, int game, DrawTableFault* fault, bool checkFuture) {
  if (fault) *fault = DrawTableFault{};
  static const std::string wrongGame = CP932("ゲームが違います");
  static const std::string notOfGame = CP932("このゲームにない数字または等級があります");
  static const std::string invalid = CP932("数字・日付・当せん金のいずれかが正しくないか、回号または日付が前の回より後ではありません");
  static const std::string weekday = CP932("曜日が日付と合いません");
  static const std::string future = CP932("日付が今日より後です");
  static const std::string notPacked = CP932("値が大きすぎて保存できません");
  for (std::size_t i = 0; i < table.size(); ++i) {
    const lottbl& d = table[i];
    if (d.game != game) return Fail(fault, DrawFault::WrongGame, i, d, wrongGame.c_str());
    if (!HoldsOnlyItsGame(d, game)) return Fail(fault, DrawFault::NotOfGame, i, d, notOfGame.c_str());
    if (!IsValidDraw(d, game, i ? &table[i - 1] : nullptr)) {
      return Fail(fault, DrawFault::Invalid, i, d, invalid.c_str());
    }
    // Runs after IsValidDraw, so WeekdayOf receives a date already found valid.
    if (d.weekday != WeekdayOf(d.year, d.month, d.day)) {
      return Fail(fault, DrawFault::Weekday, i, d, weekday.c_str());
    }
    if (checkFuture && IsFutureDraw(d)) return Fail(fault, DrawFault::Future, i, d, future.c_str());
    if (!DrawFitsPackedForm(d)) return Fail(fault, DrawFault::NotPacked, i, d, notPacked.c_str());
  }
  return true;
}

bool CheckDrawFileBytes(std::string_view bytes, int game, int positionOffset,
                        std::size_t minDraws, std::string& reason) {
  reason.clear();
  // The test for 4 bytes comes first because the subtraction would wrap on a shorter input and the
  // count could not be loaded.
  if (bytes.size() < 4 || (bytes.size() - 4) % kPackedDrawSize != 0) {
    reason = "size";
    return false;
  }
  const std::int32_t count = le::LoadI32(bytes.data());
  if (count < 0 || static_cast<std::size_t>(count) != (bytes.size() - 4) / kPackedDrawSize) {
    reason = "count";
    return false;
  }
  DrawTable table;
  if (DecodeDrawFile(bytes, game, positionOffset, table) != DrawFileState::Whole ||
      table.size() != static_cast<std::size_t>(count)) {
    reason = "decode";
    return false;
  }
  DrawTableFault fault;
  if (!CheckDrawTable(table, game, &fault)) {
    // fault.index is a valid position here, since CheckDrawTable returns false only through Fail,
    // which fills it in.
    reason = "draw " + std::to_string(table[fault.index].drawNo);
    return false;
  }
  if (table.size() < minDraws) {
    reason = "fewer draws";
    return false;
  }
  return true;
}

}  // namespace orvex
