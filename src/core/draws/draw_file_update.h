// Saving draws added to a draw file without losing what another writer added
// meanwhile (a second collection, a batch run, a tool, the main window's save).
#pragma once

#include <string>

#include "core/draws/lottery.h"
#include "core/files/store_lock.h"

namespace orvex {

enum class DrawSaveResult {
  Saved,      // the file holds `table` (it already did: nothing written)
  Refused,    // the file on disk fails the draw-file check: nothing written
  Failed,     // it could not be written; the old file is whole
  Cancelled,  // the wait for the lock was given up: nothing written
};

// Saves `table`, the game's draws as this writer read them plus the draws it
// added at the end, as the game's draw file, holding the file's lock
// (FileLock, waiting as `wait` says) from the read to the write. Under the
// lock the file is read again and checked (CheckDrawFileImage, a future date
// allowed): a failing file is never built on; a missing one is written anew.
// When the file gained draws meanwhile, the draws of `table` after the file's
// last draw that continue it are appended to the file's draws, so what the
// other writer added stays. On Saved `table` holds what the file holds.
DrawSaveResult SaveAddedDraws(DrawTable& table, int game, int positionOffset,
                              const std::string& baseName, const LockWait& wait = {});

}  // namespace orvex
