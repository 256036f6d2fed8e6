/*
 * Merges draws a caller has added into the draw file as it stands now, holding the file's lock
 * until the function returns. The file is read again under the lock, extended with the caller's
 * draws that follow its last one, and written back unless nothing was added. The caller's table
 * changes only when the result is Saved.
 */
#include "core/draws/draw_file_update.h"

#include <cstring>

#include "core/draws/draw_checks.h"
#include "core/draws/draw_file.h"

namespace orvex {

namespace {

bool SameDraw(const lottbl& a, const lottbl& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameTable(const DrawTable& a, const DrawTable& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameDraw(a[i], b[i])) return false;
  return true;
}

}  // namespace

DrawSaveResult SaveAddedDraws(DrawTable& table, int game, int positionOffset,
                              const std::string& baseName, const LockWait& wait) {
  const std::string name = DrawFileName(positionOffset, baseName);
  FileLock lock;
  if (lock.Acquire(name, wait) == FileLock::GaveUp) return DrawSaveResult::Cancelled;
  DrawTable onDisk;
  DrawTableFault fault;
  DrawTable result;
  switch (ReadCheckedDrawTable(onDisk, game, positionOffset, baseName, fault, false)) {
    case DrawFileCheck::Missing:
      result = table;
      break;
    case DrawFileCheck::Failed:
      return DrawSaveResult::Refused;
    case DrawFileCheck::Passed:
      result = onDisk;
      for (const lottbl& d : table) {
        // Draws the file already has are skipped, so its own copy wins, and a gap in the numbers
        // ends the merge. With the file ending at 102 and the table holding 100 to 104, 103 and
        // 104 are appended.
        if (!result.empty() && d.drawNo <= result.back().drawNo) continue;
        if (!result.empty() && d.drawNo != result.back().drawNo + 1) break;
        result.push_back(d);
      }
      if (SameTable(result, onDisk)) {
        table = std::move(result);
        return DrawSaveResult::Saved;
      }
      break;
  }
  if (!WriteDrawTable(result, positionOffset, baseName)) return DrawSaveResult::Failed;
  table = std::move(result);
  return DrawSaveResult::Saved;
}

}  // namespace orvex
