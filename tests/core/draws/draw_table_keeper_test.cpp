#include "core/draws/draw_table_keeper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "core/draws/draw_file.h"
#include "core/files/store_lock.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "draw_samples.h"
#include "test_support.h"

namespace orvex {
namespace {

// A program folder holding copies of the shipped draw files, entered for the
// test, with the clock on the evening of the draw after the last MiniLoto one
// (1331 on 2025-04-22): draw 1332 on Tuesday 2025-04-29.
class DrawTableKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"OL5.dat", "OL6.dat"}) {
      std::filesystem::copy_file(std::string(ORVEX_SOURCE_DIR) + "/data/" + name, dir_.file(name));
    }
    ASSERT_EQ(keeper_.Read(kMiniLoto, table_), DrawFileState::Whole);
    ASSERT_EQ(table_.back().drawNo, 1331);
    TableToStringRows(table_, rows_);
    original_ = testing::ReadFileBytes("OL5.dat");
  }

  // The grid's rows with the next draw typed in after the last one.
  std::vector<DrawFields> RowsWithNextDraw() const {
    std::vector<DrawFields> rows = rows_;
    rows.push_back(DrawToFields(testing::MakeDraw(kMiniLoto, 1332, 2025, 4, 29)));
    return rows;
  }

  static DrawTable TableOf(const std::vector<DrawFields>& rows) {
    DrawTable t;
    StringRowsToTable(rows, t);
    return t;
  }

  // The files of the folder but the lock files, which stay by design.
  std::set<std::string> FolderContent() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      if (e.path().extension() != ".lock") names.insert(e.path().filename().string());
    }
    return names;
  }

  testing::TempDir dir_{true};
  FixedClock clock_{{2025, 4, 29, 21, 0, 0, 0}};
  ScopedClock scoped_{clock_};
  DrawTableKeeper keeper_;
  DrawTable table_;
  std::vector<DrawFields> rows_;
  std::string original_;
};

TEST_F(DrawTableKeeperTest, EditedNewestDrawRoundTripsAndTheNextSaveNeedsNoRead) {
  std::vector<DrawFields> rows = RowsWithNextDraw();
  const DrawTable edited = TableOf(rows);
  SaveReport r = keeper_.Save(kMiniLoto, edited, &rows);
  ASSERT_EQ(r.outcome, SaveOutcome::Saved) << cp932::ToUtf8(r.reason);
  EXPECT_EQ(SavedMessage(kMiniLoto, kDrawFilePositionOffset), CP932("OL5.DATへ保存しました"));
  EXPECT_EQ(SavedMessage(kLoto6, 0), CP932("L6.DATへ保存しました"));

  DrawTable back;
  ASSERT_EQ(ReadDrawTable(back, kMiniLoto, kDrawFilePositionOffset, "L5"), DrawFileState::Whole);
  EXPECT_EQ(back, edited);
  // The keeper knows what it wrote: a second edit saves without a new read.
  rows.back()[15] = "1234";  // class 4 winners
  EXPECT_EQ(keeper_.Save(kMiniLoto, TableOf(rows), &rows).outcome, SaveOutcome::Saved);
  EXPECT_EQ(FolderContent(), (std::set<std::string>{"OL5.dat", "OL6.dat"}));
}

