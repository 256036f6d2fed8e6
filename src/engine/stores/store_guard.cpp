/*
 * Puts a game's two store files out of the way of a test that writes under the same names, and
 * puts them back afterwards. The constructor only works out the names; SetAside does the renames
 * and sets active_, and Restore, called directly or by the destructor, acts only while active_ is
 * set. What SetAside notes in each store's existed flag later decides whether Restore moves a
 * backup back or removes the file.
 */
#include "engine/stores/store_guard.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "engine/stores/bf_store.h"
#include "engine/stores/store_sums.h"

namespace orvex {

namespace fs = std::filesystem;

namespace {

void Report(const std::string& text) {
  MessageRequest r;
  r.caption = CP932("連続試験");
  r.text = text;
  r.icon = MsgIcon::Error;
  r.nonInteractive = MsgAnswer::Ok;
  Messages().Show(r);
}

bool Exists(const std::string& name) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(name, ec));
}

}  // namespace

TestStoreGuard::TestStoreGuard(int game) {
  stores_[0].name = BfFileName(game, false);
  stores_[1].name = BfFileName(game, true);
}

TestStoreGuard::~TestStoreGuard() { Restore(); }

std::string TestStoreGuard::BackupName(const std::string& store) { return store + ".keep"; }

bool TestStoreGuard::SetAside() {
  if (active_) return true;
  // Both backup names are looked up before the first rename, so a refusal here leaves both stores
  // untouched.
  for (const Store& s : stores_) {
    if (Exists(BackupName(s.name))) {
      Report(CP932("退避ファイル ") + cp932::FromUtf8(BackupName(s.name)) +
             CP932(" が既にあります。\n前回の連続試験の予想式ファイルを確認してから、削除または元の名前に戻して下さい。"));
      return false;
    }
  }
  for (std::size_t i = 0; i < stores_.size(); ++i) {
    Store& s = stores_[i];
    s.existed = Exists(s.name);
    if (!s.existed) continue;
    if (!MoveStoreWithSums(s.name, BackupName(s.name))) {
      s.existed = false;
      // Undo the moves made so far.
      for (std::size_t j = 0; j < i; ++j) {
        if (!stores_[j].existed) continue;
        MoveStoreWithSums(BackupName(stores_[j].name), stores_[j].name);
        stores_[j].existed = false;
      }
      Report(CP932("予想式ファイル ") + cp932::FromUtf8(s.name) + CP932(" を退避できませんでした。"));
      return false;
    }
  }
  active_ = true;
  return true;
}

void TestStoreGuard::Restore() {
  if (!active_) return;
  // Cleared first, so the destructor does nothing after an explicit Restore; a second pass would
  // delete a store made since then under a name that had none before.
  active_ = false;
  for (const Store& s : stores_) {
    if (s.existed) {
      // Replaces what the test left, its checksum file first.
      if (!MoveStoreWithSums(BackupName(s.name), s.name))
        Report(CP932("予想式ファイル ") + cp932::FromUtf8(s.name) + CP932(" を戻せませんでした。退避ファイル ") +
               cp932::FromUtf8(BackupName(s.name)) + CP932(" に残っています。"));
    } else {
      RemoveStoreWithSums(s.name);
    }
  }
}

}  // namespace orvex
