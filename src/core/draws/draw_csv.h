// Draw history as comma-separated text: the form in which the installation's
// draw history is kept and edited by the developer tool tools/draw_csv.
//
// The first line names the columns; the game's columns are
//   draw,date,n1..n5 (n6 for Loto6),bonus,win1..win4 (win5),
//   prize1..prize4 (prize5),carryover (Loto6 only)
// in any order. Dates are yyyy-mm-dd; the weekday comes from the date. Fields
// a game does not use are 0 in the records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/draws/lottery.h"

namespace orvex {

// The game's column names, in the order DrawTableToCsv writes them.
std::vector<std::string> DrawCsvColumns(int game);

// Parses the text into `table` (records of `game`, ascending draw numbers). A
// UTF-8 byte-order mark before the header is skipped.
// On failure returns false with `error` naming the line and the reason; the
// table is then left as it was.
bool DrawTableFromCsv(std::string_view csv, int game, DrawTable& table, std::string& error);

// The table as text with the game's columns, one line per draw, "\n" endings.
std::string DrawTableToCsv(const DrawTable& table, int game);

}  // namespace orvex
