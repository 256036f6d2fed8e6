/*
 * Checks that CVerInfo reads the recorded version from the running program's own file, and gives
 * -1 for all three numbers when a file is missing, cut short or carries no version.
 */
#include "platform/ver_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "test_support.h"

namespace orvex {
namespace {

TEST(CVerInfo, ReadsTheVersionThisBuildRecords) {
  int major = -1, minor = -1, release = -1;
  ASSERT_EQ(std::sscanf(RecordedVersionText(), "%d.%d.%d", &major, &minor, &release), 3);
  // This test program links the unit, so it carries the note itself.
  const CVerInfo v("/proc/self/exe");
  EXPECT_EQ(v.GetMajor(), major);
  EXPECT_EQ(v.GetMinor(), minor);
  EXPECT_EQ(v.GetRelease(), release);
}

TEST(CVerInfo, FilesWithoutAVersionGiveMinusOne) {
  testing::TempDir dir;
  const std::string text = dir.file("plain.txt");
  std::ofstream(text) << "no ELF here";
  const std::string truncated = dir.file("short.elf");
  // The literal is split because E is a hex digit and would otherwise join the \x7f escape. The
  // file ends after six bytes, inside the ELF identification.
  std::ofstream(truncated) << "\x7f" "ELF\x02\x01";
  for (const std::string& name : {text, truncated, dir.file("missing"), std::string("/bin/sh")}) {
    const CVerInfo v(name);
    EXPECT_EQ(v.GetMajor(), -1) << name;
    EXPECT_EQ(v.GetMinor(), -1) << name;
    EXPECT_EQ(v.GetRelease(), -1) << name;
  }
}

}  // namespace
}  // namespace orvex
