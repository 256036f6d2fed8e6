// Checks of draws before they may join or stay in a draw history: draws read
// from result pages, downloaded or local draw files, and the main window's
// grid before a save.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/lottery.h"
#include "core/files/atomic_file.h"

namespace orvex {

// A draw is valid when its main numbers (game + 5) are distinct and within
// 1..highest, the bonus is within 1..highest and not a main number, the date
// fields form a real date that agrees with `ymd`, no winner count, prize or
// carry-over is negative, and the prize classes add up: a class of the game
// has winners exactly when its prize is above 0 (a class without a winner
// pays nothing; the carry-over is apart). With a previous draw, the draw
// number must be above and the date after the previous one's.
bool IsValidDraw(const lottbl& draw, int game, const lottbl* previous);

// The same test, naming the first fault: `field` := the `DrawFields`
// position of the value at fault, -1 when no field of the game shows it (a
// date that is no date, or whose `ymd` disagrees, names the field most likely
// typed wrong; a date not after the previous one names the year), `reason` :=
// a short Japanese text (CP932). On a valid draw `field` is -1 and `reason`
// is left as it was.
bool IsValidDraw(const lottbl& draw, int game, const lottbl* previous, int& field,
                 std::string& reason);

// True when the draw holds a real date after today's date of the program's
// clock (`CurrentClock()`, local). Such a draw cannot have been drawn yet.
bool IsFutureDraw(const lottbl& draw);

// The first fault of a draw table, as `CheckDrawTable` finds it.
enum class DrawFault {
  None,
  WrongGame,   // field 0 is not the table's game
  NotOfGame,   // holds numbers or classes the game does not have
  Invalid,     // fails IsValidDraw against the draw before it
  Weekday,     // the weekday field is not the date's weekday
  Future,      // dated after today (IsFutureDraw)
  NotPacked,   // a value too wide for its field in the draw file
  Size,        // the draw file does not end where its record count says
  Unreadable,  // the draw file is not a regular file, too large, or unreadable
};

struct DrawTableFault {
  DrawFault fault = DrawFault::None;
  std::size_t index = 0;  // the faulty draw's position in the table (0 for the
                          // faults of a whole file)
  int field = -1;         // the DrawFields position of the value at fault;
                          // -1 when no field of the game shows it
  std::string reason;     // a short Japanese text (CP932) naming the fault
};

// Checks a whole table of the game, oldest draw first: every draw is of the
// game, holds nothing the game does not have (for MiniLoto the sixth number
// and class 5 are 0; carry-over only for Loto6), is valid against the draw
// before it (so draw numbers and dates rise), has the weekday of its date,
// is not dated after today and fits the draw file's fields. With
// `checkFuture` false a future date is not a fault. Returns true when the
// table passes; otherwise `fault` names the first faulty draw.
bool CheckDrawTable(const DrawTable& table, int game, DrawTableFault* fault = nullptr,
                    bool checkFuture = true);

// What a repair of a damaged draw file does with one of its whole records.
enum class RecordFate {
  Kept,        // written as it is
  Weekday,     // written with the weekday of its date, its only fault
  Faulty,      // fails a check of its own (a date after today is none): left out
  OutOfOrder,  // passes its own checks, but no longest rising run holds it
  Conflict,    // one longest rising run holds it, another as long does not
  Duplicate,   // the same as a record written (the weekday aside): left out
};

struct RecordVerdict {
  RecordFate fate = RecordFate::Kept;
  // Why it is not written as it is (none when Kept; `index` is the record's
  // position): its own fault (Weekday, Faulty), or for OutOfOrder that it is
  // not in order after the record written before it, else that the record
  // written after it is not in order after it, else that more records follow
  // one another in its place.
  DrawTableFault fault;
  // Conflict: the records that the other longest runs hold in its place;
  // Duplicate: the record written.
  std::vector<std::size_t> with;
};

// The draws of `records` (a draw file's whole records, DecodeWholeRecords)
// that a repair writes. A record takes part when it passes the checks of
// CheckDrawTable on its own, a date after today's not counted (the clock may
// be wrong) and a wrong weekday mended from the date when that is its only
// fault. Runs are records in file order with rising draw numbers and dates;
// a record is written when every longest run holds it (so a record whose
// draw number or date rose by damage costs only itself), once when several
// records the same but for the weekday stand in its place. Records that some
// longest runs hold and others as long do not are a conflict: none of them
// is written, for the file does not tell which is right. The table returned
// passes CheckDrawTable but for dates after today; `verdicts` := one verdict
// per record.
DrawTable IntactDraws(const DrawTable& records, int game,
                      std::vector<RecordVerdict>* verdicts = nullptr);

// True when the two draws agree in every field but the game and the weekday.
bool SameDrawValues(const lottbl& a, const lottbl& b);

// THE check of a draw file's bytes, for the local files and the downloaded
// ones alike: the file ends where its count says (4 + 64 n bytes for the
// count n, n not negative), then CheckDrawTable of the decoded table. `table`
// receives the draws decoded (those the bytes hold, also when the check
// fails, so a caller can show what was read). True when the file passes;
// otherwise `fault` names the size or the first bad draw.
bool CheckDrawFileImage(std::string_view bytes, int game, int positionOffset, DrawTable& table,
                        DrawTableFault* fault = nullptr, bool checkFuture = true);

// Checks the bytes of a downloaded draw file of the game: CheckDrawFileImage,
// and at least `minDraws` draws. False with a short reason (CP932) otherwise.
bool CheckDrawFileBytes(std::string_view bytes, int game, int positionOffset,
                        std::size_t minDraws, std::string& reason);

// What ReadCheckedDrawTable found.
enum class DrawFileCheck {
  Missing,  // no such file: the table is left as it was
  Failed,   // read but failing, or not readable: `fault` says why
  Passed,
};

// Reads the local draw file of the game (DrawFileName of the offset and base
// name) and checks it with CheckDrawFileImage. Only a regular file of at most
// kMaxDrawFileSize bytes is read (a FIFO or a folder never blocks). On
// Failed the table holds what was read (nothing when the file could not be
// read) and `fault` names the first fault.
DrawFileCheck ReadCheckedDrawTable(DrawTable& table, int game, int positionOffset,
                                   const std::string& baseName, DrawTableFault& fault,
                                   bool checkFuture = true);

// The report of a failing draw file: "過去データファイル(" + name +
// ")が正しくありません。" and the fault on a line of its own (CP932).
std::string DrawFileFaultText(const std::string& fileName, const DrawTableFault& fault);

// How a failing draw file of the game is mended (CP932): replaced by a sound
// copy, or made again from a history CSV with the draw_csv tool.
std::string DrawFileRepairHint(const std::string& fileName, int game);

// The reason ReadCheckedDrawTable names for a draw file that could not be
// read as one (`state` not Ok nor Missing), CP932.
std::string UnreadableDrawFileReason(StoredFileRead state);

}  // namespace orvex
