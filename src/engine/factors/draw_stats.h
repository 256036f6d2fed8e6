// Statistics of the draws before one draw of a game's history.
//
// Each routine looks at the draws before position i of `draws` (a game's
// history, ascending by draw number; the factor tables pass the history with
// the upcoming draw appended). It returns true and writes its value, or false
// when there are too few earlier draws for the window N (or i lies beyond the
// history); the caller then stores the missing factor value. "The numbers of a
// draw" are its game + 5 main numbers and its bonus. None of the routines
// changes `draws` or reads the numbers of draw i itself.
#pragma once

#include <array>
#include <vector>

#include "core/draws/lottery.h"

namespace orvex {

// Sum over the numbers x of draw i - 1 of how many of the draws
// i - N - 1 .. i - 2 hold x. False when i < N + 1.
bool CountRepeatsInRecent(const DrawTable& draws, int game, int i, int n, int& count);

// Pairs (x, h) with x a number of draw i - 1 and h a number of the draws
// i - N - 1 .. i - 2 such that x = h - 1 (h > 1) or x = h + 1 (h below the
// highest number). False when i < N + 1.
bool CountNeighboursInRecent(const DrawTable& draws, int game, int i, int n, int& count);

// How many of the draws i - N .. i - 1 have a non-zero carry-over.
// False when i < N.
bool CountCarryOvers(const DrawTable& draws, int i, int n, int& count);

// Sum of all numbers of the draws i - N .. i - 1, divided by N (0 when N is
// 0). False when i < N.
bool MeanNumberSum(const DrawTable& draws, int game, int i, int n, double& mean);

// How many of the draws 0 .. last hold the number v. False when last < 0 or
// last is no position of `draws`.
bool CountValueSinceFirst(const DrawTable& draws, int game, int last, int v, int& count);

// How many of the draws i - N .. i - 1 hold the number v. False when i < N.
bool CountValueInRecent(const DrawTable& draws, int game, int i, int n, int v, int& count);

// Over the numbers of the draws i - N .. i - 1: occurrences of the decimal
// text of d in the decimal text of each number (11 counts twice for 1).
// False when i < N.
bool CountDigitInRecent(const DrawTable& draws, int game, int i, int n, int d, int& count);

// CountValueInRecent for every v of 1..max at once, into counts[v - 1]; one
// pass over the window. False (counts all 0) when i < N.
bool CountValuesInRecent(const DrawTable& draws, int game, int i, int n, int max,
                         std::vector<int>& counts);

// CountDigitInRecent for every digit 0..9 at once, into counts[d]; one pass
// over the window. False (counts all 0) when i < N.
bool CountDigitsInRecent(const DrawTable& draws, int game, int i, int n, std::array<int, 10>& counts);

}  // namespace orvex
