/*
 * Checks what a killed writer leaves behind and what the clean-up at the next start may remove. A
 * child process writes a file and is killed at a chosen step, then the parent looks at the folder
 * and runs the clean-up. Temporaries and page folders in use are held through an open descriptor,
 * and the clean-up must pass them over until it is closed.
 */
#include "core/files/held_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "child_process.h"
#include "core/files/atomic_file.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// Directory order is not fixed, so the names go into a set that can be compared as a whole.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

int Temporaries(const std::string& folder) {
  int n = 0;
  // rfind with position 0 matches only at the start of the name, and each match adds 1.
  for (const std::string& name : Listing(folder)) n += name.rfind(".orvex-tmp-", 0) == 0;
  return n;
}

// The step is a global because the probe is a plain function that receives nothing but the current
// step. It must be set before the child starts.
AtomicWriteStep g_killAt;
void KillAt(AtomicWriteStep step) {
  // SIGKILL cannot be caught, so no destructor or handler gets to tidy up.
  if (step == g_killAt) ::kill(::getpid(), SIGKILL);
}

// A writer killed after each step of the atomic write leaves the old file or
// the new one, whole, and at most a temporary that the next start removes.
TEST(HeldFiles, KilledWritesLeaveTheOldOrNewFileAndNoTemporaryAfterTheCleanUp) {
  // Different letters and lengths make a mixed or cut file show up in the comparison.
  const std::string oldBytes(100000, 'o');
  const std::string newBytes(150000, 'n');
  struct Case {
    AtomicWriteStep step;
    bool renamed;
  };
  for (const Case c : {Case{AtomicWriteStep::TemporaryMade, false}, Case{AtomicWriteStep::HalfWritten, false},
                       Case{AtomicWriteStep::Synced, false}, Case{AtomicWriteStep::Renamed, true},
                       Case{AtomicWriteStep::BeforeFolderSync, true}}) {
    SCOPED_TRACE(static_cast<int>(c.step));
    testing::TempDir dir;
    const std::string file = dir.file("OL5.dat");
    testing::WriteFileBytes(file, oldBytes);
    g_killAt = c.step;
    const int code = testing::RunInChild([&] {
      // Set in the child only, so writes in the parent are not killed.
      SetAtomicWriteProbe(KillAt);
      WriteFileAtomically(file, newBytes);
      return 0;
    });
    // A child that ends normally would give 0, which would mean the probe never reached its step.
    EXPECT_EQ(code, 128 + SIGKILL);
    EXPECT_EQ(testing::ReadFileBytes(file), c.renamed ? newBytes : oldBytes);
    // Until the rename, the new bytes sit under the temporary name. The rename takes that name
    // away, so nothing is left to clean up afterwards.
    EXPECT_EQ(Temporaries(dir.path().string()), c.renamed ? 0 : 1);
    EXPECT_EQ(RemoveLeftoverFiles(dir.path().string()), c.renamed ? 0 : 1);
    EXPECT_EQ(Listing(dir.path().string()), std::set<std::string>{"OL5.dat"});
  }
}

// The clean-up takes only leftovers nobody holds, never lock files or other
// names; the page folders likewise.
TEST(HeldFiles, CleanUpLeavesHeldFilesLockFilesAndOtherNames) {
  testing::TempDir dir;
  const auto make = [&](const std::string& name) {
    const std::string path = dir.file(name);
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  };
  const int heldTmp = make(".orvex-tmp-held01");
  const int heldDownload = make("~3");
  ASSERT_TRUE(HoldTemporary(heldTmp, dir.file(".orvex-tmp-held01")));
  ASSERT_TRUE(HoldTemporary(heldDownload, dir.file("~3")));
  for (const char* name : {".orvex-tmp-old001", "~4", "~12", "~x", "~", "OL5.dat", "OL5.dat.lock",
                           "bf5n.dat.lock", "kv_auto.lock", "orvex-batch.lock", ".orvex-tmp-"})
    ::close(make(name));
  fs::create_directory(dir.file("~7"));  // a folder is no leftover file
  // The three are .orvex-tmp-old001, ~4 and ~12. A bare prefix, or a tilde without a number after
  // it, does not count as a leftover.
  EXPECT_EQ(RemoveLeftoverFiles(dir.path().string()), 3);
  EXPECT_EQ(Listing(dir.path().string()),
            (std::set<std::string>{".orvex-tmp-held01", "~3", "~x", "~", "~7", "OL5.dat", "OL5.dat.lock",
                                   "bf5n.dat.lock", "kv_auto.lock", "orvex-batch.lock", ".orvex-tmp-"}));
  ::close(heldTmp);
  ::close(heldDownload);
  // Closing the descriptors ended the hold, so the two names spared before are now removed.
  EXPECT_EQ(RemoveLeftoverFiles(dir.path().string()), 2);

  fs::create_directory(dir.file("orvex-pages-held01"));
  fs::create_directory(dir.file("orvex-pages-old001"));
  testing::WriteFileBytes(dir.file("orvex-pages-old001/~1"), "page");
  fs::create_directory(dir.file("other"));
  // The descriptor has to stay open as long as the folder is in use.
  const int folder = HoldFolder(dir.file("orvex-pages-held01"));
  ASSERT_GE(folder, 0);
  // The old folder still has a page in it, so its content must be deleted along with it.
  EXPECT_EQ(RemoveLeftoverPageFolders(dir.path().string()), 1);
  EXPECT_TRUE(fs::exists(dir.file("orvex-pages-held01")));
  EXPECT_FALSE(fs::exists(dir.file("orvex-pages-old001")));
  EXPECT_TRUE(fs::exists(dir.file("other")));
  ::close(folder);
  EXPECT_EQ(RemoveLeftoverPageFolders(dir.path().string()), 1);
}

// A maker whose temporary was taken away before it locked it sees so.
TEST(HeldFiles, HoldingChecksTheNameStillNamesTheFile) {
  testing::TempDir dir;
  const std::string path = dir.file(".orvex-tmp-abc123");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::unlink(path.c_str());
  EXPECT_FALSE(HoldTemporary(fd, path));
  testing::WriteFileBytes(path, "someone else's");
  // The name exists again but belongs to another file, so checking for existence is not enough.
  // The open descriptor keeps the first file alive, and the two can be told apart.
  EXPECT_FALSE(HoldTemporary(fd, path));
  ::close(fd);
}

}  // namespace
}  // namespace orvex
