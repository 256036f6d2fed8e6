/*
 * Checks the file helpers: settings kept as name=value lines, tables and buffers saved whole, page
 * charset detection, a status log, path splitting, and volume, time and attribute queries. Tests
 * that touch the disk work in a fresh temporary folder, and many compare the exact bytes left
 * behind, so line ends and blanks matter. Output variables are often filled with a marker value
 * first, to show whether a call overwrites them, also when it fails. Several path cases use 表,
 * whose second CP932 byte equals a backslash, to make sure paths are walked by character and not
 * by byte.
 */
#include "core/files/file_routines.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "test_support.h"

namespace orvex {
namespace {

using orvex::testing::ReadFileBytes;
using orvex::testing::TempDir;
using orvex::testing::WriteFileBytes;
using Lines = std::vector<std::string>;

// ---- Settings ----------------------------------------------------------------

TEST(Settings, ReadingAMissingFileCreatesItEmpty) {
  TempDir dir(true);
  std::string v = "old";
  // The call succeeds although the key is not there, so the return value tells that the file could
  // be used, not that the setting was found. The old text must still be cleared.
  EXPECT_TRUE(ReadSetting("set.ini", "Sep", v));
  EXPECT_EQ(v, "");
  ASSERT_TRUE(std::filesystem::exists("set.ini"));
  EXPECT_EQ(std::filesystem::file_size("set.ini"), 0u);
}

TEST(Settings, ReadsTrimmedValuesOfSettingLinesOnly) {
  TempDir dir(true);
  // Three kinds of line end are mixed here. The lone \r after Lonely must end that line, or sep
  // would not be found as a name of its own.
  WriteFileBytes("set.ini",
                 "// Sep=comma\r\n Sep = tab \r\n=x\nLonely\rsep=lower\nA= a=b \n Blank=\n");
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"Sep", "tab"},   // the comment does not count; name and value trimmed
      {" Sep ", "tab"}, // the key is trimmed too
      {"", ""},         // a line beginning with "=" is no setting line
      {"Lonely", ""},   // no "=": ignored
      {"sep", "lower"}, // names are case-sensitive
      {"A", "a=b"},     // the value runs from the first "="
      {"Blank", ""},
      {"Missing", ""},
  };
  for (const auto& c : cases) {
    std::string v;
    EXPECT_TRUE(ReadSetting("set.ini", c.key, v));
    EXPECT_EQ(v, c.value) << c.key;
  }
}

TEST(Settings, WriteKeepsTheNameAndOtherLines) {
  TempDir dir(true);
  WriteFileBytes("set.ini", "// Sep=comma\n Sep = tab \nLonely\nsep=lower\n");
  EXPECT_TRUE(WriteSetting("set.ini", "Sep", "comma"));
  // The text before "=" stays as it stood, blanks included, and what follows is replaced without
  // padding. Lines that are not touched keep their text, but their ends all become \r\n.
  EXPECT_EQ(ReadFileBytes("set.ini"), "// Sep=comma\r\n Sep =comma\r\nLonely\r\nsep=lower\r\n");
  // An empty value leaves one blank so the line stays a setting line.
  EXPECT_TRUE(WriteSetting("set.ini", "Sep", "  "));
  // The value of two blanks is trimmed to nothing and written as a single blank.
  EXPECT_EQ(ReadFileBytes("set.ini"), "// Sep=comma\r\n Sep = \r\nLonely\r\nsep=lower\r\n");
  std::string v = "x";
  ReadSetting("set.ini", "Sep", v);
  EXPECT_EQ(v, "");
  // A new key is appended as written; with an empty value the line ends in "=".
  EXPECT_TRUE(WriteSetting("set.ini", "k", ""));
  EXPECT_TRUE(WriteSetting("set.ini", "New", " v "));
  // The value " v " is trimmed before it is stored.
  EXPECT_EQ(ReadFileBytes("set.ini"),
            "// Sep=comma\r\n Sep = \r\nLonely\r\nsep=lower\r\nk=\r\nNew=v\r\n");
}

TEST(Settings, CaseSensitiveNamesAppendASecondLine) {
  TempDir dir(true);
  WriteFileBytes("set.ini", "sep=comma\r\n");
  // The lower-case line does not match, so it is kept and the new name goes to the end.
  EXPECT_TRUE(WriteSetting("set.ini", "Sep", "tab"));
  EXPECT_EQ(ReadFileBytes("set.ini"), "sep=comma\r\nSep=tab\r\n");
}

