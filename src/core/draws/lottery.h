// Draw records and the rules of the two games.
//
// A draw of either game is a `lottbl`: 25 signed 32-bit integers. The draws of
// one game form a `DrawTable`, ascending by draw number with at most one record
// per number. `DrawFields` is the text form of one draw: the row of the main
// window's grid, of clipboard and file copies and of the collection summary.
// All texts are CP932.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// Game index: every per-game value of the program is an array of two indexed
// by it.
constexpr int kMiniLoto = 0;
constexpr int kLoto6 = 1;
constexpr int kGameCount = 2;

// Weekdays as the program numbers them: 1 = Sunday .. 7 = Saturday.
constexpr int kSunday = 1;
constexpr int kMonday = 2;
constexpr int kTuesday = 3;
constexpr int kWednesday = 4;
constexpr int kThursday = 5;

// Draw-number boundary of the Loto6 draw days: while the last known draw is
// this one or earlier the next draw is on a Thursday, afterwards on a Monday
// or a Thursday.
constexpr int kLoto6LastThursdayOnlyDraw = 541;

// One draw of either game. A plain value: copied whole, never shared. Every
// record made by the routines here starts with all fields 0.
struct lottbl {
  int32_t game = 0;       // game index, 0 or 1
  int32_t drawNo = 0;     // draw number (回号)
  int32_t ymd = 0;        // draw date as yyyymmdd
  int32_t year = 0;       // four digits
  int32_t month = 0;      // 1..12
  int32_t day = 0;        // day of the month
  int32_t weekday = 0;    // 1 = Sunday .. 7 = Saturday
  int32_t numbers[6] = {};  // main numbers; MiniLoto uses the first five
  int32_t bonus = 0;
  int32_t winners[5] = {};  // winning tickets (口数) of classes 1..5
  int32_t prizes[5] = {};   // yen per winning ticket of classes 1..5
  int32_t carryOver = 0;    // Loto6 only

  bool operator==(const lottbl&) const = default;
};
static_assert(sizeof(lottbl) == 25 * sizeof(int32_t));

using DrawTable = std::vector<lottbl>;
using DrawFields = std::vector<std::string>;

// ---- Game rules -----------------------------------------------------------
// Every game index other than 0 is treated as Loto6, as `FieldsToDraw` does.

// "5" or "6": the first draw field, file names, batch argument.
std::string GameText(int game);
// Main numbers per draw: game + 5.
int MainNumberCount(int game);
// Highest number: 31 or 43.
int HighestNumber(int game);
// Prize classes: 4 or 5 (game + 4).
int PrizeClassCount(int game);
// Number of `DrawFields` texts: 20 or 24.
int DrawFieldCount(int game);

// Short heads (grid column headers, hint text) and long titles (chart series
// titles) of the `DrawFields` positions of a game; exactly as many entries as
// the game's `DrawFields`. Built once, on first use, and kept for the run.
const std::vector<std::string>& DrawColumnHeads(int game);
const std::vector<std::string>& DrawColumnTitles(int game);

// ---- Conversions ----------------------------------------------------------

// The text fields of a draw: 20 for game 0, 24 otherwise. `fields` is cleared
// first. Widths are minimum widths; a longer value is written whole.
void DrawToFields(const lottbl& draw, DrawFields& fields);
DrawFields DrawToFields(const lottbl& draw);

// The inverse of `DrawToFields`. Fields missing at the end count as empty
// texts; a text that is no whole decimal number gives 0. Only a field 0 of
// exactly "5" makes a MiniLoto record. The fields the game does not use
// (MiniLoto's sixth number, class 5 winners and prize) keep the values that
// `draw` had.
void FieldsToDraw(const DrawFields& fields, lottbl& draw);

// Sets the date fields of a draw from a calendar date: year, month and day as
// given, ymd and weekday as `DateToYmdInt` gives them (a year below 100 placed
// with the pivot 80). False, draw unchanged, when the date is no valid date.
bool SetDrawDate(lottbl& draw, int year, int month, int day);

// rows := one `DrawToFields` row per draw (resized to the table's length).
void TableToStringRows(const DrawTable& table, std::vector<DrawFields>& rows);
// table := resized to the number of rows (new records all zeros), record i
// filled from row i by `FieldsToDraw`.
void StringRowsToTable(const std::vector<DrawFields>& rows, DrawTable& table);

// Appends to `out` one record per draw number of `in`, in the order in which
// the numbers first appear in `in`: the first record of each number when
// `keepFirst` is set, the last one otherwise. Does not sort.
void UniqueDraws(const DrawTable& in, DrawTable& out, bool keepFirst);

// The one-line hint of a draw, e.g. "＃=5/00123回/2013/03/05/火/Ⅰ= 3/…/",
// ending with "/". Empty text on any failure.
std::string DrawHintText(const lottbl& draw);

// "2013年03月05日" for the record of the table with that draw number (the last
// one when there were several), "9999年99月99日" when there is none.
std::string DrawDateText(const DrawTable& table, int drawNo);

// Weekdays on which the next draw of a game is expected, given the number of
// the last draw known: MiniLoto {3}; Loto6 {5} up to draw 541, {2, 5} after.
std::vector<int> DrawWeekdays(int game, int lastDrawNo);

// The record of the upcoming draw after `last`: same game, draw number + 1, the
// date of the next weekday of the list, every other field 0. An empty list
// gives a copy of `last`. A last record whose date is no calendar date shows
// "YmdDifDay Error" or "yyyymmdd Error" (orvex::ShowMessage); the record is
// still returned.
lottbl MakeNextDrawRecord(const lottbl& last, const std::vector<int>& weekdays);

}  // namespace orvex
