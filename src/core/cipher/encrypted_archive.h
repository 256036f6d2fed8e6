// Packed and enciphered files: the packed container (core/packing/packed_container.h, always with
// its header and run-length coding) inside the cipher envelope (core/cipher/blowfish.h,
// always with the exchange), and the multi-record archive built from them.
//
// Archive: records one after the other, no count and no trailer (the reader
// knows how many to read). Each record is a 4-byte little-endian envelope
// length L, scrambled by ScrambleBytes normalised with start 3, width 4,
// rotation 5, followed by L bytes: an envelope (scramble mode 2) of the
// container of one file. The sound bundle "wav" is such an archive of five
// records keyed with the product subtitle (core/cipher/cipher_keys.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time/clock.h"

namespace orvex {

// Packs `data` with the given header values and writes its envelope to the
// file (replaced atomically). Returns the last status: the packing's when it
// failed (-2), else the writing's (0, or -2 when the file cannot be written).
int PackEncryptToFile(std::string_view data, const std::string& fileName, std::string_view key, int scrambleMode,
                      FileTime creation, FileTime lastWrite, std::uint32_t attributes);

// The envelope of the packed file. No envelope when the file cannot be read
// (status -2); else the envelope's status.
std::optional<std::string> PackEncryptFile(const std::string& fileName, std::string_view key, int scrambleMode,
                                           int& status);

// Reads a file written by PackEncryptToFile (or one record's envelope).
// No data unless both the envelope (status -2/-4) and the container (status
// -1, also the result of a wrong key) are sound.
std::optional<std::string> DecryptUnpackFile(const std::string& fileName, std::string_view key, int scrambleMode,
                                             int& status, FileTime* creation = nullptr,
                                             FileTime* lastWrite = nullptr, std::uint32_t* attributes = nullptr);
std::optional<std::string> DecryptUnpackBuffer(std::string_view envelope, std::string_view key, int scrambleMode,
                                               int& status, FileTime* creation = nullptr,
                                               FileTime* lastWrite = nullptr, std::uint32_t* attributes = nullptr);

// Writes the archive of the named files, in order. False, with the archive
// left as it was, when a file cannot be packed, or - after the message box
// "file write err!" - when the archive cannot be written.
bool WriteEncryptedArchive(std::string_view key, const std::vector<std::string>& fileNames,
                           const std::string& archiveName);

// Reads `count` records of the archive into `buffers`. False (and `buffers`
// empty) when the file cannot be read, a record's length is negative or runs
// past the end of the file, or a record does not decrypt and unpack. The
// header times of the records go to PackFileTime, the attributes to
// PackFileAttr.
bool ReadEncryptedArchive(std::string_view key, const std::string& archiveName, int count,
                          std::vector<std::string>& buffers);
// The same over the bytes of an archive.
bool ReadEncryptedArchiveImage(std::string_view key, std::string_view image, int count,
                               std::vector<std::string>& buffers);

}  // namespace orvex
