#include "core/files/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "child_process.h"
#include "core/files/file_routines.h"
#include "core/text/cp932.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
  testing::TempDir dir;
  const std::string f = dir.file("a.dat");
  ASSERT_TRUE(WriteFileAtomically(f, "first"));
  ASSERT_TRUE(WriteFileAtomically(f, std::string("x\0y", 3)));
  EXPECT_EQ(testing::ReadFileBytes(f), std::string("x\0y", 3));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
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
  // A folder that cannot be written (mode 0555; root writes in a child that
  // has given up root).
  const std::string f = dir.file("keep.dat");
  ASSERT_TRUE(WriteFileAtomically(f, "old"));
  ::chmod(dir.path().c_str(), 0555);
  const int code = testing::RunInChild([&] {
    if (!testing::DropRootInChild()) return 9;
    if (WriteFileAtomically(f, "new")) return 1;
    return LastWriteError() == EACCES ? 0 : 2;
  });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(code, 0) << "1: written, 2: another cause than EACCES, 9: root not given up";
  EXPECT_EQ(testing::ReadFileBytes(f), "old");
}

// A failed write names the system's cause: a folder in the file's place,
// the file size limit (SIGXFSZ ignored, in a child), a missing folder; a
// write that succeeds clears it.
TEST(AtomicFile, AFailureNamesTheSystemsCause) {
  testing::TempDir dir;
  const std::string folder = dir.file("held");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(CanReplaceFile(folder));
  EXPECT_EQ(LastWriteError(), kWriteErrorNotRegular);
  EXPECT_TRUE(WriteFileAtomically(dir.file("a.dat"), "x"));
  EXPECT_EQ(LastWriteError(), 0);
  EXPECT_EQ(WriteErrorText(0), "");
  EXPECT_FALSE(WriteFileAtomically(folder, "x"));
  EXPECT_EQ(LastWriteError(), kWriteErrorNotRegular);
  EXPECT_EQ(WriteErrorWords(LastWriteError()), "not a regular file");
  EXPECT_FALSE(WriteFileAtomically(dir.file("missing/a.dat"), "x"));
  EXPECT_EQ(WriteErrorWords(LastWriteError()), "No such file or directory");
  const int code = testing::RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (WriteFileAtomically(dir.file("big.dat"), std::string(4000, 'x'))) return 1;
    if (LastWriteError() != EFBIG) return 2;
    return cp932::ToUtf8(WriteErrorText(EFBIG)) == "ファイルが大きすぎます(File too large)" ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("big.dat")));
  EXPECT_EQ(cp932::ToUtf8(WriteErrorText(ENOSPC)), "ディスクの空きがありません(No space left on device)");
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
  const int code = testing::RunInChild([&] {
    std::string bytes = "kept";
    if (ReadStoredFile(dir.file("missing"), bytes) != StoredFileRead::Missing) return 10;
    if (ReadStoredFile(dir.file("folder"), bytes) != StoredFileRead::NotRegular) return 11;
    if (ReadStoredFile(dir.file("fifo"), bytes) != StoredFileRead::NotRegular) return 12;
    if (ReadStoredFile(dir.file("ten"), bytes, 9) != StoredFileRead::TooLarge) return 13;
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
