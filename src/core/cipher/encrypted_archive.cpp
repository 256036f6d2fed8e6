/*
 * Joins packing and enciphering into single operations and builds archives of several files from
 * them. Writing packs first and enciphers second; reading opens the envelope and then unpacks its
 * content. One status variable serves both stages, so its last value belongs to the stage that ran
 * last. Archive records are read strictly in sequence, since each length tells where the next
 * record starts.
 */
#include "core/cipher/encrypted_archive.h"

#include "core/cipher/blowfish.h"
#include "core/files/atomic_file.h"
#include "core/messages/message_sink.h"
#include "core/packing/bit_scramble.h"
#include "core/packing/le_bytes.h"
#include "core/packing/packed_container.h"

namespace orvex {

namespace {

// The archive's length scramble (see the header file).
constexpr int kLengthStart = 3;
constexpr int kLengthWidth = 4;
constexpr int kLengthRotation = 5;

}  // namespace

int PackEncryptToFile(std::string_view data, const std::string& fileName, std::string_view key, int scrambleMode,
                      FileTime creation, FileTime lastWrite, std::uint32_t attributes) {
  int status = 0;
  const auto packed = PackBuffer(data, status, true, true, creation, lastWrite, attributes);
  if (!packed) return status;
  int envelopeLength = 0;
  // The last argument turns the exchange on; the reading functions pass the same value and could
  // not restore the body otherwise.
  return EncryptToFile(*packed, fileName, envelopeLength, key, scrambleMode, true);
}

std::optional<std::string> PackEncryptFile(const std::string& fileName, std::string_view key, int scrambleMode,
                                           int& status) {
  int fileSize = 0;
  const auto packed = PackFile(fileName, fileSize, status, true, true);
  // A status of kPackNoGain or above goes on to be enciphered, and EncryptBuffer then replaces it
  // with its own.
  if (!packed || status < kPackNoGain) return std::nullopt;
  return EncryptBuffer(*packed, key, status, scrambleMode, true);
}

std::optional<std::string> DecryptUnpackBuffer(std::string_view envelope, std::string_view key, int scrambleMode,
                                               int& status, FileTime* creation, FileTime* lastWrite,
                                               std::uint32_t* attributes) {
  const auto container = DecryptBuffer(envelope, key, status, scrambleMode, true);
  if (!container || status != kCipherOk) return std::nullopt;
  auto data = UnpackBuffer(*container, status, true, true, creation, lastWrite, attributes);
  // This check is what turns away a wrong key, because DecryptBuffer reports kCipherOk for the
  // unrelated bytes it yields.
  if (status != kPackOk) return std::nullopt;
  return data;
}

std::optional<std::string> DecryptUnpackFile(const std::string& fileName, std::string_view key, int scrambleMode,
                                             int& status, FileTime* creation, FileTime* lastWrite,
                                             std::uint32_t* attributes) {
  int fileLength = 0;
  const auto container = DecryptFromFile(fileName, fileLength, key, status, scrambleMode, true);
  if (!container || status != kCipherOk) return std::nullopt;
  auto data = UnpackBuffer(*container, status, true, true, creation, lastWrite, attributes);
  if (status != kPackOk) return std::nullopt;
  return data;
}

bool WriteEncryptedArchive(std::string_view key, const std::vector<std::string>& fileNames,
                           const std::string& archiveName) {
  // The whole archive is gathered in memory, so a file that fails midway returns before the old
  // archive is touched.
  std::string archive;
  for (const auto& name : fileNames) {
    int status = 0;
    const auto envelope = PackEncryptFile(name, key, kScrambleBytesAndWords, status);
    if (!envelope || status != kCipherOk) return false;
    unsigned char length[4];
    const auto n = static_cast<std::uint32_t>(envelope->size());
    le::StoreU32(length, n);
    ScrambleBytes(length, 4, kLengthStart, kLengthWidth, kLengthRotation, true);
    archive.append(reinterpret_cast<const char*>(length), 4);
    archive.append(*envelope);
  }
  if (!WriteFileAtomically(archiveName, archive)) {
    ShowMessage("file write err!");
    return false;
  }
  return true;
}

bool ReadEncryptedArchiveImage(std::string_view key, std::string_view image, int count,
                               std::vector<std::string>& buffers) {
  buffers.clear();
  std::size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    // pos never passes the end of the image, so the subtraction cannot wrap.
    if (image.size() - pos < 4) break;
    unsigned char length[4];
    for (int b = 0; b < 4; ++b) length[b] = static_cast<unsigned char>(image[pos + b]);
    UnscrambleBytes(length, 4, kLengthStart, kLengthWidth, kLengthRotation, true);
    pos += 4;
    const std::int32_t n = le::LoadI32(length);
    // The sign is tested before the cast, which would turn a negative length into a huge one. A
    // length of 0 passes here but is refused by DecryptBuffer as too short.
    if (n < 0 || static_cast<std::size_t>(n) > image.size() - pos) break;
    int status = 0;
    auto data = DecryptUnpackBuffer(image.substr(pos, static_cast<std::size_t>(n)), key, kScrambleBytesAndWords,
                                    status, &PackFileTime, &PackFileTime, &PackFileAttr);
    if (!data) break;
    // A record with n = 50 takes 54 bytes in all, so from pos 0 the next one starts at 54.
    pos += static_cast<std::size_t>(n);
    buffers.push_back(std::move(*data));
  }
  // A negative count is treated as 0, which succeeds with no buffers. Fewer records than asked for
  // discards those already read; bytes after the last requested record are ignored.
  if (buffers.size() != static_cast<std::size_t>(count < 0 ? 0 : count)) {
    buffers.clear();
    return false;
  }
  return true;
}

bool ReadEncryptedArchive(std::string_view key, const std::string& archiveName, int count,
                          std::vector<std::string>& buffers) {
  buffers.clear();
  std::string image;
  if (!ReadWholeFile(archiveName, image)) return false;
  return ReadEncryptedArchiveImage(key, image, count, buffers);
}

}  // namespace orvex
