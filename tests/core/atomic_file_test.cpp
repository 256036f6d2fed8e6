#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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
  if (::geteuid() != 0) {  // root ignores folder permissions
    const std::string f = dir.file("keep.dat");
    ASSERT_TRUE(WriteFileAtomically(f, "old"));
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(WriteFileAtomically(f, "new"));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(testing::ReadFileBytes(f), "old");
  }
}

}  // namespace
}  // namespace orvex
