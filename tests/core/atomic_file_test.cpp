/*
 * Exercises whole-file writes and the matching reads against real files in a temporary folder. A
 * successful write must replace the content byte for byte and leave one directory entry; a failed
 * one returns false. The read half makes a folder, a FIFO and a ten-byte file, then checks how
 * each reader accepts or refuses them.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "child_process.h"
#include "core/kv_file.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
  testing::TempDir dir;
  const std::string f = dir.file("a.dat");
  ASSERT_TRUE(WriteFileAtomically(f, "first"));
  // The explicit length 3 keeps the embedded NUL; a plain literal would stop after "x".
  ASSERT_TRUE(WriteFileAtomically(f, std::string("x\0y", 3)));
  EXPECT_EQ(testing::ReadFileBytes(f), std::string("x\0y", 3));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  // A leftover temporary would be counted as a second entry.
  EXPECT_EQ(entries, 1);
  std::string back;
  ASSERT_TRUE(ReadWholeFile(f, back));
  EXPECT_EQ(back.size(), 3u);
}

TEST(AtomicFile, FailureKeepsOldFile) {
  testing::TempDir dir;
  EXPECT_FALSE(WriteFileAtomically(dir.file("missing/sub/a.dat"), "x"));
  EXPECT_FALSE(WriteFileAtomically("", "x"));
  std::string back;
  EXPECT_FALSE(ReadWholeFile(dir.file("nope"), back));
  if (::geteuid() != 0) {  // root ignores folder permissions
    const std::string f = dir.file("keep.dat");
    ASSERT_TRUE(WriteFileAtomically(f, "old"));
    ::chmod(dir.path().c_str(), 0555);
    // Mode 0555 bars new names in the folder but not writes to keep.dat itself, so overwriting in
    // place would succeed here.
    EXPECT_FALSE(WriteFileAtomically(f, "new"));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(testing::ReadFileBytes(f), "old");
  }
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// Stored files are read only when regular and within the caller's limit; a
// FIFO is refused without blocking (in a child under a time-out).
TEST(StoredFileRead, RegularFilesOfBoundedSizeOnly) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir.file("ten"), "0123456789");
  std::filesystem::create_directory(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  // Each check has its own exit code, so a failure names its step.
  const int code = testing::RunInChild([&] {
    std::string bytes = "kept";
    if (ReadStoredFile(dir.file("missing"), bytes) != StoredFileRead::Missing) return 10;
    if (ReadStoredFile(dir.file("folder"), bytes) != StoredFileRead::NotRegular) return 11;
    if (ReadStoredFile(dir.file("fifo"), bytes) != StoredFileRead::NotRegular) return 12;
    // Ten bytes exceed a limit of 9, while the limit of 10 below is inclusive.
    if (ReadStoredFile(dir.file("ten"), bytes, 9) != StoredFileRead::TooLarge) return 13;
    // The four refusals above must leave the caller's buffer untouched.
    if (bytes != "kept") return 14;
    if (ReadStoredFile(dir.file("ten"), bytes, 10) != StoredFileRead::Ok || bytes != "0123456789")
      return 15;
    int size = 0;
    if (LoadFileBuffer(dir.file("fifo"), size) || size != -1) return 16;
    if (ReadWholeFile(dir.file("fifo"), bytes)) return 17;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace orvex
