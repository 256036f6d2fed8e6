#include "core/packing/lzw_rle.h"

#include <algorithm>
#include <cstring>

namespace orvex {

namespace {

// Where a decoder writes: At(pos, len) gives room for bytes pos..pos+len-1
// of the output, or null when they would pass the limit.
class FixedOut {
 public:
  FixedOut(std::uint8_t* p, std::size_t limit) : p_(p), limit_(limit) {}
  std::uint8_t* At(std::size_t pos, std::size_t len) {
    return (pos <= limit_ && len <= limit_ - pos) ? p_ + pos : nullptr;
  }
  void Finish(std::size_t) {}

 private:
  std::uint8_t* p_;
  std::size_t limit_;
};

class GrowOut {
 public:
  GrowOut(std::string& s, std::size_t limit) : s_(s), base_(s.size()), limit_(limit) {}
  std::uint8_t* At(std::size_t pos, std::size_t len) {
    if (pos > limit_ || len > limit_ - pos) return nullptr;
    const std::size_t need = base_ + pos + len;
    if (need > s_.size()) {
      const std::size_t grown = std::max(need, s_.size() + std::max<std::size_t>(s_.size() - base_, 4096));
      s_.resize(std::min(grown, base_ + limit_));
    }
    return reinterpret_cast<std::uint8_t*>(s_.data()) + base_ + pos;
  }
  void Finish(std::size_t count) { s_.resize(base_ + count); }

 private:
  std::string& s_;
  std::size_t base_;
  std::size_t limit_;
};

// The coder's table is a trie: an entry's children are a linked list through
// `sibling`, so finding the extension of the current string by one byte walks
// only the children of one entry.
struct CoderTable {
  std::int16_t child[kLzwTableSize];
  std::int16_t sibling[kLzwTableSize];
  std::uint8_t byte[kLzwTableSize];
};

// The decoder's table: each entry is its prefix entry plus one byte; the
// string is found by walking to the root and written back to front.
struct DecoderTable {
  std::int16_t prefix[kLzwTableSize];
  std::uint8_t byte[kLzwTableSize];
  std::uint8_t first[kLzwTableSize];
  std::uint16_t length[kLzwTableSize];
};

template <class Out>
int LzwDecode(const std::uint8_t* in, std::size_t m, Out& out) {
  if (!in || m == 0) return 0;
  DecoderTable t;  // entries are filled before they are read
  for (int c = 0; c < 256; ++c) {
    t.prefix[c] = -1;
    t.byte[c] = static_cast<std::uint8_t>(c);
    t.first[c] = static_cast<std::uint8_t>(c);
    t.length[c] = 1;
  }
  int next = kLzwFirstCode;
  int prev = -1;
  std::size_t count = 0;
  std::uint64_t bitPos = 0;
  const std::uint64_t totalBits = static_cast<std::uint64_t>(m) * 8;
  for (;;) {
    if (bitPos + 12 > totalBits) return 0;  // the stream ends before its end code
    const std::size_t byteAt = static_cast<std::size_t>(bitPos / 8);
    const unsigned shift = static_cast<unsigned>(bitPos % 8);
    unsigned window = static_cast<unsigned>(in[byteAt]) << 16;
    if (byteAt + 1 < m) window |= static_cast<unsigned>(in[byteAt + 1]) << 8;
    if (byteAt + 2 < m) window |= in[byteAt + 2];
    const int code = static_cast<int>((window >> (12 - shift)) & 0xFFF);
    bitPos += 12;
    if (code == kLzwEndCode) break;

    int entry;           // the entry whose string is written
    int extra = -1;      // a byte written after it (the not-yet-known code)
    if (code < 256 || (code >= kLzwFirstCode && code < next)) {
      entry = code;
    } else if (code == next && prev >= 0) {
      entry = prev;
      extra = t.first[prev];
    } else {
      return 0;  // names no string: damaged stream
    }
    const std::size_t len = t.length[entry] + (extra >= 0 ? 1 : 0);
    std::uint8_t* dst = out.At(count, len);
    if (!dst) return 0;
    std::size_t pos = len;
    if (extra >= 0) dst[--pos] = static_cast<std::uint8_t>(extra);
    for (int e = entry; e >= 0; e = t.prefix[e]) dst[--pos] = t.byte[e];
    count += len;

    if (prev >= 0 && next < kLzwTableSize) {
      t.prefix[next] = static_cast<std::int16_t>(prev);
      t.byte[next] = t.first[entry];
      t.first[next] = t.first[prev];
      t.length[next] = static_cast<std::uint16_t>(t.length[prev] + 1);
      ++next;
    }
    prev = code;
  }
  out.Finish(count);
  return static_cast<int>(count);
}

template <class Out>
int RleDecode(const std::uint8_t* in, std::size_t m, Out& out) {
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < m) {
    const int n = static_cast<std::int8_t>(in[i++]);
    if (n == 0) continue;
    if (n == 1 || n == -128) return -1;
    if (n > 0) {
      if (i >= m) return -1;
      std::uint8_t* dst = out.At(count, static_cast<std::size_t>(n));
      if (!dst) return -1;
      std::memset(dst, in[i++], static_cast<std::size_t>(n));
      count += static_cast<std::size_t>(n);
    } else {
      const std::size_t len = static_cast<std::size_t>(-n);
      if (len > m - i) return -1;
      std::uint8_t* dst = out.At(count, len);
      if (!dst) return -1;
      std::memcpy(dst, in + i, len);
      i += len;
      count += len;
    }
  }
  out.Finish(count);
  return static_cast<int>(count);
}

}  // namespace

