/*
 * Decides whether draw data can be accepted, for one decoded draw or for a whole file image. The
 * file check goes from length to header count to decoding, then passes each draw with its
 * predecessor to the single-draw check. Both stop at the first violation, so the reason names the
 * first one met.
 */
#include "collect/draw_checks.h"

#include <cstdint>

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
    for (int j = 0; j < i; ++j) {
      if (d.numbers[j] == n) return false;
    }
    if (d.bonus == n) return false;
  }
  if (d.bonus < 1 || d.bonus > highest) return false;
  if (!IsValidDate(d.year, d.month, d.day)) return false;
  // Example: 5 March 2024 must carry ymd 20240305.
  if (d.ymd != d.year * 10000 + d.month * 100 + d.day) return false;
  for (int k = 0; k < 5; ++k) {
    if (d.winners[k] < 0 || d.prizes[k] < 0) return false;
  }
  if (d.carryOver < 0) return false;
  if (previous) {
    if (d.drawNo <= previous->drawNo) return false;
    if (d.ymd <= previous->ymd) return false;
  }
  return true;
}

bool CheckDrawFileBytes(std::string_view bytes, int game, int positionOffset,
                        std::size_t minDraws, std::string& reason) {
  reason.clear();
  // The length test comes first because the subtraction would wrap below 4 bytes and the count is
  // read from the first four. Two draws make 4 + 2 * 64 = 132 bytes.
  if (bytes.size() < 4 || (bytes.size() - 4) % kPackedDrawSize != 0) {
    reason = "size";
    return false;
  }
  const std::int32_t count = le::LoadI32(bytes.data());
  // A negative count is turned away before the cast could make it a huge unsigned value.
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
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!IsValidDraw(table[i], game, i ? &table[i - 1] : nullptr)) {
      reason = "draw " + std::to_string(table[i].drawNo);
      return false;
    }
  }
  if (table.size() < minDraws) {
    reason = "fewer draws";
    return false;
  }
  return true;
}

}  // namespace orvex