TEST(Settings, LineBreaksInAValueAreDropped) {
  TempDir dir(true);
  // Kept breaks would split the value, and "b=c" would become a setting line of its own. Dropping
  // them joins the parts to "ab=cd", which reads back whole because only the first "=" separates.
  EXPECT_TRUE(WriteSetting("set.ini", "Proxy", "a\r\nb=c\nd"));
  EXPECT_TRUE(WriteSetting("set.ini", "Next", "1"));
  EXPECT_EQ(ReadFileBytes("set.ini"), "Proxy=ab=cd\r\nNext=1\r\n");
  std::string v;
  ReadSetting("set.ini", "Proxy", v);
  EXPECT_EQ(v, "ab=cd");
}

TEST(Settings, Integers) {
  TempDir dir(true);
  WriteFileBytes("set.ini", "Bad=12x\nNeg= -5\n");
  int v = 7;
  // Unlike ReadSetting, the integer form returns false when the key is missing. The value is still
  // set to 0.
  EXPECT_FALSE(ReadSettingInt("set.ini", "Missing", v));
  EXPECT_EQ(v, 0);
  v = 7;
  // The key exists, so the result is true, but "12x" is not a number as a whole and gives 0, not
  // 12.
  EXPECT_TRUE(ReadSettingInt("set.ini", "Bad", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(ReadSettingInt("set.ini", "Neg", v));
  EXPECT_EQ(v, -5);
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int as a
  // literal.
  EXPECT_TRUE(WriteSettingInt("set.ini", "W", -2147483647 - 1));
  EXPECT_TRUE(ReadSettingInt("set.ini", "W", v));
  EXPECT_EQ(v, -2147483647 - 1);
}

TEST(Settings, AFileThatCannotBeCreatedNeverThrows) {
  TempDir dir(true);
  std::string v = "old";
  // The missing folder is not created for a settings file, and the outputs are reset even though
  // the call fails.
  EXPECT_FALSE(ReadSetting("no-such-folder/set.ini", "Sep", v));
  EXPECT_EQ(v, "");
  int n = 3;
  EXPECT_FALSE(ReadSettingInt("no-such-folder/set.ini", "Sep", n));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(WriteSetting("no-such-folder/set.ini", "Sep", "tab"));
  EXPECT_FALSE(WriteSettingInt("no-such-folder/set.ini", "Sep", 1));
  EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

// ---- Whole files -----------------------------------------------------------------

TEST(KvFile, SaveTableText) {
  TempDir dir(true);
  // The first row has two cells and only one caption is given, so the header is "H1,". The cell
  // "a,b" goes out as it is, which makes its line look like three cells.
  EXPECT_TRUE(SaveTableText({{"1", "a,b"}, {}, {"x"}}, "t.csv", ',', true, {"H1"}));
  // One header cell per cell of the first row (a missing one is empty), no
  // quoting, an empty row gives an empty line.
  EXPECT_EQ(ReadFileBytes("t.csv"), "H1,\r\n1,a,b\r\n\r\nx\r\n");
  // A table without rows, or with an empty first row, is refused before the file is opened for
  // writing, so the earlier content must survive. An empty row further down is accepted, as above.
  EXPECT_FALSE(SaveTableText({}, "t.csv", ',', false, {}));
  EXPECT_FALSE(SaveTableText({{}, {"a"}}, "t.csv", ',', false, {}));
  EXPECT_EQ(ReadFileBytes("t.csv"), "H1,\r\n1,a,b\r\n\r\nx\r\n");  // untouched
  // With the flag off, the captions passed in are ignored.
  EXPECT_TRUE(SaveTableText({{"a", "b"}}, "t.txt", '\t', false, {"X", "Y"}));
  EXPECT_EQ(ReadFileBytes("t.txt"), "a\tb\r\n");
}

TEST(KvFile, SizesAndBuffers) {
  TempDir dir(true);
  WriteFileBytes("empty", "");
  WriteFileBytes("five", "12345");
  std::filesystem::create_directory("sub");
  // A missing file gives -1, so it can be told from an empty one, but a folder gives 0 as well. A
  // pattern such as "fi*" gives the size of a file it matches.
  EXPECT_EQ(FileSizeOf("missing"), -1);
  EXPECT_EQ(FileSizeOf("empty"), 0);
  EXPECT_EQ(FileSizeOf("five"), 5);
  EXPECT_EQ(FileSizeOf("fi*"), 5);
  EXPECT_EQ(FileSizeOf("sub"), 0);
  EXPECT_EQ(FileSizeOf("nothing*"), -1);

  int size = 99;
  FileBuffer b = LoadFileBuffer("five", size);
  ASSERT_TRUE(b);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.get()), 5), "12345");
  // One 0 byte follows the data, so text can be read as a C string. An empty file therefore still
  // yields a buffer with one readable byte.
  EXPECT_EQ(b[5], 0);
  b = LoadFileBuffer("empty", size);
  ASSERT_TRUE(b);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(b[0], 0);
  size = 99;
  EXPECT_FALSE(LoadFileBuffer("missing", size));
  EXPECT_EQ(size, 99);  // not opened: size not written
}

