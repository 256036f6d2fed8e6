// The continuous test's safety for the user's back/forward-test stores.
//
// The continuous test runs the analysis with other look-back windows and
// renames and deletes the store files of the tested game as it goes. Before
// its first run the game's two stores ("bf5n.dat" and "bf5y.dat", or those of
// Loto6) are moved to backup names (the name + ".keep"); when the test ends,
// however it ends (a failure, an exception, the window closed), they are moved
// back over whatever the test left under their names, and a store that did
// not exist before is removed again. Each store's checksum file goes with it
// (engine/stores/store_sums.h: MoveStoreWithSums), and the test's checksum
// file goes when the user had no store. The test's own result files
// ("bf5n.dat0" and so on) stay.
#pragma once

#include <array>
#include <string>

namespace orvex {

class TestStoreGuard {
 public:
  explicit TestStoreGuard(int game);
  ~TestStoreGuard();  // Restore()
  TestStoreGuard(const TestStoreGuard&) = delete;
  TestStoreGuard& operator=(const TestStoreGuard&) = delete;

  // Moves the stores aside. Refused (false, nothing moved, a message through
  // Messages()) when a backup name exists already, which a test that did not
  // end cleanly leaves behind; a move that fails is undone and reported.
  bool SetAside();
  // Moves them back (once; later calls do nothing). A store that cannot be
  // moved back keeps its backup name and is reported.
  void Restore();

  // The backup name of a store file.
  static std::string BackupName(const std::string& store);

 private:
  struct Store {
    std::string name;
    bool existed = false;
  };
  std::array<Store, 2> stores_;
  bool active_ = false;
};

}  // namespace orvex
