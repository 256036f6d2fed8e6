// Reading the operator's result pages: the tables of parsed pages (see
// collect/html_parser.h) to draw records of one game.
//
// Two layouts are read:
//  - back numbers (the monthly archive): a table whose first row is a heading
//    of at least three cells, then three rows per draw;
//  - current month (the game's index page): tables whose first row has fewer
//    than three cells, eight rows per MiniLoto draw and eleven per Loto6 draw,
//    each a label cell and one or more value cells.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "collect/html_parser.h"
#include "core/draws/lottery.h"

namespace orvex {

// The draw being put together from the rows of one table. It starts cleared
// at the start of every table, so that the fields of an incomplete draw never
// end up in a record of another table, page or game. `dropped` marks a draw
// whose date was rejected: its remaining rows add nothing, and its last row
// clears the draw.
struct DrawUnderConstruction {
  lottbl draw{};
  bool dropped = false;
};

// All draws of the pages' tables for the game (0 MiniLoto, 1 Loto6): the
// output is emptied, filled, sorted by draw number (stable, so of two records
// with one draw number the first one read is kept) and left with one record
// per draw number. The tables of a page are read from the first one holding a
// cell that contains "回別" (from the first table when none does).
void DrawsFromPageTables(const std::vector<page>& pages, std::vector<lottbl>& out, int game);

// One row of a back-number table; row counts from 0 at the table's first row.
void ParseBackNumberRow(int game, int row, const std::vector<std::string>& cells,
                        DrawUnderConstruction& draw, std::vector<lottbl>& out);

// One row of a current-month table; row counts from 0 at the table's first row.
void ParseCurrentMonthRow(int game, int row, const std::vector<std::string>& cells,
                          DrawUnderConstruction& draw, std::vector<lottbl>& out);

// Every cell followed by the separator; with noTrailing the last separator is
// left off. An empty list gives "".
std::string JoinCells(const std::vector<std::string>& cells, char separator, bool noTrailing);
// The same as a NUL-terminated buffer; size counts its bytes with the NUL.
std::unique_ptr<char[]> JoinCellsToBuffer(const std::vector<std::string>& cells, int& size,
                                          char separator, bool noTrailing);

}  // namespace orvex