TEST(KvFile, SaveFileBufferCreatesFoldersAndReplacesReadOnlyFiles) {
  TempDir dir(true);
  // Both kinds of separator are accepted in one name, and the missing folders a, b and c are made
  // on the way.
  EXPECT_TRUE(SaveFileBuffer("abc", 3, "a/b\\c/f.dat"));
  EXPECT_EQ(ReadFileBytes("a/b/c/f.dat"), "abc");
  ::chmod("a/b/c/f.dat", 0444);
  // The target has mode 0444 here and is replaced all the same. The attributes read below show
  // that the new file is not read-only.
  EXPECT_TRUE(SaveFileBuffer("xy", 2, "a/b/c/f.dat"));
  EXPECT_EQ(ReadFileBytes("a/b/c/f.dat"), "xy");
  std::uint32_t attr = 0;
  ASSERT_TRUE(GetFileAttributesOf("a/b/c/f.dat", attr));
  EXPECT_EQ(attr, kAttrArchive);
  // A null pointer is allowed with length 0 and makes an empty file. That file then blocks the
  // folder of the same name.
  EXPECT_TRUE(SaveFileBuffer(nullptr, 0, "zero"));
  EXPECT_EQ(FileSizeOf("zero"), 0);
  // A name whose folder cannot be made (a file stands in its way).
  EXPECT_FALSE(SaveFileBuffer("abc", 3, "zero/f.dat"));
  EXPECT_FALSE(SaveFileBuffer("abc", 3, ""));
}

TEST(KvFile, SniffHtmlCharset) {
  TempDir dir(true);
  struct Case {
    // The page is a std::string and not a char pointer, so that a case can hold a 0 byte. With 510
    // blanks in front, only "<m" falls within the first 512 bytes.
    std::string page, expected;
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">", "shift_jis"},
      {"<meta content=\"text/html; charset=UTF-8\">", "utf-8"},
      {"<META CONTENT=\"text/html; CHARSET=EUC-JP\">", "euc-jp"},
      {"<meta charset=\"UTF-8\">", "utf-8"},
      {"<meta charset='UTF-8'>", "utf-8"},
      {"<meta charset = \"utf-8\" />", "utf-8"},
      {std::string(100, 'x'), ""},  // no declaration: never taken for UTF-8
      {"<meta charset=utf-8>\n<title>x</title>", ""},  // no quote at all
      // Beyond the first 512 bytes, or after a 0 byte, nothing counts.
      {std::string(510, ' ') + "<meta charset=\"UTF-8\">", ""},
      {std::string("<p>\0", 4) + "<meta charset=\"UTF-8\">", ""},
  };
  for (const auto& c : cases) {
    WriteFileBytes("page.html", c.page);
    EXPECT_EQ(SniffHtmlCharset("page.html"), c.expected) << c.page.substr(0, 60);
  }
  EXPECT_EQ(SniffHtmlCharset("missing.html"), "");
}

TEST(KvFile, StatusLogEntryBytes) {
  TempDir dir(true);
  FixedClock clock({2014, 1, 7, 21, 5, 9, 0});
  ScopedClock scope(clock);
  EXPECT_TRUE(AppendStatusLog("ErrLog.txt", "Phase1", CP932("ファイルがありません")));
  clock.Set({2014, 12, 31, 0, 0, 5, 0});
  EXPECT_TRUE(AppendStatusLog("ErrLog.txt", "P2", "M2"));
  // Each entry starts with two line feeds and ends without one, so entries can be joined by plain
  // appending. The hour is not padded, as 0:00:05 shows, while month, day, minutes and seconds
  // are.
  EXPECT_EQ(ReadFileBytes("ErrLog.txt"),
            "\n\nStatus:\n -Time      : 2014/01/07 21:05:09\n -Phase     : Phase1"
            "\n -Message   : " +
                CP932("ファイルがありません") +
                "\n\nStatus:\n -Time      : 2014/12/31 0:00:05\n -Phase     : P2"
                "\n -Message   : M2");
  EXPECT_FALSE(AppendStatusLog("no-such-folder/ErrLog.txt", "P", "M"));
}