// Every refusal leaves the file byte-identical and names the grid row and the
// column at fault. The edits are made to the grid's texts, as the window's
// user makes them; the table is what the window parses from them.
TEST_F(DrawTableKeeperTest, RefusedSavesWriteNothingAndNameTheRow) {
  const int last = 1332;  // the grid row of the typed-in draw
  struct Case {
    const char* name;
    std::function<void(std::vector<DrawFields>&)> edit;
    SaveOutcome outcome;
    int row;
    std::string head;  // empty: no column named
    bool aboveEditable = false;
  };
  const std::vector<std::string>& heads = DrawColumnHeads(kMiniLoto);
  const std::vector<Case> cases = {
      {"an added empty draw", [](auto& r) { r.push_back(DrawFields(20)); },
       SaveOutcome::RefusedDraw, last + 1, heads[0]},
      {"a repeated draw number", [](auto& r) { r.back()[1] = "01331"; },
       SaveOutcome::RefusedDraw, last, heads[1]},
      {"a falling date", [](auto& r) { r.back()[4] = "15"; r.back()[5] = "3"; },
       SaveOutcome::RefusedDraw, last, heads[2]},
      {"a bonus equal to a main number", [](auto& r) { r.back()[11] = r.back()[8]; },
       SaveOutcome::RefusedDraw, last, heads[11]},
      {"a month of one digit", [](auto& r) { r.back()[3] = "4"; },
       SaveOutcome::RefusedDraw, last, heads[3]},
      {"a wrong weekday", [](auto& r) { r.back()[5] = "4"; },
       SaveOutcome::RefusedDraw, last, heads[5]},
      {"tomorrow's date", [](auto& r) { r.back()[4] = "30"; r.back()[5] = "4"; },
       SaveOutcome::RefusedDraw, last, heads[2]},
      {"a cell holding a full-width 3", [](auto& r) { r.back()[7] = CP932("３"); },
       SaveOutcome::RefusedCell, last, heads[7]},
      {"32 in MiniLoto", [](auto& r) { r.back()[9] = "32"; },
       SaveOutcome::RefusedDraw, last, heads[9]},
      {"a minus sign in an old row", [](auto& r) { r[99][12] = "-1"; },
       SaveOutcome::RefusedCell, 100, heads[12], true},
      {"an old draw spoiled", [](auto& r) { r[9][10] = r[9][6]; },
       SaveOutcome::RefusedDraw, 10, heads[10], true},
  };
  for (const Case& c : cases) {
    std::vector<DrawFields> rows = RowsWithNextDraw();
    c.edit(rows);
    const SaveReport r = keeper_.Save(kMiniLoto, TableOf(rows), &rows);
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    EXPECT_EQ(r.row, c.row) << c.name;
    EXPECT_EQ(cp932::ToUtf8(r.columnHead), cp932::ToUtf8(c.head)) << c.name;
    EXPECT_EQ(r.aboveEditable, c.aboveEditable) << c.name;
    const MessageRequest q = SaveReportRequest(r);
    const std::string text = cp932::ToUtf8(q.text);
    EXPECT_NE(text.find(std::to_string(c.row) + "行目 [" + cp932::ToUtf8(c.head) + "]"),
              std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find("OL5.DATへ保存しませんでした"), std::string::npos) << c.name;
    EXPECT_EQ(text.find("置き換えて") != std::string::npos, c.aboveEditable) << c.name;
    EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), original_) << c.name;
  }
  EXPECT_EQ(FolderContent(), (std::set<std::string>{"OL5.dat", "OL6.dat"}));
}

