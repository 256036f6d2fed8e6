// Draw data files "OL5.dat" and "OL6.dat".
//
// One file per game, in the working folder (the program folder):
//
//   offset       width  content
//   0            4      record count n, 32-bit signed little-endian, plain
//   4 + 64 * i   64     record i: a PackedDraw, scrambled by ScrambleWords as
//                       sixteen 32-bit little-endian words with the parameters
//                       of DrawRecordScramble(i, offset)
//
// Nothing follows the last record; records are in table order (ascending draw
// number). The game is not stored: it comes from the file being read.
//
// PackedDraw, all integers signed little-endian:
//   0 draw number (2) | 2 reserved, 0 (2) | 4 yyyymmdd (4) | 8 year (2)
//   10 month (1) | 11 day (1) | 12 weekday (1) | 13 numbers 1..6 (1 each)
//   19 bonus (1) | 20 winners 1..5 (4 each) | 40 prizes 1..5 (4 each)
//   60 carry-over (4)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/draws/lottery.h"
#include "core/packing/bit_scramble.h"

namespace orvex {

constexpr std::size_t kPackedDrawSize = 64;
using PackedDraw = std::array<uint8_t, kPackedDrawSize>;

// The position offset the program always runs with. It selects the file names
// ("O" + base name) and is mixed into every record's scramble parameters; the
// main window's position choice and the collection use this one value. The
// draw files of the installation are written with it: changing it makes every
// existing draw file unreadable.
constexpr int kDrawFilePositionOffset = 3;

// Base names of the draw files per game ("L5", "L6").
std::string DrawFileBaseName(int game);
// "%s.dat" of the base name, with the prefix "O" when the offset is not 0:
// "OL5.dat"/"OL6.dat" for the program's offset, "L5.dat"/"L6.dat" for 0.
std::string DrawFileName(int positionOffset, const std::string& baseName);

// The word-scramble parameters of record `index` (0-based) of a draw file.
// With j = index + 7 * offset, the rule is a mixed-radix count
//   rotation = j % 31 + 1            (1..31, never 0)
//   start    = (j / 31) % 16         (normalised to the bit run's start 1..16)
//   width    = (j / 496) % 16 + 1    (1..16, within the word for every start)
// The values are already normal (the scramble's normalisation leaves them as
// they are), no record is left unscrambled (rotation is never 0), and the
// 7936 values of j from 0 to 7935 all give different parameters, so every
// record index up to 7914 is scrambled in its own way: Loto6, the game with
// more draws, reaches that number in about sixty years. Reader and writer
// share this rule; the installation's draw files are written with it.
ScrambleParams DrawRecordScramble(int index, int positionOffset);

// Packing keeps the low bits of the narrow fields; unpacking sign-extends every
// field to 32 bits and sets every field but `game`.
void PackDraw(const lottbl& draw, PackedDraw& packed);
void UnpackDraw(const PackedDraw& packed, lottbl& draw);

// True when every field fits its stored width: draw number and year in 16
// signed bits; month, day, weekday, the six numbers and the bonus in 8.
bool DrawFitsPackedForm(const lottbl& draw);
// Index of the first record that does not fit, -1 when all fit.
int FirstUnpackableDraw(const DrawTable& table);

// The largest draw file: draw numbers are 16-bit and rise from record to
// record, so a table holds at most 65536 draws.
constexpr std::size_t kMaxDrawFileSize = 4 + kPackedDrawSize * 65536;

// What ReadDrawTable found.
enum class DrawFileState {
  Missing,  // the file could not be read (missing, not a regular file, larger
            // than kMaxDrawFileSize, a read error): the table was left as it was
  Whole,    // the file held every record its count announced
  Short,    // the file ended early (or its count was unreadable or negative):
            // the table holds the whole records read
};

// Reads the draw file of a game into `table` (each record's game := `game`).
// A missing file leaves the table unchanged. Memory is reserved only for as
// many records as the file's size can hold, whatever its count says.
DrawFileState ReadDrawTable(DrawTable& table, int game, int positionOffset,
                            const std::string& baseName);

// Replaces the draw file with the table, atomically. Returns false, leaving
// the old file whole, when a value does not fit its stored width (nothing is
// written then) or when the file cannot be written.
bool WriteDrawTable(const DrawTable& table, int positionOffset, const std::string& baseName);

// The byte-level halves of the two routines above (for tools and tests).
// EncodeDrawFile does not check the widths.
std::string EncodeDrawFile(const DrawTable& table, int positionOffset);
DrawFileState DecodeDrawFile(std::string_view bytes, int game, int positionOffset,
                             DrawTable& table);
// Every whole record the bytes hold after the count, whatever the count says
// (a count lowered by hand or by damage hides records that are still there).
void DecodeWholeRecords(std::string_view bytes, int game, int positionOffset, DrawTable& table);

}  // namespace orvex