// ---- Paths -------------------------------------------------------------------------

TEST(Paths, LastPathPart) {
  // The flag chooses the last part or what comes before it, and one separator at the end is
  // ignored. In "C:\\ab\\b" the cut must go by position, since a search for the text "b" would
  // stop inside "ab".
  struct Case {
    std::string path;
    bool last;
    std::string expected;
  } cases[] = {
      {"C:\\a\\b\\", true, "b"},
      {"C:\\a\\b\\", false, "C:\\a"},
      {"C:\\ab\\b", false, "C:\\ab"},
      {"x.exe", false, ""},
      {"x.exe", true, "x.exe"},
      {"/opt/orvex/orvex", false, "/opt/orvex"},
      {"/opt/orvex/orvex", true, "orvex"},
      {"/orvex", false, ""},
      // 表 (0x95 0x5C) ends in a byte that looks like a backslash.
      {CP932("C:\\表\\x"), false, CP932("C:\\表")},
      {CP932("C:\\a\\表"), true, CP932("表")},
      {CP932("C:\\a\\表"), false, "C:\\a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastPathPart(c.path, c.last), c.expected) << c.path << " " << c.last;
  }
}

TEST(Paths, RootsAndTrailingSeparators) {
  // Kind 1 is a drive or the root "/", kind 2 a network share and 0 anything else. A server name
  // without a share is no root.
  struct Kind {
    std::string path;
    int kind;
  } kinds[] = {
      {"C:", 1},  {"C:\\", 1}, {"C:\\a", 0}, {"", 0},           {"/", 1},
      {"\\\\srv\\share", 2},   {"\\\\srv\\share\\", 2},         {"//srv/share", 2},
      {"\\\\srv", 0},          {"\\\\srv\\share\\x", 0},        {"/tmp", 0},
  };
  for (const auto& k : kinds) EXPECT_EQ(DriveRootKind(k.path), k.kind) << k.path;

  // The added separator follows the path: a backslash after a drive letter, a slash after "/tmp/x"
  // or a bare name. A path that already ends in one is left alone.
  struct Trail {
    std::string path;
    bool add;
    std::string expected;
  } trails[] = {
      {"C:\\a", true, "C:\\a\\"},
      {"C:\\a\\", true, "C:\\a\\"},
      {"C:", true, "C:\\"},
      {"/tmp/x", true, "/tmp/x/"},
      {"x", true, "x/"},
      {"C:\\a\\", false, "C:\\a"},
      {"C:\\a\\\\", false, "C:\\a\\"},  // one separator only
      {"/tmp/", false, "/tmp"},
      // The double-byte character 表 is no backslash.
      {CP932("C:\\表"), false, CP932("C:\\表")},
      {CP932("C:\\表"), true, CP932("C:\\表\\")},
      {CP932("表\\"), false, CP932("表")},
  };
  for (const auto& t : trails) {
    EXPECT_EQ(TrailingBackslash(t.path, t.add), t.expected) << t.path << " " << t.add;
  }
  // The second byte of 表 must stay as it is. Swapping each 0x5C byte would break the character.
  EXPECT_EQ(NativePath(CP932("a\\表\\b")), CP932("a/表/b"));
}

TEST(Paths, FolderOf) {
  TempDir dir;
  const std::string d = dir.path().string();
  // The result depends on what is on the disk, so a real folder and a real file are needed. The
  // same kind of name gives itself for a folder and its parent for a file.
  std::filesystem::create_directory(dir.path() / "sub");
  WriteFileBytes(dir.file("f.txt"), "x");
  struct Case {
    std::string path;
    bool slash;
    std::string expected;
  } cases[] = {
      {d + "/sub", true, d + "/sub/"},        // a folder's folder is itself
      {d + "/sub", false, d + "/sub"},
      {d + "/sub/", false, d + "/sub"},
      {d + "/f.txt", true, d + "/"},
      {d + "/f.txt", false, d},
      {d + "/nope/f.txt", true, d + "/nope"}, // missing folder: no separator
      {"/x", true, "/"},
      {"/x", false, "/"},
      {"x.exe", true, ""},
      {"C:\\x.exe", true, "C:\\"},
      {"C:\\x.exe", false, "C:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOf(c.path, c.slash), c.expected) << c.path << " " << c.slash;
  }
  EXPECT_EQ(AddSlashIfDir(d), d + "/");
  EXPECT_EQ(AddSlashIfDir(d + "/f.txt"), d + "/f.txt");
  // A bare drive gets its backslash without a look at the disk, while other names need an existing
  // folder.
  EXPECT_EQ(AddSlashIfDir("C:"), "C:\\");
}

// ---- Volumes, times, attributes ----------------------------------------------------

TEST(KvFile, VolumeInfo) {
  TempDir dir;
  FileSystemInfo info;
  ASSERT_TRUE(GetVolumeInfo(dir.path().string(), info));
  EXPECT_FALSE(info.fileSystemName.empty());
  EXPECT_GT(info.maxComponentLength, 0u);
  EXPECT_EQ(info.serialText, cp932::Format("%08X", info.serialNumber));
  // The halves must join to the full number: high 0x1234 and low 0xABCD make 0x1234ABCD.
  EXPECT_EQ(static_cast<std::uint32_t>(info.serialHigh) << 16 |
                static_cast<std::uint32_t>(info.serialLow),
            info.serialNumber);
  FileSystemInfo again;
  ASSERT_TRUE(GetVolumeInfo(dir.path().string() + "/", again));
  EXPECT_EQ(again.serialNumber, info.serialNumber);

  // The structure still holds the values of the successful call, so this shows that a failure
  // clears it.
  EXPECT_FALSE(GetVolumeInfo(dir.file("missing"), info));
  EXPECT_EQ(info.serialNumber, 0u);
  EXPECT_EQ(info.serialText, "");
  EXPECT_EQ(info.fileSystemName, "");
}

TEST(KvFile, FileTimesAndAttributes) {
  TempDir dir(true);
  WriteFileBytes("f", "x");
  WriteFileBytes(".hidden", "x");
  std::filesystem::create_directory("sub");
  // The first entry is the access time and the second the modification time. Only the second
  // carries the 500 nanoseconds, so mixing them up would show.
  const struct timespec times[2] = {{1389128709, 0}, {1389128709, 500}};  // 2014-01-07 21:05:09 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, "f", times, 0), 0);

  FileTime created = 0, written = 0;
  std::uint32_t attr = 0;
  ASSERT_EQ(GetFileTimes("f", created, written, attr), 0);
  // FileTime counts steps of 100 nanoseconds from 1601. 1389128709 + 11644473600 = 13033602309
  // seconds, times 10000000, plus 5 steps for the 500 nanoseconds.
  EXPECT_EQ(written, 130336023090000005ULL);
  // This is the start of 1970. utimensat cannot set a creation time, so only a lower bound can be
  // checked.
  EXPECT_GT(created, 116444736000000000ULL);
  EXPECT_EQ(attr, kAttrArchive);
  EXPECT_EQ(GetFileTimes("missing", created, written, attr), -3);

  struct Case {
    const char* name;
    std::uint32_t attr;
  } cases[] = {{".hidden", kAttrArchive | kAttrHidden}, {"sub", kAttrDirectory}};
  // A leading dot makes a file hidden, and a folder has no archive bit.
  for (const auto& c : cases) {
    ASSERT_TRUE(GetFileAttributesOf(c.name, attr));
    EXPECT_EQ(attr, c.attr) << c.name;
  }
  ASSERT_TRUE(SetFileAttributesOf("f", kAttrReadOnly | kAttrArchive));
  ASSERT_TRUE(GetFileAttributesOf("f", attr));
  EXPECT_EQ(attr, kAttrReadOnly | kAttrArchive);

  // The file is read-only at this point and must go anyway. The second call fails because nothing
  // is left to delete.
  EXPECT_TRUE(ForceDeleteFile("f"));
  EXPECT_FALSE(std::filesystem::exists("f"));
  EXPECT_FALSE(ForceDeleteFile("f"));
}

}  // namespace
}  // namespace orvex
