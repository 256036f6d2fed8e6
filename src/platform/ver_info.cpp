/*
 * Stores this build's version text in the program as an ELF note and reads such a note back from a
 * named file. Constructing a CVerInfo runs ReadVersion, which checks the file's identification
 * bytes and picks the 32-bit or 64-bit header types for ReadNoteText. That function walks the
 * section headers and passes note sections to FindNote. An empty text coming back means nothing
 * was found, and the numbers keep their -1.
 */
#include "platform/ver_info.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef ORVEX_FILE_VERSION
#define ORVEX_FILE_VERSION "0.0.0.0"
#endif

namespace orvex {
namespace {

constexpr char kNoteName[] = "Orvex";
constexpr std::uint32_t kNoteType = 1;
constexpr std::size_t kDescSize = 32;

// Laid out as an ELF note: the 12-byte header plus the name padded to 8 puts desc at byte 20,
// where FindNote's rounding looks for it.
struct VersionNote {
  std::uint32_t namesz;
  std::uint32_t descsz;
  std::uint32_t type;
  char name[8];
  char desc[kDescSize];
};
static_assert(sizeof(ORVEX_FILE_VERSION) <= kDescSize, "version text too long");

[[gnu::used, gnu::section(".note.orvex.version"), gnu::aligned(4)]]
const VersionNote kVersionNote = {sizeof kNoteName, kDescSize, kNoteType, "Orvex",
                                  ORVEX_FILE_VERSION};

class File {
 public:
  explicit File(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // pread may deliver fewer bytes than asked, so the loop continues until n have arrived. Reaching
  // the end of the file first counts as failure, with out possibly partly filled.
  bool Read(std::uint64_t offset, void* out, std::size_t n) const {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
      const ssize_t r = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
      offset += static_cast<std::uint64_t>(r);
    }
    return true;
  }

 private:
  int fd_;
};

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Looks for our note in a block of notes; the version text or "".
std::string FindNote(const std::vector<char>& block) {
  std::size_t pos = 0;
  while (pos + 12 <= block.size()) {
    std::uint32_t nsz, dsz, type;
    std::memcpy(&nsz, &block[pos], 4);
    std::memcpy(&dsz, &block[pos + 4], 4);
    std::memcpy(&type, &block[pos + 8], 4);
    const std::size_t name = pos + 12;
    const std::size_t desc = name + Align4(nsz);
    // Testing desc first keeps the subtraction from wrapping below zero.
    if (desc > block.size() || dsz > block.size() - desc) break;
    if (type == kNoteType && nsz == sizeof kNoteName &&
        std::memcmp(&block[name], kNoteName, sizeof kNoteName) == 0) {
      std::string text(&block[desc], dsz);
      return text.substr(0, text.find('\0'));
    }
    // The stored sizes exclude padding: a note at 0 with sizes 6 and 32 has its descriptor at 20
    // and its successor at 52.
    pos = desc + Align4(dsz);
  }
  return std::string();
}

template <typename Ehdr, typename Shdr>
std::string ReadNoteText(const File& f) {
  Ehdr eh;
  if (!f.Read(0, &eh, sizeof eh)) return std::string();
  if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shnum > 4096) return std::string();
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    Shdr sh;
    if (!f.Read(eh.e_shoff + std::uint64_t{i} * sizeof(Shdr), &sh, sizeof sh)) return std::string();
    // The 1 MiB limit bounds the allocation below.
    if (sh.sh_type != SHT_NOTE || sh.sh_size == 0 || sh.sh_size > (1u << 20)) continue;
    std::vector<char> block(sh.sh_size);
    if (!f.Read(sh.sh_offset, block.data(), block.size())) continue;
    std::string text = FindNote(block);
    if (!text.empty()) return text;
  }
  return std::string();
}

}  // namespace

const char* RecordedVersionText() { return kVersionNote.desc; }

CVerInfo::CVerInfo(const std::string& fileName) : fileName_(&fileName) {
  ReadVersion();
  fileName_ = nullptr;
}

void CVerInfo::ReadVersion() {
  File f(*fileName_);
  if (!f.ok()) return;
  unsigned char ident[EI_NIDENT];
  if (!f.Read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return;
  const bool little = ident[EI_DATA] == ELFDATA2LSB;
  const bool hostLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  // Headers are copied straight into structs without byte swapping, so the file must share the
  // host's byte order.
  if (little != hostLittle) return;
  std::string text;
  if (ident[EI_CLASS] == ELFCLASS64)
    text = ReadNoteText<Elf64_Ehdr, Elf64_Shdr>(f);
  else if (ident[EI_CLASS] == ELFCLASS32)
    text = ReadNoteText<Elf32_Ehdr, Elf32_Shdr>(f);
  if (text.empty()) return;
  long v[4] = {-1, -1, -1, -1};
  // Numbers that fail to parse keep their -1: "2.5" gives 2, 5, -1, -1.
  std::sscanf(text.c_str(), "%ld.%ld.%ld.%ld", &v[0], &v[1], &v[2], &v[3]);
  major_ = static_cast<int>(v[0]);
  minor_ = static_cast<int>(v[1]);
  release_ = static_cast<int>(v[2]);
  build_ = static_cast<int>(v[3]);
}

}  // namespace orvex