// A draw file holding more draws than were read from it (its count lowered
// by 5 with every record whole, or cut by one byte inside its last record) is
// never written over by what was read: the save names the file, its fault and
// the repair, and the file stays byte-identical. Deleted rows do not help,
// since the draws that were not read are still lost.
TEST_F(DrawTableKeeperTest, AFileHoldingMoreDrawsThanWereReadIsNotSavedShorter) {
  for (int game : {kMiniLoto, kLoto6}) {
    const std::string name = DrawFileName(kDrawFilePositionOffset, DrawFileBaseName(game));
    const std::string whole = testing::ReadFileBytes(name);
    const std::size_t n = (whole.size() - 4) / kPackedDrawSize;
    std::string lowered = whole;
    lowered[0] = static_cast<char>(lowered[0] - 5);
    const struct {
      const char* what;
      std::string bytes;
      std::size_t read;
    } cases[] = {{"count - 5", lowered, n - 5}, {"cut by one byte", whole.substr(0, whole.size() - 1), n - 1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(name + ", " + c.what);
      testing::WriteFileBytes(name, c.bytes);
      DrawTableKeeper keeper;
      DrawTable table;
      keeper.Read(game, table);
      ASSERT_EQ(table.size(), c.read);
      SaveReport r = keeper.Save(game, table);
      EXPECT_EQ(r.outcome, SaveOutcome::RefusedFile);
      const std::string g = GameText(game);
      const std::string text = cp932::ToUtf8(SaveReportRequest(r).text);
      EXPECT_EQ(text.rfind("OL" + g + ".DATへ保存しませんでした。\n過去データファイル(OL" + g +
                               ".dat)が正しくありません。\nファイルの大きさ(",
                           0),
                0u)
          << text;
      EXPECT_NE(text.find("OL" + g + ".datを正しいデータファイルに置き換えるか"), std::string::npos) << text;
      EXPECT_NE(text.find("draw_csv to-dat " + g), std::string::npos) << text;
      keeper.NoteDeletedRows(game, 3);
      table.resize(table.size() - 3);
      EXPECT_EQ(keeper.Save(game, table).outcome, SaveOutcome::RefusedFile);
      EXPECT_EQ(testing::ReadFileBytes(name), c.bytes);
    }
    testing::WriteFileBytes(name, whole);
  }
  EXPECT_EQ(FolderContent(), (std::set<std::string>{"OL5.dat", "OL6.dat"}));
}

// What may make a table shorter than its file: rows the user deleted, and
// nothing else. The draws cut off a file come back by typing them in again,
// which saves the file as it was; a file replaced meanwhile is asked about.
TEST_F(DrawTableKeeperTest, OnlyDeletedRowsOrRetypedDrawsLetASaveThrough) {
  DrawTable shorter(table_.begin(), table_.end() - 2);
  SaveReport r = keeper_.Save(kMiniLoto, shorter);
  EXPECT_EQ(r.outcome, SaveOutcome::RefusedFile);
  EXPECT_NE(cp932::ToUtf8(r.reason).find("1331件"), std::string::npos) << cp932::ToUtf8(r.reason);
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), original_);
  keeper_.NoteDeletedRows(kMiniLoto, 2);
  ASSERT_EQ(keeper_.Save(kMiniLoto, shorter).outcome, SaveOutcome::Saved);
  // The count of deleted rows goes with the save.
  shorter.pop_back();
  EXPECT_EQ(keeper_.Save(kMiniLoto, shorter).outcome, SaveOutcome::RefusedFile);

  testing::WriteFileBytes("OL5.dat", original_.substr(0, original_.size() - 1));
  DrawTable cut;
  keeper_.Read(kMiniLoto, cut);
  ASSERT_EQ(cut.size(), table_.size() - 1);
  cut.push_back(table_.back());
  ASSERT_EQ(keeper_.Save(kMiniLoto, cut).outcome, SaveOutcome::Saved);
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), original_);

  testing::WriteFileBytes("OL5.dat", original_.substr(0, original_.size() - 1));
  keeper_.Read(kMiniLoto, cut);
  testing::WriteFileBytes("OL5.dat", original_);
  EXPECT_EQ(keeper_.Save(kMiniLoto, cut).outcome, SaveOutcome::FileChanged);

  // A draw file that is no file is never written over.
  std::filesystem::remove("OL5.dat");
  std::filesystem::create_directory("OL5.dat");
  DrawTable none;
  keeper_.Read(kMiniLoto, none);
  r = keeper_.Save(kMiniLoto, none);
  EXPECT_EQ(r.outcome, SaveOutcome::RefusedFile);
  EXPECT_NE(cp932::ToUtf8(r.reason).find("通常のファイルではありません"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("OL5.dat"));
}