int LzwCompress(const std::uint8_t* in, int n, std::uint8_t* out, int limit) {
  if (!in || n <= 0 || !out || limit <= 0) return 0;
  CoderTable t;
  std::fill(std::begin(t.child), std::end(t.child), std::int16_t{-1});
  int next = kLzwFirstCode;
  int written = 0;
  std::uint32_t bits = 0;  // pending bits, right-aligned
  int bitCount = 0;
  const auto emit = [&](int code) -> bool {
    bits = (bits << 12) | static_cast<std::uint32_t>(code);
    bitCount += 12;
    while (bitCount >= 8) {
      if (written + 1 > limit) return false;
      bitCount -= 8;
      out[written++] = static_cast<std::uint8_t>(bits >> bitCount);
    }
    bits &= (1u << bitCount) - 1;
    return true;
  };

  int cur = in[0];
  for (int i = 1; i < n; ++i) {
    const std::uint8_t c = in[i];
    int e = t.child[cur];
    while (e >= 0 && t.byte[e] != c) e = t.sibling[e];
    if (e >= 0) {
      cur = e;
      continue;
    }
    if (!emit(cur)) return 0;
    if (next < kLzwTableSize) {
      t.byte[next] = c;
      t.child[next] = -1;
      t.sibling[next] = t.child[cur];
      t.child[cur] = static_cast<std::int16_t>(next);
      ++next;
    }
    cur = c;
  }
  if (!emit(cur) || !emit(kLzwEndCode)) return 0;
  if (bitCount > 0) {
    if (written + 1 > limit) return 0;
    out[written++] = static_cast<std::uint8_t>(bits << (8 - bitCount));
  }
  return written;
}

int LzwDecompress(const std::uint8_t* in, int m, std::uint8_t* out, int limit) {
  if (m <= 0 || limit < 0 || (!out && limit > 0)) return 0;
  FixedOut o(out, static_cast<std::size_t>(limit));
  return LzwDecode(in, static_cast<std::size_t>(m), o);
}

int RlePack(const std::uint8_t* in, int n, std::uint8_t* out) {
  int i = 0;
  int o = 0;
  while (i < n) {
    int run = 1;
    while (run < 127 && i + run < n && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out[o++] = static_cast<std::uint8_t>(run);
      out[o++] = in[i];
      i += run;
      continue;
    }
    // A literal group: stop before a byte that would make three equal bytes
    // in a row, and never end it inside a run that goes on after it.
    int end = i + 1;
    while (end - i < 127 && end < n &&
           !(end - i >= 2 && in[end] == in[end - 1] && in[end - 1] == in[end - 2])) {
      ++end;
    }
    if (end < n) {
      while (end - i > 1 && in[end] == in[end - 1]) --end;
    }
    const int len = end - i;
    out[o++] = static_cast<std::uint8_t>(-len);
    std::memcpy(out + o, in + i, static_cast<std::size_t>(len));
    o += len;
    i = end;
  }
  return o;
}

int RleUnpack(const std::uint8_t* in, int m, std::uint8_t* out, int outSize) {
  if (m < 0 || outSize < 0 || (!in && m > 0) || (!out && outSize > 0)) return -1;
  FixedOut o(out, static_cast<std::size_t>(outSize));
  return RleDecode(in, static_cast<std::size_t>(m), o);
}

namespace detail {

int LzwDecompressAppend(const std::uint8_t* in, std::size_t m, std::string& out, std::size_t limit) {
  const std::size_t before = out.size();
  GrowOut o(out, limit);
  const int n = LzwDecode(in, m, o);
  if (n == 0) out.resize(before);
  return n;
}

int RleUnpackAppend(const std::uint8_t* in, std::size_t m, std::string& out, std::size_t limit) {
  const std::size_t before = out.size();
  GrowOut o(out, limit);
  const int n = RleDecode(in, m, o);
  if (n < 0) out.resize(before);
  return n;
}

}  // namespace detail

}  // namespace orvex
