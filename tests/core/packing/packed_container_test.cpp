/*
 * Checks that packing a buffer or file into a container and unpacking it gives the same bytes,
 * times and attributes, and that damaged containers give no data. The layout the tests rely on is
 * an optional 20-byte header, a 4-byte length, a method byte and the payload. Containers come
 * either from the packer or from helpers that build them by hand, so faults the packer would not
 * write can be fed to the unpacker. Golden files pin the bytes themselves, which a round trip
 * alone cannot do.
 */
#include "core/packing/packed_container.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/pack_fixtures.h"
#include "core/packing/lzw_rle.h"
#include "core/time/clock.h"
#include "test_support.h"

namespace orvex {
namespace {

// The C++ standard fixes the output of mt19937 for a given seed, and the plain remainder avoids
// library-specific distributions, so a seed gives the same text on each platform. A small alphabet
// makes repeats that LZW can use.
std::string RandomText(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(g() % static_cast<unsigned>(alphabet));
  return s;
}

// A container written by hand: prefix (with a zero header when asked), the
// recorded length b, the method byte and the payload.
std::string RawContainer(bool header, std::int32_t b, char method, const std::string& payload) {
  std::string c(header ? 20 : 0, '\0');
  // Lowest byte first. The cast to unsigned lets a negative length be shifted bit by bit: -5
  // becomes FB FF FF FF.
  for (int i = 0; i < 4; ++i) c.push_back(static_cast<char>(static_cast<std::uint32_t>(b) >> (8 * i)));
  c.push_back(method);
  return c + payload;
}

// Returns the bare LZW stream, with no prefix. One 12-bit code per input byte plus the end code is
// the worst case, about 1.5 times the input, so a buffer of twice the size plus 16 is enough.
std::string LzwOf(const std::string& in) {
  std::string out(in.size() * 2 + 16, '\0');
  const int n = LzwCompress(reinterpret_cast<const std::uint8_t*>(in.data()), static_cast<int>(in.size()),
                            reinterpret_cast<std::uint8_t*>(out.data()), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(PackedContainer, RoundTripsEveryFlagCombination) {
  const std::vector<std::string> inputs = {
      "", "x", "abc", RandomText(5000, 1), std::string(100000, 'z'), RandomText(30000, 2, 5),
      testing::GoldenInput()};
  for (const bool header : {false, true}) {
    for (const bool rle : {false, true}) {
      for (const auto& in : inputs) {
        SCOPED_TRACE(::testing::Message() << "header " << header << " rle " << rle << " size " << in.size());
        // 99 is not an expected status, so the check below fails if the call leaves the variable
        // untouched.
        int status = 99;
        const auto c = PackBuffer(in, status, header, rle, 111, 222, 33);
        ASSERT_TRUE(c.has_value());
        // A status of -1 here is no failure: the container is returned whole but is not shorter
        // than its input. The prefix alone causes this for "", "x" and "abc".
        EXPECT_EQ(status, c->size() >= in.size() ? -1 : 0);
        EXPECT_EQ(c->c_str()[c->size()], '\0');
        int back = 99;
        FileTime created = 0, written = 0;
        std::uint32_t attributes = 0;
        const auto data = UnpackBuffer(*c, back, header, rle, &created, &written, &attributes);
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(back, 0);
        EXPECT_TRUE(*data == in);
        if (header) {
          EXPECT_EQ(created, 111u);
          EXPECT_EQ(written, 222u);
          EXPECT_EQ(attributes, 33u);
        }
      }
    }
  }
}

TEST(PackedContainer, SmallInputsAndMethods) {
  int status = 0;
  // Three bytes with header: longer than the data (status -1), still whole.
  const auto three = PackBuffer("abc", status, true, true);
  ASSERT_TRUE(three);
  EXPECT_EQ(status, -1);
  EXPECT_GT(three->size(), 3u);
  // Offset 24 is the method byte, after 20 bytes of header and 4 of length.
  EXPECT_EQ((*three)[24], 1);  // LZW
  // An empty optional never equals a string, so this also checks that unpacking succeeded.
  EXPECT_EQ(UnpackBuffer(*three, status, true, true), "abc");
  EXPECT_EQ(status, 0);

  // Empty data: the prefix alone, method 0.
  for (const bool header : {false, true}) {
    const auto empty = PackBuffer("", status, header, true);
    ASSERT_TRUE(empty);
    EXPECT_EQ(status, -1);
    // 20 + 4 + 1 bytes with the header, 4 + 1 without.
    EXPECT_EQ(empty->size(), header ? 25u : 5u);
    EXPECT_EQ(empty->back(), 0);
  }

  // Repetitive data shrinks a lot.
  const auto big = PackBuffer(std::string(100000, 'z'), status, false, true);
  ASSERT_TRUE(big);
  EXPECT_EQ(status, 0);
  EXPECT_LT(big->size(), 1500u);
}

TEST(PackedContainer, EmptyHeaderTakesThePackingMoment) {
  // With the clock held still, the time taken while packing and the one read for the comparison
  // below are equal.
  FixedClock clock({2020, 2, 29, 12, 0, 1, 0});
  ScopedClock scoped(clock);
  int status = 0;
  const auto c = PackBuffer("data", status, true, false);
  ASSERT_TRUE(c);
  // One cell for both times ends with the last-write time; here both are now.
  FileTime cell = 0;
  std::uint32_t attributes = 0;
  ASSERT_TRUE(UnpackBuffer(*c, status, true, false, &cell, &cell, &attributes));
  EXPECT_EQ(cell, clock.NowFileTime());
  EXPECT_EQ(attributes, 32u);

  // Times that are given are kept, and an attribute value of 0 beside them stays 0 instead of
  // becoming 32. The two times differ so that a swap would show.
  const auto given = PackBuffer("data", status, true, false, 5, 7, 0);
  FileTime creation = 0;
  ASSERT_TRUE(UnpackBuffer(*given, status, true, false, &creation, &cell, &attributes));
  EXPECT_EQ(creation, 5u);
  EXPECT_EQ(cell, 7u);
  EXPECT_EQ(attributes, 0u);
}

TEST(PackedContainer, DamagedContainersNeverGiveData) {
  int status = 0;
  const std::string in = RandomText(4000, 3, 7);
  const auto good = PackBuffer(in, status, true, true);
  ASSERT_TRUE(good);

  struct Case {
    const char* what;
    std::string container;
    bool header;
  };
  std::string bigLzw = LzwOf(std::string(30000, 'q'));
  // Each case aims at one check. A recorded length of 0 leaves an output bound of 10 000 bytes,
  // which 10 001 stored bytes, 30 000 bytes out of LZW, or 100 runs of 127 (12 700 bytes) all
  // pass. The INT_MAX case has 43 005 bytes, and 43 005 x 50 000 is just above INT_MAX, so the
  // ratio rule lets it through to the bound calculation.
  const std::vector<Case> cases = {
      {"shorter than the prefix", good->substr(0, 24), true},
      {"shorter than the short prefix", "\1\0\0", false},
      {"negative length", RawContainer(false, -5, 0, "abcde"), false},
      // 5 bytes may not claim more than 50 000 times their length.
      {"over 50 000 times", RawContainer(false, 250001 * 5 * 2, 0, ""), false},
      // Long enough for the 50 000 rule, but 1.7 x b + 10 000 passes INT_MAX.
      {"bound overflows", RawContainer(false, INT_MAX, 0, std::string(43000, 'a')), false},
      {"unknown method", RawContainer(false, 5, 2, "abcde"), false},
      {"stored payload beyond the bound", RawContainer(false, 0, 0, std::string(10001, 'a')), false},
      {"LZW output beyond the bound", RawContainer(false, 0, 1, bigLzw), false},
      {"run-length output beyond the bound", RawContainer(false, 0, 0, std::string(200, '\x7f')), false},
      {"bad run-length control", RawContainer(false, 3, 0, "\x01\x02\x03"), false},
      {"cut inside the LZW payload", good->substr(0, good->size() - 10), true},
      {"LZW names an unknown code", RawContainer(false, 3, 1, "\x06\x1F\xFF\x10\x00"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int s = 0;
    // The same flag for run-length coding goes to all cases; only the header flag varies, as it
    // decides where the length is read.
    EXPECT_FALSE(UnpackBuffer(c.container, s, c.header, true).has_value());
    EXPECT_EQ(s, -1);
  }

  // Only the recorded length changed: the data come back, flagged -1.
  std::string changed = *good;
  // Byte 20 is the low byte of the length: 4000 is 0x0FA0, so A0 becomes A1 and the container
  // claims 4001 bytes.
  changed[20] = static_cast<char>(changed[20] + 1);
  const auto data = UnpackBuffer(changed, status, true, true);
  ASSERT_TRUE(data);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(*data == in);

  // An LZW payload may run on after its end code.
  std::string longer = RawContainer(false, 3, 1, LzwOf("abc") + "trailing");
  EXPECT_EQ(UnpackBuffer(longer, status, false, false), "abc");
  EXPECT_EQ(status, 0);
}

TEST(PackedContainer, GoldenContainersReadAndReproduce) {
  const std::string in = testing::GoldenInput();
  const FileTime t = testing::GoldenTime();
  int status = 0;
  // The write time is set apart from the creation time so that exchanging the two fields would
  // change the golden bytes.
  const auto withHeader = PackBuffer(in, status, true, true, t, t + 10000000, 32);
  const auto plain = PackBuffer(in, status, false, false);
  ASSERT_TRUE(withHeader && plain);
  testing::ExpectGolden("container_header_rle.bin", *withHeader);
  testing::ExpectGolden("container_plain.bin", *plain);

  FileTime creation = 0, written = 0;
  std::uint32_t attributes = 0;
  // Reads the stored file, not the container just packed, so files written earlier must stay
  // readable. In an update run the file has just been rewritten, and this is only a round trip.
  const auto back = UnpackBuffer(testing::ReadFileBytes(testing::GoldenPath("container_header_rle.bin")), status,
                                 true, true, &creation, &written, &attributes);
  ASSERT_TRUE(back);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(*back == in);
  EXPECT_EQ(creation, t);
  EXPECT_EQ(written, t + 10000000);
  EXPECT_EQ(attributes, 32u);
}

TEST(PackedContainer, PackFileAndCodeLiteral) {
  testing::TempDir dir;
  const std::string f = dir.file("Kelvoran");
  testing::WriteFileBytes(f, "ab");
  const timespec times[2] = {{1389128709, 0}, {1389128709, 0}};  // 2014-01-07 21:05:09 UTC
  // Sets access and modification time; the modification time must come back as the last-write time
  // below.
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);

  int size = 0, status = 0;
  const auto c = PackFile(f, size, status, true, true);
  ASSERT_TRUE(c);
  // The size is that of the file, not of the container, which is longer and therefore gives -1.
  EXPECT_EQ(size, 2);
  EXPECT_EQ(status, -1);
  FileTime written = 0;
  std::uint32_t attributes = 0;
  EXPECT_EQ(UnpackBuffer(*c, status, true, true, nullptr, &written, &attributes), "ab");
  EXPECT_EQ(written, testing::GoldenTime());
  // Only this bit is tested, so other attribute bits may be set.
  EXPECT_EQ(attributes & 32u, 32u);

  // "ab": codes 'a', 'b', 256 -> 06 10 62 10 00.
  EXPECT_EQ(FileToCodeLiteral(f), "    \"\\x06\\x10\\x62\\x10\\x00\"\n");

  // A file that cannot be read gives -2, distinct from the -1 of a container that did not shrink.
  EXPECT_FALSE(PackFile(dir.file("missing"), size, status, true, true));
  EXPECT_EQ(status, -2);
  EXPECT_EQ(FileToCodeLiteral(dir.file("missing")), "");
}

}  // namespace
}  // namespace orvex