// A deleted row stands for a draw only when a draw of the file as read is
// missing from the table: rows added and deleted again in one session (the
// window counts every 行削除) never let a save drop the draws a lowered count
// hides, while real draws deleted still save.
TEST_F(DrawTableKeeperTest, RowsAddedAndDeletedAgainDoNotCountAsDeletedDraws) {
  std::string lowered = original_;
  lowered[0] = static_cast<char>(lowered[0] - 5);
  const struct {
    const char* what;
    std::string bytes;
    std::size_t dropped;  // real draws deleted from the end of the table
    int deleted;          // rows deleted in the window
    SaveOutcome outcome;
  } cases[] = {
      {"count - 5, a row added and deleted five times", lowered, 0, 5, SaveOutcome::RefusedFile},
      {"count - 5, one real draw and four added rows deleted", lowered, 1, 5, SaveOutcome::RefusedFile},
      {"five real draws deleted", original_, 5, 5, SaveOutcome::Saved},
      {"one real draw and two added rows deleted", original_, 1, 3, SaveOutcome::Saved},
      {"two real draws, one counted", original_, 2, 1, SaveOutcome::RefusedFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFileBytes("OL5.dat", c.bytes);
    DrawTableKeeper keeper;
    DrawTable table;
    keeper.Read(kMiniLoto, table);
    table.resize(table.size() - c.dropped);
    keeper.NoteDeletedRows(kMiniLoto, c.deleted);
    EXPECT_EQ(keeper.Save(kMiniLoto, table).outcome, c.outcome);
    DrawTable back;
    ReadDrawTable(back, kMiniLoto, kDrawFilePositionOffset, "L5");
    if (c.outcome == SaveOutcome::Saved) {
      EXPECT_EQ(back, table);
    } else {
      EXPECT_TRUE(testing::ReadFileBytes("OL5.dat") == c.bytes);  // byte-identical
    }
  }
}

// A draw file rewritten since the keeper read it (a collection, a batch run,
// another instance) is not overwritten; reading it again makes saving possible.
TEST_F(DrawTableKeeperTest, AFileChangedSinceTheReadIsNotOverwritten) {
  std::vector<DrawFields> rows = RowsWithNextDraw();
  DrawTable other = table_;
  other.push_back(testing::MakeDraw(kMiniLoto, 1332, 2025, 4, 29));
  other.back().winners[3] = 777;
  ASSERT_TRUE(WriteDrawTable(other, kDrawFilePositionOffset, "L5"));
  const std::string theirs = testing::ReadFileBytes("OL5.dat");

  EXPECT_FALSE(keeper_.Unchanged(kMiniLoto));
  const SaveReport r = keeper_.Save(kMiniLoto, TableOf(rows), &rows);
  EXPECT_EQ(r.outcome, SaveOutcome::FileChanged);
  const MessageRequest q = SaveReportRequest(r);
  EXPECT_EQ(q.buttons, MsgButtons::YesNo);
  EXPECT_EQ(q.nonInteractive, MsgAnswer::No);
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), theirs);

  DrawTable reread;
  ASSERT_EQ(keeper_.Read(kMiniLoto, reread), DrawFileState::Whole);
  EXPECT_EQ(reread, other);
  reread.back().winners[3] = 778;
  EXPECT_EQ(keeper_.Save(kMiniLoto, reread).outcome, SaveOutcome::Saved);

  // A game never read is never written, and a file removed since the read
  // counts as changed.
  DrawTableKeeper fresh;
  DrawTable six;
  EXPECT_EQ(fresh.Save(kLoto6, six).outcome, SaveOutcome::FileChanged);
  std::filesystem::remove("OL5.dat");
  EXPECT_EQ(keeper_.Save(kMiniLoto, reread).outcome, SaveOutcome::FileChanged);
  EXPECT_FALSE(std::filesystem::exists("OL5.dat"));
}

// A save waits for the draw file's lock; a wait given up writes nothing.
TEST_F(DrawTableKeeperTest, ASaveWaitsForTheDrawFileLock) {
  std::vector<DrawFields> rows = RowsWithNextDraw();
  const DrawTable edited = TableOf(rows);
  auto other = std::make_unique<FileLock>();
  ASSERT_EQ(other->Acquire("OL5.dat"), FileLock::Held);
  int polls = 0;
  keeper_.LockWaiting.keepWaiting = [&] { return ++polls < 3; };
  const SaveReport r = keeper_.Save(kMiniLoto, edited, &rows);
  EXPECT_EQ(r.outcome, SaveOutcome::Busy);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(SaveReportRequest(r).icon, MsgIcon::Warning);
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), original_);
  other.reset();
  EXPECT_EQ(keeper_.Save(kMiniLoto, edited, &rows).outcome, SaveOutcome::Saved);
}

// A write that fails (here: the file size limit, with SIGXFSZ ignored so the
// write reports the failure instead of killing the process) is reported, and
// the old file stays whole with no temporary file left. Run in a child, since
// CI runs as root and permissions cannot make the write fail.
TEST_F(DrawTableKeeperTest, AFailedWriteLeavesTheOldFileWhole) {
  std::vector<DrawFields> rows = RowsWithNextDraw();
  const DrawTable edited = TableOf(rows);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const SaveReport r = keeper_.Save(kMiniLoto, edited, &rows);
    const MessageRequest q = SaveReportRequest(r);
    // The system's cause is named.
    const std::string text = cp932::ToUtf8(q.text);
    const bool named = text.find("OL5.DATへ保存できませんでした") == 0 &&
                       text.find("\nファイルが大きすぎます(File too large)\n") != std::string::npos;
    _exit(r.outcome == SaveOutcome::WriteFailed && named ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing::ReadFileBytes("OL5.dat"), original_);
  EXPECT_EQ(FolderContent(), (std::set<std::string>{"OL5.dat", "OL6.dat"}));
  // The keeper in this process still saves.
  EXPECT_EQ(keeper_.Save(kMiniLoto, edited, &rows).outcome, SaveOutcome::Saved);
}

}  // namespace
}  // namespace orvex
