/*
 * Builds and reads a byte container in memory: optional run-length coding, then LZW if its result
 * fits, behind a prefix with the plain length and method byte. PackBuffer and UnpackBuffer wrap
 * the two Impl functions and turn exceptions into a status. Writer and reader must be given the
 * same header and runLength flags, because the container does not record them. The plain length
 * ties the halves together: it yields the field scrambling parameters, bounds decoding and is the
 * final check on the result. PackFile feeds a file through the same path, and FileToCodeLiteral
 * prints such a payload as source text.
 */
#include "core/packing/packed_container.h"

#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/files/file_routines.h"
#include "core/packing/bit_scramble.h"
#include "core/packing/le_bytes.h"
#include "core/packing/lzw_rle.h"
#include "core/text/text_routines.h"

namespace orvex {

FileTime PackFileTime = 0;
std::uint32_t PackFileAttr = 0;

namespace {

constexpr std::size_t kHeaderSize = 20;
// 20 bytes of fields, 4 of plain length and 1 of method. Both prefixes end in the same 5 bytes, so
// prefix - 5 finds the length and prefix - 1 the method in either layout.
constexpr std::size_t kPrefixWithHeader = 25;
constexpr std::size_t kPrefixWithout = 5;

const std::uint8_t* U8(const char* p) { return reinterpret_cast<const std::uint8_t*>(p); }
std::uint8_t* U8(char* p) { return reinterpret_cast<std::uint8_t*>(p); }

// The header fields' scramble parameters (see the header file).
ScrambleParams FieldParams(int field, std::int32_t plainLength) {
  // Unsigned, because the reader calls this before it has refused a negative length, and a signed
  // remainder could be negative. Length 100 gives field 0 the start 100 % 23 + 1 = 9, width 4 and
  // rotation 1.
  const std::uint32_t u = static_cast<std::uint32_t>(plainLength);
  switch (field) {
    case 0:
      return {static_cast<int>(u % 23 + 1), static_cast<int>(u % 7 + 2), static_cast<int>(u % 5 + 1)};
    case 1:
      return {static_cast<int>(u % 19 + 3), static_cast<int>(u % 6 + 1), static_cast<int>(u % 3 + 4)};
    default:
      return {static_cast<int>(u % 17 + 2), static_cast<int>(u % 4 + 3), static_cast<int>(u % 7 + 2)};
  }
}

// Offsets and widths of the three header fields.
constexpr std::size_t kFieldOffset[3] = {0, 8, 16};
constexpr std::size_t kFieldWidth[3] = {8, 8, 4};

// 1.7 times the length plus 10 000, truncated: the bound of every buffer the
// coders fill. -1 when it does not fit a signed 32-bit count.
std::int64_t WorkBound(std::int64_t n) {
  // 1000 bytes give 11700. The result is -1 from roughly 1.26 billion bytes on.
  const double bound = static_cast<double>(n) * 1.7 + 10000.0;
  if (bound > static_cast<double>(INT_MAX)) return -1;
  return static_cast<std::int64_t>(bound);
}

std::optional<std::string> PackBufferImpl(std::string_view data, int& status, bool header, bool runLength,
                                          FileTime creation, FileTime lastWrite, std::uint32_t attributes) {
  // The reader applies the same bound to the recorded length, so a length it would refuse is not
  // written. The bound also keeps the int casts of the coded sizes below in range.
  if (data.size() > static_cast<std::size_t>(INT_MAX) || WorkBound(static_cast<std::int64_t>(data.size())) < 0) {
    status = kPackFailed;
    return std::nullopt;
  }
  const int n = static_cast<int>(data.size());

  std::string rle;
  // A view on the data or on rle, which is declared outside the branch so that it outlives the
  // view's last use.
  std::string_view r = data;
  if (runLength) {
    rle.resize(RleBound(data.size()));
    rle.resize(static_cast<std::size_t>(RlePack(U8(data.data()), n, U8(rle.data()))));
    r = rle;
  }
  const std::size_t prefix = header ? kPrefixWithHeader : kPrefixWithout;
  const std::size_t k = r.size();

  // LZW output never passes 1.5 bytes per input byte plus 3, well inside the
  // work bound; a stream that would not fit makes LZW give up.
  std::string out(prefix + k + k / 2 + 3, '\0');
  int lzw = 0;
  if (k > 0) {
    // With one 12-bit code per input byte at worst, plus the end code, 10 bytes need 11 codes or
    // 17 bytes; the space here is 18.
    lzw = LzwCompress(U8(r.data()), static_cast<int>(k), U8(out.data() + prefix),
                      static_cast<int>(out.size() - prefix));
  }
  char method = 1;
  // Reached for empty input and for a stream that did not fit. The copy and the resize leave
  // nothing of an abandoned LZW attempt behind.
  if (lzw == 0) {
    method = 0;
    std::memcpy(out.data() + prefix, r.data(), k);
    out.resize(prefix + k);
  } else {
    out.resize(prefix + static_cast<std::size_t>(lzw));
  }

  if (header) {
    // One nonzero value is enough to keep the three as given, zeros included.
    if (IsZeroFileTime(creation) && IsZeroFileTime(lastWrite) && attributes == 0) {
      creation = lastWrite = CurrentClock().NowFileTime();
      attributes = kAttrArchive;
    }
    le::StoreU64(out.data() + kFieldOffset[0], creation);
    le::StoreU64(out.data() + kFieldOffset[1], lastWrite);
    le::StoreU32(out.data() + kFieldOffset[2], attributes);
    for (int f = 0; f < 3; ++f) {
      // Taken from n, the length before any coding, which the reader finds unscrambled in the
      // prefix.
      const ScrambleParams p = FieldParams(f, n);
      ScrambleBytes(out.data() + kFieldOffset[f], kFieldWidth[f], p.start, p.width, p.rotation, true);
    }
  }
  le::StoreU32(out.data() + prefix - 5, static_cast<std::uint32_t>(n));
  out[prefix - 1] = method;
  // The prefix counts too: 3 bytes packed with a header take at least 25 and report kPackNoGain,
  // yet the buffer is returned.
  status = out.size() >= data.size() ? kPackNoGain : kPackOk;
  return out;
}

std::optional<std::string> UnpackBufferImpl(std::string_view c, int& status, bool header, bool runLength,
                                            FileTime* creation, FileTime* lastWrite, std::uint32_t* attributes) {
  // Set in advance, so that the early returns below need not set it.
  status = kPackDamaged;
  const std::size_t prefix = header ? kPrefixWithHeader : kPrefixWithout;
  if (c.size() < prefix) return std::nullopt;
  // Read before the header fields, whose parameters depend on it.
  const std::int32_t b = static_cast<std::int32_t>(le::LoadU32(c.data() + prefix - 5));
  if (header) {
    // Unscrambling works in place, so it needs a copy; the container is a read-only view.
    char fields[kHeaderSize];
    std::memcpy(fields, c.data(), kHeaderSize);
    for (int f = 0; f < 3; ++f) {
      const ScrambleParams p = FieldParams(f, b);
      UnscrambleBytes(fields + kFieldOffset[f], kFieldWidth[f], p.start, p.width, p.rotation, true);
    }
    // Filled before the length and payload are judged, so a call that fails later has already
    // changed these arguments.
    if (creation) *creation = le::LoadU64(fields + kFieldOffset[0]);
    if (lastWrite) *lastWrite = le::LoadU64(fields + kFieldOffset[1]);
    if (attributes) *attributes = le::LoadU32(fields + kFieldOffset[2]);
  }
  // After this the ratio test sees 0 or more: a 25-byte container may claim at most 1 250 000
  // bytes.
  if (b < 0) return std::nullopt;
  // More than 50 000 times the container's length cannot be real.
  if (static_cast<double>(c.size()) * 5.0 < static_cast<double>(b) * 0.0001) return std::nullopt;
  const std::int64_t bound = WorkBound(b);
  if (bound < 0) return std::nullopt;
  // Holds for the output of both decoding stages. The slack above b leaves room for run-length
  // output that is longer than the plain data.
  const std::size_t limit = static_cast<std::size_t>(bound);

  const std::uint8_t* payload = U8(c.data() + prefix);
  const std::size_t payloadLength = c.size() - prefix;
  std::string decoded;
  switch (c[prefix - 1]) {
    case 1:
      // An LZW result of 0 is a failure if there was payload; method 1 without payload passes on
      // as empty data, for the length test at the end to judge.
      if (detail::LzwDecompressAppend(payload, payloadLength, decoded, limit) == 0 && payloadLength > 0) {
        return std::nullopt;
      }
      break;
    case 0:
      if (payloadLength > limit) return std::nullopt;
      decoded.assign(c.substr(prefix));
      break;
    default:
      return std::nullopt;
  }
  if (runLength) {
    std::string plain;
    // Here 0 is a valid result for empty data, unlike in the LZW call, so just negative values
    // fail.
    if (detail::RleUnpackAppend(U8(decoded.data()), decoded.size(), plain, limit) < 0) return std::nullopt;
    decoded.swap(plain);
  }
  status = decoded.size() == static_cast<std::size_t>(b) ? kPackOk : kPackDamaged;
  return decoded;
}

}  // namespace

bool IsZeroFileTime(FileTime t) { return t == 0; }

std::optional<std::string> PackBuffer(std::string_view data, int& status, bool header, bool runLength,
                                      FileTime creation, FileTime lastWrite, std::uint32_t attributes) {
  try {
    return PackBufferImpl(data, status, header, runLength, creation, lastWrite, attributes);
  } catch (const std::exception&) {
    status = kPackFailed;
    return std::nullopt;
  }
}

std::optional<std::string> UnpackBuffer(std::string_view container, int& status, bool header, bool runLength,
                                        FileTime* creation, FileTime* lastWrite, std::uint32_t* attributes) {
  try {
    return UnpackBufferImpl(container, status, header, runLength, creation, lastWrite, attributes);
  } catch (const std::exception&) {
    status = kPackDamaged;
    return std::nullopt;
  }
}

std::optional<std::string> PackFile(const std::string& fileName, int& fileSize, int& status, bool header,
                                    bool runLength) {
  try {
    FileTime creation = 0;
    FileTime lastWrite = 0;
    std::uint32_t attributes = 0;
    switch (GetFileTimes(fileName, creation, lastWrite, attributes)) {
      case 0:
        break;
      case -2:  // the times were read, the attributes not
        attributes = 0;
        break;
      default:
        // Clears whatever the failed call may have stored. With a header, three zeros then make
        // PackBufferImpl record the current time.
        creation = lastWrite = 0;
        attributes = 0;
    }
    // (A hidden file needs no change of attributes to be read here.)
    int size = -1;
    const FileBuffer buffer = LoadFileBuffer(fileName, size);
    if (!buffer || size < 0) {
      status = kPackFailed;
      return std::nullopt;
    }
    // Set once the file is loaded; on a read failure the caller's value stays as it was.
    fileSize = size;
    const std::string_view content(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(size));
    return PackBufferImpl(content, status, header, runLength, creation, lastWrite, attributes);
  } catch (const std::exception&) {
    status = kPackFailed;
    return std::nullopt;
  }
}

std::string FileToCodeLiteral(const std::string& fileName) {
  int size = 0;
  int status = 0;
  const auto packed = PackFile(fileName, size, status, false, false);
  // The test is on the buffer, not the status, so a file that did not shrink still gives its
  // literal.
  if (!packed) return "";
  std::vector<std::string> lines;
  // Drops the 5-byte prefix, so the text carries neither the plain length nor the method byte.
  const std::string_view payload = std::string_view(*packed).substr(kPrefixWithout);
  BytesToEscapedLines(U8(payload.data()), static_cast<int>(payload.size()), lines, 10);
  std::string text;
  for (const auto& line : lines) text += "    \"" + line + "\"\n";
  return text;
}

}  // namespace orvex
