#include "core/draws/draw_table_keeper.h"

#include <algorithm>

#include "core/draws/draw_checks.h"
#include "core/files/atomic_file.h"
#include "core/files/store_lock.h"
#include "core/packing/le_bytes.h"
#include "core/text/cp932.h"

namespace orvex {

namespace {

bool IsGame(int game) { return game == kMiniLoto || game == kLoto6; }

bool HalfWidthDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string HeadOf(int game, int position) {
  const std::vector<std::string>& heads = DrawColumnHeads(game);
  if (position < 0 || static_cast<std::size_t>(position) >= heads.size()) return std::string();
  return heads[position];
}

}  // namespace

int FirstEditableRow(int game) { return game == kMiniLoto ? 706 : 740; }

std::string SavedFileName(int game, int positionOffset) {
  return (positionOffset != 0 ? std::string("OL") : std::string("L")) + GameText(game) + ".DAT";
}

std::string SavedMessage(int game, int positionOffset) {
  return SavedFileName(game, positionOffset) + CP932("へ保存しました");
}

DrawTableKeeper::DrawTableKeeper(int positionOffset) : offset_(positionOffset) {}

DrawFileState DrawTableKeeper::Read(int game, DrawTable& table) {
  if (!IsGame(game)) return DrawFileState::Missing;
  Known& k = known_[game];
  k = Known{};
  k.seen = true;
  // The table comes from the very bytes remembered, so nothing written
  // between a read of the file and a second one can slip through.
  k.state = ReadStoredFile(DrawFileName(offset_, DrawFileBaseName(game)), k.bytes,
                           kMaxDrawFileSize);
  if (k.state != StoredFileRead::Ok) {
    k.bytes.clear();
    return DrawFileState::Missing;
  }
  DrawTable read;
  const DrawFileState state = DecodeDrawFile(k.bytes, game, offset_, read);
  table = std::move(read);
  return state;
}

bool DrawTableKeeper::Unchanged(int game) const {
  if (!IsGame(game)) return false;
  const Known& k = known_[game];
  if (!k.seen) return false;
  std::string now;
  const StoredFileRead state =
      ReadStoredFile(DrawFileName(offset_, DrawFileBaseName(game)), now, kMaxDrawFileSize);
  return state == k.state && (state != StoredFileRead::Ok || now == k.bytes);
}

void DrawTableKeeper::NoteDeletedRows(int game, int count) {
  if (IsGame(game) && count > 0) known_[game].deleted += count;
}

std::size_t DrawTableKeeper::DeletedDrawsMissing(int game, const DrawTable& table) const {
  const Known& k = known_[game];
  if (k.deleted <= 0) return 0;
  // A row deleted counts only for a draw of the file as read that the table
  // no longer holds: a row added and deleted in the same session was never
  // a draw of the file.
  DrawTable read;
  DecodeDrawFile(k.bytes, game, offset_, read);
  auto numbers = [](const DrawTable& t) {
    std::vector<int32_t> n;
    n.reserve(t.size());
    for (const lottbl& d : t) n.push_back(d.drawNo);
    std::sort(n.begin(), n.end());
    return n;
  };
  const std::vector<int32_t> before = numbers(read), now = numbers(table);
  // Each draw of the table stands for one draw of the file at most.
  std::size_t missing = 0;
  for (std::size_t i = 0, j = 0; i < before.size(); ++i) {
    while (j < now.size() && now[j] < before[i]) ++j;
    if (j < now.size() && now[j] == before[i]) {
      ++j;
    } else {
      ++missing;
    }
  }
  return std::min(missing, static_cast<std::size_t>(k.deleted));
}

bool DrawTableKeeper::LosesDraws(int game, const DrawTable& table, std::string& why) const {
  const Known& k = known_[game];
  if (!k.seen || k.state == StoredFileRead::Missing) return false;
  const std::string fileName = DrawFileName(offset_, DrawFileBaseName(game));
  DrawTableFault fault;
  if (k.state != StoredFileRead::Ok) {
    fault.reason = UnreadableDrawFileReason(k.state);
  } else {
    // The draws the file holds: its count, or the whole records it holds
    // when they are more.
    std::size_t held = 0;
    int32_t count = -1;
    if (k.bytes.size() >= 4) {
      count = le::LoadI32(reinterpret_cast<const uint8_t*>(k.bytes.data()));
      held = std::max<std::size_t>(count > 0 ? static_cast<std::size_t>(count) : 0,
                                   (k.bytes.size() - 4) / kPackedDrawSize);
    }
    if (held <= table.size()) return false;
    if (held <= table.size() + DeletedDrawsMissing(game, table)) return false;
    if (count >= 0 && k.bytes.size() == 4 + kPackedDrawSize * static_cast<std::size_t>(count)) {
      // A sound file, and a table that lost draws other than by deleted rows.
      why = cp932::Format(CP932("%sの%zu件より少ない%zu件は保存できません（過去データは行削除でのみ減らせます）。").c_str(),
                          fileName.c_str(), held, table.size());
      return true;
    }
    // The size check comes first: this names the count or the cut.
    DrawTable read;
    CheckDrawFileImage(k.bytes, game, offset_, read, &fault);
  }
  why = DrawFileFaultText(fileName, fault) + "\n" +
        CP932("このまま保存すると、画面に表示されていない過去データが失われます。") + "\n\n" +
        DrawFileRepairHint(fileName, game);
  return true;
}

SaveReport DrawTableKeeper::Save(int game, const DrawTable& table,
                                 const std::vector<DrawFields>* gridRows) {
  // The draw file's lock is held from the checks to the rename, so a
  // collection or a second instance writing the file meanwhile either
  // finishes first (and the file-changed check sees its draws) or waits for
  // this save. A lock file that cannot be made (a read-only folder) does not
  // stop the save: the write itself then reports the failure.
  FileLock lock;
  if (IsGame(game) &&
      lock.Acquire(DrawFileName(offset_, DrawFileBaseName(game)), LockWaiting) == FileLock::GaveUp) {
    SaveReport r;
    r.game = game;
    r.fileName = SavedFileName(game, offset_);
    r.outcome = SaveOutcome::Busy;
    return r;
  }
  return CheckAndWrite(game, table, gridRows);
}

SaveReport DrawTableKeeper::CheckAndWrite(int game, const DrawTable& table,
                                          const std::vector<DrawFields>* gridRows) {
  SaveReport r;
  r.game = game;
  r.fileName = SavedFileName(game, offset_);
  // `position`: the DrawFields position at fault (grid column - 1), -1 for none.
  auto refuse = [&](SaveOutcome outcome, std::size_t index, int position) {
    r.outcome = outcome;
    r.row = static_cast<int>(index) + 1;
    r.drawNo = index < table.size() ? table[index].drawNo : 0;
    r.columnHead = HeadOf(game, position);
    r.aboveEditable = r.row < FirstEditableRow(game);
    return r;
  };

  if (!IsGame(game)) {
    r.outcome = SaveOutcome::WriteFailed;
    return r;
  }
  if (gridRows) {
    for (std::size_t i = 0; i < gridRows->size(); ++i) {
      const DrawFields& cells = (*gridRows)[i];
      for (std::size_t j = 0; j < cells.size(); ++j) {
        if (!HalfWidthDigits(cp932::Trim(cells[j]))) {
          refuse(SaveOutcome::RefusedCell, i, static_cast<int>(j));
          r.reason = CP932("数字を半角文字で入力して下さい。");
          return r;
        }
      }
    }
  }
  std::string loss;
  if (LosesDraws(game, table, loss)) {
    // Judged on the file as last read: a file changed since then is asked
    // about first.
    r.outcome = Unchanged(game) ? SaveOutcome::RefusedFile : SaveOutcome::FileChanged;
    if (r.outcome == SaveOutcome::RefusedFile) r.reason = loss;
    return r;
  }
  DrawTableFault fault;
  if (!CheckDrawTable(table, game, &fault)) {
    refuse(SaveOutcome::RefusedDraw, fault.index, fault.field);
    r.reason = fault.reason;
    return r;
  }
  if (!Unchanged(game)) {
    r.outcome = SaveOutcome::FileChanged;
    return r;
  }
  if (!WriteDrawTable(table, offset_, DrawFileBaseName(game))) {
    r.outcome = SaveOutcome::WriteFailed;
    r.reason = WriteErrorText(LastWriteError());
    return r;
  }
  Known& k = known_[game];
  k.seen = true;
  k.state = StoredFileRead::Ok;
  k.bytes = EncodeDrawFile(table, offset_);
  k.deleted = 0;
  r.outcome = SaveOutcome::Saved;
  return r;
}

MessageRequest SaveReportRequest(const SaveReport& r) {
  MessageRequest q;
  q.icon = MsgIcon::Error;
  q.buttons = MsgButtons::Ok;
  q.nonInteractive = MsgAnswer::Ok;
  switch (r.outcome) {
    case SaveOutcome::Saved:
      q.icon = MsgIcon::Information;
      q.text = r.fileName + CP932("へ保存しました");
      break;
    case SaveOutcome::RefusedCell:
    case SaveOutcome::RefusedDraw: {
      q.text = r.fileName + CP932("へ保存しませんでした。") + "\n" +
               cp932::Format(CP932("%d行目").c_str(), r.row);
      if (!r.columnHead.empty()) q.text += " [" + r.columnHead + "]";
      q.text += "\n";
      if (r.outcome == SaveOutcome::RefusedCell) {
        q.text += cp932::Format(CP932("第%d回: ").c_str(), r.drawNo);
      }
      q.text += r.reason;
      if (r.aboveEditable) {
        q.text += "\n\n" + CP932("この行は画面では修正できません。") + r.fileName +
                  CP932("を正しいデータファイルに置き換えて下さい。");
      }
      break;
    }
    case SaveOutcome::RefusedFile:
      q.text = r.fileName + CP932("へ保存しませんでした。") + "\n" + r.reason;
      break;
    case SaveOutcome::FileChanged:
      q.icon = MsgIcon::Warning;
      q.buttons = MsgButtons::YesNo;
      q.nonInteractive = MsgAnswer::No;
      q.text = r.fileName + CP932("は、読み込んだ後に書き換えられています") +
               CP932("（データ収集や別に起動した本ソフトなど）。") + "\n" +
               CP932("このまま保存すると、その変更が失われるため保存しませんでした。") + "\n\n" +
               CP932("ファイルを読み込み直しますか？") + "\n" +
               CP932("「はい」: 読み込み直します（画面上の修正は破棄されます）。") + "\n" +
               CP932("「いいえ」: 画面上の修正をそのまま残します。");
      break;
    case SaveOutcome::Busy:
      q.icon = MsgIcon::Warning;
      q.text = r.fileName + CP932("を他のプログラムが更新中のため、保存しませんでした。") + "\n" +
               CP932("しばらくしてから保存し直して下さい。");
      break;
    case SaveOutcome::WriteFailed:
      q.text = r.fileName + CP932("へ保存できませんでした（書き込みに失敗しました）。") + "\n";
      if (!r.reason.empty()) q.text += r.reason + "\n";
      q.text += CP932("元のファイルはそのまま残っています。");
      break;
  }
  return q;
}

}  // namespace orvex
