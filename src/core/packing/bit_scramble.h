// Bit scrambles (unit Bits).
//
// A scramble flips a run of bits of every unit (a byte or a 32-bit
// little-endian word) and then rotates the unit right; unscrambling rotates
// left and flips the same run, which gives back the input exactly. The draw
// files hide their records with the word form; the packed containers and the
// cipher envelope use both forms.
//
// Parameters: `start` is the 1-based position of the lowest bit of the run of
// one bits, `width` the number of one bits, `rotation` a bit count. With
// `normalise` set they are first brought into the unit (U = 8 or 32):
//   r = start mod U; start = r + 1; width = width mod (U + 1 - r);
//   rotation = rotation mod U
// (remainders of truncating division; callers pass non-negative values).
//
// The mask is the run of `width` one bits whose lowest bit is bit start - 1
// (bit 0 = least significant), cut at the top of the unit. Two rules of the
// stored formats: in the word form a width of 32 (or more) gives an empty mask,
// in the byte form a width of 8 (or more) a full run up to the top of the byte.
// A start outside 1..U (possible only without normalisation) or a width below
// 1 gives an empty mask, and a rotation is taken modulo U.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex {

// The three parameters of a scramble, for the formats that derive them from
// their data.
struct ScrambleParams {
  int start;
  int width;
  int rotation;
};

// The byte form, on every byte of the buffer, in place. Returns `buffer`.
void* ScrambleBytes(void* buffer, std::size_t length, int start, int width, int rotation,
                    bool normalise);
void* UnscrambleBytes(void* buffer, std::size_t length, int start, int width, int rotation,
                      bool normalise);

// The word form, on each whole 32-bit little-endian word of the buffer
// (length / 4 words; trailing bytes stay as they are), in place.
void* ScrambleWords(void* buffer, std::size_t length, int start, int width, int rotation,
                    bool normalise);
void* UnscrambleWords(void* buffer, std::size_t length, int start, int width, int rotation,
                      bool normalise);

// The mask the scrambles use, after normalisation when asked (exposed for the
// formats that document their parameters).
uint8_t ByteScrambleMask(int start, int width, bool normalise);
uint32_t WordScrambleMask(int start, int width, bool normalise);

}  // namespace orvex
