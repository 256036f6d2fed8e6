// Checks of draws that come from outside (result pages, the maker's server)
// before they may join the local history.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/lottery.h"

namespace orvex {

// A draw is valid when its main numbers (game + 5) are distinct and within
// 1..highest, the bonus is within 1..highest and not a main number, the date
// fields form a real date that agrees with `ymd`, and no winner count, prize
// or carry-over is negative. With a previous draw, the draw number must be
// above and the date after the previous one's.
bool IsValidDraw(const lottbl& draw, int game, const lottbl* previous);

// Checks the bytes of a downloaded draw file of the game: size 4 + 64 * n
// with the count n in its header, every record decodes, draw numbers strictly
// ascending, every draw valid, and at least `minDraws` draws. False with a
// short reason otherwise.
bool CheckDrawFileBytes(std::string_view bytes, int game, int positionOffset,
                        std::size_t minDraws, std::string& reason);

}  // namespace orvex
