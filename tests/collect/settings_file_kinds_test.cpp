// set.ini that is empty, random, a folder or a FIFO: the reads give the
// defaults (those of a missing file) without blocking (in a child under a time-out), and a folder or
// FIFO is never written.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "child_process.h"
#include "collect/net_settings.h"
#include "core/files/file_routines.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFileKinds, DefaultsWithoutBlockingAndNoWriteIntoAFolderOrFifo) {
  std::string random(2000, '\0');
  std::mt19937 rng(4);
  for (char& c : random) c = static_cast<char>(rng());
  enum Kind { File, Folder, Fifo };
  struct Case {
    const char* what;
    Kind kind;
    std::string bytes;
  };
  for (const Case& c : {Case{"zero length", File, ""}, Case{"random bytes", File, random},
                        Case{"a folder", Folder, ""}, Case{"a FIFO", Fifo, ""}}) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir, empty;  // `empty`: the defaults, from a missing set.ini
    const std::string ini = dir.file("set.ini");
    if (c.kind == File) testing::WriteFileBytes(ini, c.bytes);
    if (c.kind == Folder) fs::create_directory(ini);
    if (c.kind == Fifo) {
      ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
    }
    const int code = testing::RunInChild([&] {
      std::string value = "x";
      ReadSetting(ini, "Proxy", value);
      if (!value.empty()) return 10;
      const NetSettings read = LoadNetSettings(ini);
      const NetSettings defaults = LoadNetSettings(empty.file("set.ini"));
      if (read.isYmdErFl != defaults.isYmdErFl || read.ErrRetry != defaults.ErrRetry ||
          read.TempDir != defaults.TempDir || read.Proxy != defaults.Proxy ||
          read.ProxyPort != defaults.ProxyPort || read.Connect != defaults.Connect ||
          read.RasEntryName != defaults.RasEntryName || read.ReDialTimes != defaults.ReDialTimes)
        return 11;
      // A write goes into a regular file only.
      if (WriteSetting(ini, "Proxy", "p.example") != (c.kind == File)) return 12;
      return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fs::is_directory(ini), c.kind == Folder);
    EXPECT_EQ(fs::is_fifo(ini), c.kind == Fifo);
    if (c.kind == Folder) {
      EXPECT_TRUE(fs::is_empty(ini));
    }
  }
}

}  // namespace
}  // namespace orvex
