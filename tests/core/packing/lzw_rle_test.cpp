#include "core/packing/lzw_rle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace orvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Lzw(const Bytes& in, int limit = -1) {
  Bytes out(in.size() * 2 + 16);
  if (limit < 0) limit = static_cast<int>(out.size());
  const int n = LzwCompress(in.data(), static_cast<int>(in.size()), out.data(), limit);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Decodes into a buffer with a guard zone, and checks the guard stayed put.
Bytes Unlzw(const Bytes& stream, int limit, int* count = nullptr) {
  Bytes out(static_cast<std::size_t>(limit) + 64, 0xEE);
  const int n = LzwDecompress(stream.data(), static_cast<int>(stream.size()), out.data(), limit);
  for (std::size_t i = static_cast<std::size_t>(limit); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
  if (count) *count = n;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// 12-bit codes to bytes, the way the stream is written.
Bytes Codes(const std::vector<int>& codes) {
  Bytes out;
  std::uint32_t bits = 0;
  int count = 0;
  for (int c : codes) {
    bits = (bits << 12) | static_cast<std::uint32_t>(c);
    count += 12;
    while (count >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
  }
  if (count) out.push_back(static_cast<std::uint8_t>(bits << (8 - count)));
  return out;
}

Bytes RandomBytes(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(g() % static_cast<unsigned>(alphabet));
  return b;
}

TEST(Lzw, KnownStreams) {
  EXPECT_EQ(Lzw({'a'}), Codes({'a', 256}));
  EXPECT_EQ(Lzw({'a'}).size(), 3u);
  // The decoder meets 257 before its table holds it.
  EXPECT_EQ(Lzw({'a', 'a', 'a', 'a'}), Codes({'a', 257, 'a', 256}));
  EXPECT_EQ(Lzw({'a', 'a', 'a', 'a'}).size(), 6u);
  EXPECT_EQ(Unlzw(Codes({'a', 257, 'a', 256}), 100), (Bytes{'a', 'a', 'a', 'a'}));
  EXPECT_EQ(Lzw({}), Bytes{});
}

TEST(Lzw, RoundTrips) {
  std::vector<Bytes> inputs = {
      {0},
      {1, 2},
      Bytes(5000, 0x41),               // highly repetitive
      RandomBytes(3000, 1, 4),         // small alphabet
      RandomBytes(20000, 2),           // incompressible: fills the table (> 3839 new strings)
      RandomBytes(200000, 3, 16),      // long input after the table is full
  };
  for (const auto& in : inputs) {
    SCOPED_TRACE(in.size());
    const Bytes s = Lzw(in);
    ASSERT_GT(s.size(), 0u);
    EXPECT_LE(s.size(), in.size() * 3 / 2 + 3);
    EXPECT_EQ(Unlzw(s, static_cast<int>(in.size())), in);
  }
}

// The coder against a plain model of the code stream (a map of strings, no
// trie), over an input that fills the table and goes on long after: pins the
// table-full rule (codes up to 4095, never cleared) that a round trip alone
// cannot, since coder and decoder would share a fault there.
TEST(Lzw, StreamMatchesAPlainModelPastAFullTable) {
  Bytes in = RandomBytes(30000, 11);
  const Bytes tail = RandomBytes(30000, 12, 3);
  in.insert(in.end(), tail.begin(), tail.end());

  std::map<std::string, int> table;
  for (int c = 0; c < 256; ++c) table[std::string(1, static_cast<char>(c))] = c;
  int next = kLzwFirstCode;
  std::vector<int> codes;
  std::string cur(1, static_cast<char>(in[0]));
  for (std::size_t i = 1; i < in.size(); ++i) {
    const std::string ext = cur + static_cast<char>(in[i]);
    if (table.count(ext)) {
      cur = ext;
      continue;
    }
    codes.push_back(table.at(cur));
    if (next < 4096) table[ext] = next++;
    cur = std::string(1, static_cast<char>(in[i]));
  }
  codes.push_back(table.at(cur));
  codes.push_back(kLzwEndCode);
  ASSERT_EQ(next, 4096);
  ASSERT_GT(*std::max_element(codes.begin(), codes.end()), 4000);

  const Bytes model = Codes(codes);
  EXPECT_TRUE(Lzw(in) == model);
  EXPECT_EQ(Unlzw(model, static_cast<int>(in.size())), in);
}

TEST(Lzw, LimitsAreKept) {
  const Bytes in = RandomBytes(1000, 7);
  const Bytes s = Lzw(in);
  EXPECT_EQ(Lzw(in, static_cast<int>(s.size())), s);
  EXPECT_EQ(Lzw(in, static_cast<int>(s.size()) - 1), Bytes{});
  int n = -1;
  Unlzw(s, 999, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(Unlzw(s, 1000).size(), 1000u);
}

TEST(Lzw, DamagedStreamsFailWithoutOverrun) {
  const Bytes good = Lzw(RandomBytes(500, 9, 3));
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"no end code", Codes({'a', 'b'})},
      {"cut inside a code", Bytes(good.begin(), good.begin() + 5)},
      {"first code unknown", Codes({257, 256})},
      {"code beyond the next", Codes({'a', 258, 256})},
      {"code far beyond", Codes({'a', 'b', 4095, 256})},
  };
  for (const auto& [what, stream] : cases) {
    SCOPED_TRACE(what);
    int n = -1;
    Unlzw(stream, 10000, &n);
    EXPECT_EQ(n, 0);
  }
  // Bytes after the end code are not looked at.
  Bytes longer = Codes({'x', 256});
  longer.insert(longer.end(), {1, 2, 3});
  EXPECT_EQ(Unlzw(longer, 10), Bytes{'x'});
}

Bytes Rle(const Bytes& in) {
  Bytes out(RleBound(in.size()));
  out.resize(static_cast<std::size_t>(RlePack(in.data(), static_cast<int>(in.size()), out.data())));
  return out;
}

Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
  return b;
}

TEST(Rle, KnownStreams) {
  const Bytes run200(200, 9);
  EXPECT_EQ(Rle(run200), B({127, 9, 73, 9}));
  EXPECT_EQ(Rle(B({1, 2, 2, 3})), B({-4, 1, 2, 2, 3}));
  EXPECT_EQ(Rle(B({1, 2, 2, 2, 3})), B({-1, 1, 3, 2, -1, 3}));
  EXPECT_EQ(Rle({}), Bytes{});
  EXPECT_EQ(Rle(B({5, 5})), B({2, 5}));
  // 127 + 1 equal bytes: the single one left over is a literal.
  EXPECT_EQ(Rle(Bytes(128, 4)), B({127, 4, -1, 4}));
}

TEST(Rle, RoundTripsWithinBound) {
  Bytes literal300;
  for (int i = 0; i < 300; ++i) literal300.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  const std::vector<Bytes> inputs = {{7}, literal300, RandomBytes(5000, 4, 2), RandomBytes(5000, 5, 3),
                                     RandomBytes(4000, 6)};
  for (const auto& in : inputs) {
    const Bytes s = Rle(in);
    EXPECT_LE(s.size(), RleBound(in.size()));
    for (std::size_t i = 0; i < s.size();) {  // never writes 0, 1 or -128
      const int n = static_cast<std::int8_t>(s[i]);
      ASSERT_TRUE(n >= 2 || (n <= -1 && n >= -127));
      i += n > 0 ? 2 : 1 + static_cast<std::size_t>(-n);
    }
    Bytes out(in.size());
    EXPECT_EQ(RleUnpack(s.data(), static_cast<int>(s.size()), out.data(), static_cast<int>(out.size())),
              static_cast<int>(in.size()));
    EXPECT_EQ(out, in);
  }
}

TEST(Rle, DamagedStreams) {
  Bytes out(8, 0);
  const auto unpack = [&](const Bytes& s) {
    return RleUnpack(s.data(), static_cast<int>(s.size()), out.data(), 6);
  };
  EXPECT_EQ(unpack(B({0, 3, 7, 0})), 3);  // 0 is skipped
  EXPECT_EQ(unpack(B({1, 7})), -1);
  EXPECT_EQ(unpack(B({-128, 7})), -1);
  EXPECT_EQ(unpack(B({5})), -1);           // run without its byte
  EXPECT_EQ(unpack(B({-3, 1, 2})), -1);    // literal past the end
  EXPECT_EQ(unpack(B({7, 1})), -1);        // more than the output holds
  EXPECT_EQ(unpack(B({3, 1, -4, 1, 2, 3, 4})), -1);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[7], 0);
}

}  // namespace
}  // namespace orvex
