// The checked save of the draw tables that the main window shows and edits.
// The save holds the draw file's lock (core/files/store_lock.h) from its first check
// to the rename.
//
// The keeper remembers, per game, the bytes of the draw file as the window
// last read or wrote them. A save writes nothing unless
//   - every grid cell of the shown game holds half-width digits only,
//   - the table loses no draw the file holds: the file's draws (the larger of
//     its count and the whole records its size holds) are no more than the
//     table's draws and the rows the user deleted since the read, these
//     counted only up to the draws read from the file that the table no
//     longer holds (a row added and deleted again is no draw of the file). A file
//     whose count was lowered or that was cut inside a record reads short,
//     and writing what was read would drop its last draws for good; a file
//     that exists but could not be read is never written over either,
//   - the whole table passes CheckDrawTable (game, valid against the previous
//     draw, weekday, not after today, fits the file's fields), and
//   - the file on disk is still what was last read or written: a batch run
//     from cron, a collection or a second instance may have added draws since,
//     and writing the older table would lose them.
// A file whose draws fail the check but whose size and count agree is mended
// in the grid (its newest rows) and saved once every draw passes.
// The write itself is WriteDrawTable's atomic replacement, and its result is
// checked. The keeper shows nothing: the caller turns the report into
// messages (SaveReportRequest) and the success pop-up (SavedMessage).
#pragma once

#include <string>
#include <vector>

#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"
#include "core/files/atomic_file.h"
#include "core/files/store_lock.h"
#include "core/messages/message_sink.h"

namespace orvex {

// The first grid row (row 0 holds the heads, row r draw r - 1) that the main
// window lets the user edit: 706 for MiniLoto, 740 for Loto6. The rows above
// it hold the older draws, which only a replaced draw file can mend.
int FirstEditableRow(int game);

enum class SaveOutcome {
  Saved,
  RefusedCell,  // a grid cell holds more than half-width digits
  RefusedDraw,  // a draw fails the table check
  RefusedFile,  // the draw file holds draws the table would lose, or could
                // not be read: only a sound file mends it
  FileChanged,  // the draw file is not what the window last read or wrote
  Busy,         // the wait for the draw file's lock was given up
  WriteFailed,  // the draw file could not be replaced; the old one is whole
};

struct SaveReport {
  SaveOutcome outcome = SaveOutcome::Saved;
  int game = 0;
  std::string fileName;    // "OL5.DAT" / "OL6.DAT" as the messages show it
  // For a refusal: the grid row (draw position + 1), the draw number, the
  // head of the grid column at fault (empty when no column shows the value)
  // and the reason (CP932). For a draw the reason begins with "第N回: ". For
  // RefusedFile the reason names the file, its fault and the repair; for
  // WriteFailed it is the system's cause (WriteErrorText), when known.
  int row = 0;
  int drawNo = 0;
  std::string columnHead;
  std::string reason;
  bool aboveEditable = false;  // the row lies above FirstEditableRow
};

class DrawTableKeeper {
 public:
  explicit DrawTableKeeper(int positionOffset = kDrawFilePositionOffset);

  // Reads the game's draw file into `table` as ReadDrawTable does (a file
  // that cannot be read, missing or not a regular file of at most
  // kMaxDrawFileSize bytes, leaves the table as it was) and remembers what
  // was read.
  DrawFileState Read(int game, DrawTable& table);

  // True when the game's draw file is still what Read or Save last saw (a
  // file that could not be read counts when it could not be read in the same
  // way then). False before the first Read of the game.
  bool Unchanged(int game) const;

  // The checked save of `table` as the game's draw file. `gridRows`, when
  // given, are the grid's cells of the shown game (row i = grid row i + 1,
  // cell j = grid column j + 1), each tested after trimming. Checks in the
  // order cells, draws the file holds, table, file on disk; nothing is
  // written on any refusal.
  SaveReport Save(int game, const DrawTable& table,
                  const std::vector<DrawFields>* gridRows = nullptr);

  // Notes that the user deleted `count` rows of the game's table (行削除, or
  // the data limit): a save may then write that many draws fewer than the
  // file holds. Forgotten by the next Read and by a save that writes.
  void NoteDeletedRows(int game, int count);

  int PositionOffset() const { return offset_; }

  // How a save waits for the draw file's lock (core/files/store_lock.h) while another
  // writer holds it: by default without limit (batch runs, tools); a window
  // serves its events between attempts and may give up (outcome Busy).
  LockWait LockWaiting;

 private:
  struct Known {
    bool seen = false;     // Read or Save has run for the game
    StoredFileRead state = StoredFileRead::Missing;  // how the file was read then
    std::string bytes;                               // its content then (when read)
    int deleted = 0;       // rows deleted by the user since then
  };
  SaveReport CheckAndWrite(int game, const DrawTable& table,
                           const std::vector<DrawFields>* gridRows);
  // True when writing `table` would drop draws of the file as last read, or
  // the file could not be read; `why` := the refusal's text.
  bool LosesDraws(int game, const DrawTable& table, std::string& why) const;
  // The rows deleted since the read that stand for draws of the file as last
  // read or written: at most as many as those draws missing from `table`
  // (matched by draw number).
  std::size_t DeletedDrawsMissing(int game, const DrawTable& table) const;

  int offset_;
  Known known_[kGameCount];
};

// The file name as the save messages show it: "OL5.DAT", or "L5.DAT" with
// the position offset 0.
std::string SavedFileName(int game, int positionOffset);
// The success text: "OL5.DATへ保存しました".
std::string SavedMessage(int game, int positionOffset);

// The message box of a save that wrote nothing (any outcome but Saved): the
// refusals and the failed write are errors with an OK button, a given-up wait
// for the lock a warning; the changed file
// asks whether to read the file again (Yes reads it and drops the edits; the
// non-interactive answer is No, which keeps them).
MessageRequest SaveReportRequest(const SaveReport& report);

}  // namespace orvex
