/*
 * Converts draw tables to and from the scrambled fixed-size records of a draw file, and reads or
 * replaces that file on disk. Writing checks that the values fit, packs each draw into 64 bytes,
 * scrambles it by its position and hands the finished image to the atomic writer. Reading loads
 * the bytes in one go and runs the same steps backwards. The scramble depends on the record's
 * index and the position offset, so both directions must use the same offset and count records
 * from 0.
 */
#include "core/draws/draw_file.h"

#include <algorithm>
#include <climits>

#include "core/files/atomic_file.h"
#include "core/packing/bit_scramble.h"
#include "core/packing/le_bytes.h"

namespace orvex {
namespace {

bool Fits8(int32_t v) { return v >= INT8_MIN && v <= INT8_MAX; }
bool Fits16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Keeps the rule's arithmetic defined for any index; real tables are far
// below the point where the reduction changes a value.
int RuleValue(long long v) { return static_cast<int>(v % INT_MAX); }

}  // namespace

// Any game other than kMiniLoto gets the "L6" name.
std::string DrawFileBaseName(int game) { return game == kMiniLoto ? "L5" : "L6"; }

std::string DrawFileName(int positionOffset, const std::string& baseName) {
  return (positionOffset != 0 ? "O" + baseName : baseName) + ".dat";
}

ScrambleParams DrawRecordScramble(int index, int positionOffset) {
  // The long long operands keep the sum from overflowing int. With offset 3, index 0 gives j = 21,
  // hence start 0, width 1, rotation 22; index 10 gives j = 31, where rotation wraps to 1 and
  // start becomes 1; index 475 gives j = 496, where start wraps to 0 and width becomes 2.
  const long long j = static_cast<long long>(index) + 7LL * positionOffset;
  return ScrambleParams{RuleValue((j / 31) % 16), RuleValue((j / 496) % 16 + 1),
                        RuleValue(j % 31 + 1)};
}

void PackDraw(const lottbl& d, PackedDraw& p) {
  // EncodeDrawFile reuses one buffer, which still holds the previous scrambled record; clearing it
  // keeps the reserved bytes 2 and 3 at zero.
  p.fill(0);
  le::StoreI16(&p[0], d.drawNo);
  le::StoreI32(&p[4], d.ymd);
  le::StoreI16(&p[8], d.year);
  p[10] = static_cast<uint8_t>(d.month);
  p[11] = static_cast<uint8_t>(d.day);
  p[12] = static_cast<uint8_t>(d.weekday);
  for (int k = 0; k < 6; ++k) p[13 + k] = static_cast<uint8_t>(d.numbers[k]);
  p[19] = static_cast<uint8_t>(d.bonus);
  for (int k = 0; k < 5; ++k) le::StoreI32(&p[20 + 4 * k], d.winners[k]);
  for (int k = 0; k < 5; ++k) le::StoreI32(&p[40 + 4 * k], d.prizes[k]);
  le::StoreI32(&p[60], d.carryOver);
}

void UnpackDraw(const PackedDraw& p, lottbl& d) {
  d.drawNo = le::LoadI16(&p[0]);
  d.ymd = le::LoadI32(&p[4]);
  d.year = le::LoadI16(&p[8]);
  d.month = le::LoadI8(&p[10]);
  d.day = le::LoadI8(&p[11]);
  d.weekday = le::LoadI8(&p[12]);
  for (int k = 0; k < 6; ++k) d.numbers[k] = le::LoadI8(&p[13 + k]);
  d.bonus = le::LoadI8(&p[19]);
  for (int k = 0; k < 5; ++k) d.winners[k] = le::LoadI32(&p[20 + 4 * k]);
  for (int k = 0; k < 5; ++k) d.prizes[k] = le::LoadI32(&p[40 + 4 * k]);
  d.carryOver = le::LoadI32(&p[60]);
}

bool DrawFitsPackedForm(const lottbl& d) {
  if (!Fits16(d.drawNo) || !Fits16(d.year)) return false;
  if (!Fits8(d.month) || !Fits8(d.day) || !Fits8(d.weekday) || !Fits8(d.bonus)) return false;
  for (int32_t n : d.numbers) {
    if (!Fits8(n)) return false;
  }
  return true;
}

int FirstUnpackableDraw(const DrawTable& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!DrawFitsPackedForm(table[i])) return static_cast<int>(i);
  }
  return -1;
}

std::string EncodeDrawFile(const DrawTable& table, int positionOffset) {
  std::string out(4 + kPackedDrawSize * table.size(), '\0');
  auto* b = reinterpret_cast<uint8_t*>(out.data());
  le::StoreI32(b, static_cast<int32_t>(table.size()));
  PackedDraw p;
  for (std::size_t i = 0; i < table.size(); ++i) {
    PackDraw(table[i], p);
    const ScrambleParams s = DrawRecordScramble(static_cast<int>(i), positionOffset);
    ScrambleWords(p.data(), p.size(), s.start, s.width, s.rotation, true);
    std::copy(p.begin(), p.end(), b + 4 + kPackedDrawSize * i);
  }
  return out;
}

namespace {

// Decodes the first `n` records of the bytes (all of them whole).
void DecodeRecords(const uint8_t* b, std::size_t n, int game, int positionOffset, DrawTable& table) {
  table.reserve(n);
  PackedDraw p;
  for (std::size_t i = 0; i < n; ++i) {
    std::copy(b + 4 + kPackedDrawSize * i, b + 4 + kPackedDrawSize * (i + 1), p.begin());
    const ScrambleParams s = DrawRecordScramble(static_cast<int>(i), positionOffset);
    UnscrambleWords(p.data(), p.size(), s.start, s.width, s.rotation, true);
    lottbl d;
    UnpackDraw(p, d);
    d.game = game;
    table.push_back(d);
  }
}

// The size test comes first because the unsigned subtraction would wrap for fewer than 4 bytes. A
// trailing partial record is dropped: 206 bytes give 202 / 64 = 3.
std::size_t WholeRecords(std::string_view bytes) {
  return bytes.size() < 4 ? 0 : (bytes.size() - 4) / kPackedDrawSize;
}

}  // namespace

DrawFileState DecodeDrawFile(std::string_view bytes, int game, int positionOffset,
                             DrawTable& table) {
  table.clear();
  if (bytes.size() < 4) return DrawFileState::Short;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const int32_t count = le::LoadI32(b);
  if (count < 0) return DrawFileState::Short;
  // A count of 5 in a file with 3 whole records decodes those 3 and ends as Short. Bytes beyond
  // the announced records do not affect the result.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), WholeRecords(bytes));
  DecodeRecords(b, n, game, positionOffset, table);
  return n == static_cast<std::size_t>(count) ? DrawFileState::Whole : DrawFileState::Short;
}

void DecodeWholeRecords(std::string_view bytes, int game, int positionOffset, DrawTable& table) {
  table.clear();
  DecodeRecords(reinterpret_cast<const uint8_t*>(bytes.data()), WholeRecords(bytes), game,
                positionOffset, table);
}

DrawFileState ReadDrawTable(DrawTable& table, int game, int positionOffset,
                            const std::string& baseName) {
  std::string bytes;
  if (ReadStoredFile(DrawFileName(positionOffset, baseName), bytes, kMaxDrawFileSize) !=
      StoredFileRead::Ok) {
    return DrawFileState::Missing;
  }
  // Decoding clears its target, so it fills a local table; the caller's table is replaced once the
  // file has been read, even when the state is Short.
  DrawTable read;
  const DrawFileState state = DecodeDrawFile(bytes, game, positionOffset, read);
  table = std::move(read);
  return state;
}

bool WriteDrawTable(const DrawTable& table, int positionOffset, const std::string& baseName) {
  // This must precede encoding, since PackDraw narrows silently: a bonus of 200 would be stored as
  // 0xC8 and read back as -56.
  if (FirstUnpackableDraw(table) >= 0) return false;
  if (table.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  return WriteFileAtomically(DrawFileName(positionOffset, baseName),
                             EncodeDrawFile(table, positionOffset));
}

}  // namespace orvex
