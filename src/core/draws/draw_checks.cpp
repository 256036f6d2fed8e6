/*
 * Checks draws at three levels, each built on the one below: a single draw, a table in file order,
 * and the bytes of a draw file. CheckDraw stops at the first broken rule, CheckTableDraw adds the
 * rules that need the table's game, the weekday, the clock and the packed form, and CheckDrawTable
 * runs that over neighbouring draws. CheckDrawFileImage decodes bytes, compares size with count
 * and then hands over the table. IntactDraws uses CheckTableDraw differently, on each record
 * without a predecessor, and settles the order itself through longest rising runs. Faults travel
 * upwards in a DrawTableFault.
 */
#include "core/draws/draw_checks.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/draws/draw_file.h"
#include "core/files/atomic_file.h"
#include "core/packing/le_bytes.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"
#include "core/time/dates.h"

namespace orvex {

namespace {

// DrawFields positions of a game's values.
constexpr int kDrawNoField = 1;
constexpr int kYearField = 2;
constexpr int kMonthField = 3;
constexpr int kDayField = 4;
constexpr int kWeekdayField = 5;
// Main numbers start at position 6, the bonus follows them, then the winners, the prizes and the
// carry-over. Loto6 has numbers at 6 to 11, the bonus at 12, winners at 13 to 17, prizes at 18 to
// 22 and the carry-over at 23; MiniLoto, with five numbers and four classes, has its bonus at 11,
// winners at 12 to 15 and prizes at 16 to 19.
int NumberField(int i) { return 6 + i; }
int BonusField(int game) { return 6 + MainNumberCount(game); }
// Winners and prizes of class k (0-based) and the carry-over; -1 for what the
// game does not show.
int WinnersField(int game, int k) {
  return k < PrizeClassCount(game) ? 7 + MainNumberCount(game) + k : -1;
}
int PrizeField(int game, int k) {
  return k < PrizeClassCount(game) ? 7 + MainNumberCount(game) + PrizeClassCount(game) + k : -1;
}
int CarryOverField(int game) {
  return game == kMiniLoto ? -1 : 7 + MainNumberCount(game) + 2 * PrizeClassCount(game);
}

// Returns false so that a check can report and leave in one statement; either pointer may be null
// when the caller wants only the verdict.
bool Fault(int* field, std::string* reason, int at, const std::string& why) {
  if (field) *field = at;
  if (reason) *reason = why;
  return false;
}

// The date field most likely typed wrong when `ymd` (the three date texts
// joined) disagrees with a real date: a month or a day of one digit.
int ShortDateField(const lottbl& d) {
  // A missing zero shortens the joined number by one digit: 2024, 3, 15 gives 2024315, which is
  // 2024 * 1000 + 3 * 100 + 15. With both zeros missing, 2024, 3, 5 gives 202435, and the month is
  // named first.
  if (d.month < 10 && (d.ymd == d.year * 1000 + d.month * 100 + d.day ||
                       (d.day < 10 && d.ymd == d.year * 100 + d.month * 10 + d.day))) {
    return kMonthField;
  }
  // Here the month has two digits in the joined text and only the day is short: 2024, 11, 5 gives
  // 2024115.
  if (d.day < 10 && d.ymd == d.year * 1000 + d.month * 10 + d.day) return kDayField;
  return kYearField;
}

// The test of IsValidDraw, naming the first fault.
bool CheckDraw(const lottbl& d, int game, const lottbl* previous, int* field, std::string* reason) {
  // The order of the tests decides which fault is named, and later tests lean on earlier ones: the
  // pairing of winners and prizes needs negatives ruled out, and the comparison with the previous
  // draw needs `ymd` to match the date fields.
  const int count = MainNumberCount(game);
  const int highest = HighestNumber(game);
  for (int i = 0; i < count; ++i) {
    int n = d.numbers[i];
    if (n < 1 || n > highest) return Fault(field, reason, NumberField(i), CP932("数字が範囲外です"));
    // Only earlier numbers are compared, so of two equal numbers the second is the one named.
    for (int j = 0; j < i; ++j) {
      if (d.numbers[j] == n) return Fault(field, reason, NumberField(i), CP932("数字が重複しています"));
    }
    if (d.bonus == n) return Fault(field, reason, BonusField(game), CP932("ボーナス数字が本数字と同じです"));
  }
  if (d.bonus < 1 || d.bonus > highest) {
    return Fault(field, reason, BonusField(game), CP932("ボーナス数字が範囲外です"));
  }
  if (!IsValidDate(d.year, d.month, d.day)) {
    // The first part out of its range is named, otherwise the day: month 13 points at the month,
    // 30 February at the day.
    const int at = d.year < kMinDateYear || d.year > kMaxDateYear ? kYearField
                   : d.month < 1 || d.month > 12                  ? kMonthField
                                                                   : kDayField;
    return Fault(field, reason, at, CP932("日付が正しくありません"));
  }
  if (d.ymd != d.year * 10000 + d.month * 100 + d.day) {
    return Fault(field, reason, ShortDateField(d), CP932("日付が正しくありません（月と日は2桁で入力して下さい）"));
  }
  // Runs over all five array slots, not just the game's classes. A negative value in a class the
  // game lacks is still a fault, but its field is then -1.
  for (int k = 0; k < 5; ++k) {
    if (d.winners[k] < 0) return Fault(field, reason, WinnersField(game, k), CP932("負の値です"));
    if (d.prizes[k] < 0) return Fault(field, reason, PrizeField(game, k), CP932("負の値です"));
  }
  if (d.carryOver < 0) return Fault(field, reason, CarryOverField(game), CP932("負の値です"));
  for (int k = 0; k < PrizeClassCount(game); ++k) {
    // Neither value is negative by now, so a mismatch means one of them is 0, and that one is
    // named: 3 winners with a prize of 0 point at the prize.
    if ((d.winners[k] > 0) != (d.prizes[k] > 0)) {
      return Fault(field, reason, d.winners[k] > 0 ? PrizeField(game, k) : WinnersField(game, k),
                   CP932("当せん口数と当せん金が合いません"));
    }
  }
  if (previous) {
    if (d.drawNo <= previous->drawNo) {
      return Fault(field, reason, kDrawNoField, CP932("回号が前の回より大きくありません"));
    }
    // As `ymd` holds year, month and day in falling weight, comparing the integers compares the
    // dates. An equal date fails as well.
    if (d.ymd <= previous->ymd) return Fault(field, reason, kYearField, CP932("日付が前の回より後ではありません"));
  }
  if (field) *field = -1;
  return true;
}

}  // namespace

bool IsValidDraw(const lottbl& d, int game, const lottbl* previous) {
  return CheckDraw(d, game, previous, nullptr, nullptr);
}

bool IsValidDraw(const lottbl& d, int game, const lottbl* previous, int& field,
                 std::string& reason) {
  return CheckDraw(d, game, previous, &field, &reason);
}

bool IsFutureDraw(const lottbl& d) {
  // An impossible date is not called a future one; CheckDraw reports it under its own fault.
  if (!IsValidDate(d.year, d.month, d.day)) return false;
  const LocalDateTime now = CurrentClock().Now();
  const int today = now.year * 10000 + now.month * 100 + now.day;
  // The date is built from the separate fields, so the answer does not depend on `ymd`. A draw
  // dated today is not in the future.
  return d.year * 10000 + d.month * 100 + d.day > today;
}

namespace {

// Fields a draw of the game never uses must stay 0.
bool HoldsOnlyItsGame(const lottbl& d, int game) {
  // The arrays have room for six numbers and five classes. For MiniLoto this looks at numbers[5]
  // and below at class index 4; for Loto6 neither loop runs.
  for (int i = MainNumberCount(game); i < 6; ++i) {
    if (d.numbers[i] != 0) return false;
  }
  for (int k = PrizeClassCount(game); k < 5; ++k) {
    if (d.winners[k] != 0 || d.prizes[k] != 0) return false;
  }
  return game != 0 || d.carryOver == 0;
}

bool Fail(DrawTableFault* out, DrawFault fault, std::size_t index, int field, const lottbl& d,
          const std::string& what) {
  // The draw number is put in front of the text here, so callers pass the bare reason. Without
  // `out` no text is formatted.
  if (out) {
    out->fault = fault;
    out->index = index;
    out->field = field;
    out->reason = cp932::Format(CP932("第%d回: %s").c_str(), d.drawNo, what.c_str());
  }
  return false;
}

// The first shown field whose value the draw file cannot hold.
int FirstUnpackedField(const lottbl& d, int game) {
  // Sends the draw through the packed form and back: a value too wide for its field returns
  // changed, and the first such difference gives the position. The result is -1 when none of the
  // compared fields changed.
  PackedDraw packed;
  PackDraw(d, packed);
  lottbl back;
  UnpackDraw(packed, back);
  if (back.drawNo != d.drawNo) return kDrawNoField;
  if (back.year != d.year) return kYearField;
  if (back.month != d.month) return kMonthField;
  if (back.day != d.day) return kDayField;
  if (back.weekday != d.weekday) return kWeekdayField;
  for (int i = 0; i < MainNumberCount(game); ++i) {
    if (back.numbers[i] != d.numbers[i]) return NumberField(i);
  }
  if (back.bonus != d.bonus) return BonusField(game);
  return -1;
}

// The checks of CheckDrawTable for one draw at position `index`, after
// `previous` (none for the first).
bool CheckTableDraw(const lottbl& d, int game, const lottbl* previous, std::size_t index,
                    DrawTableFault* fault, bool checkFuture) {
  // Static, because this function runs once per draw: each text is converted on the first call
  // only.
  static const std::string wrongGame = CP932("ゲームが違います");
  static const std::string notOfGame = CP932("このゲームにない数字または等級があります");
  static const std::string weekday = CP932("曜日が日付と合いません");
  static const std::string future = CP932("日付が今日より後です");
  static const std::string notPacked = CP932("値が大きすぎて保存できません");
  // Tested first because the number and class counts used below come from `game`, not from the
  // draw.
  if (d.game != game) return Fail(fault, DrawFault::WrongGame, index, 0, d, wrongGame);
  if (!HoldsOnlyItsGame(d, game)) return Fail(fault, DrawFault::NotOfGame, index, -1, d, notOfGame);
  int field = -1;
  std::string why;
  if (!CheckDraw(d, game, previous, &field, &why)) {
    return Fail(fault, DrawFault::Invalid, index, field, d, why);
  }
  // Must come after CheckDraw, which proves that the date is real. IntactDraws also relies on this
  // place in the order: a Weekday fault tells it that all the tests above have passed.
  if (d.weekday != WeekdayOf(d.year, d.month, d.day)) {
    return Fail(fault, DrawFault::Weekday, index, kWeekdayField, d, weekday);
  }
  if (checkFuture && IsFutureDraw(d)) return Fail(fault, DrawFault::Future, index, kYearField, d, future);
  if (!DrawFitsPackedForm(d)) {
    return Fail(fault, DrawFault::NotPacked, index, FirstUnpackedField(d, game), d, notPacked);
  }
  return true;
}

}  // namespace

bool CheckDrawTable(const DrawTable& table, int game, DrawTableFault* fault, bool checkFuture) {
  // Cleared first, so after a pass the caller finds DrawFault::None and nothing of an earlier
  // check. An empty table passes.
  if (fault) *fault = DrawTableFault{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The predecessor handed over has itself passed already, since the loop ends at the first
    // fault.
    if (!CheckTableDraw(table[i], game, i ? &table[i - 1] : nullptr, i, fault, checkFuture)) return false;
  }
  return true;
}

bool SameDrawValues(const lottbl& a, const lottbl& b) {
  // Works on copies so the two ignored fields can be set to 0 and the rest left to the type's own
  // comparison.
  lottbl x = a, y = b;
  x.game = y.game = 0;
  x.weekday = y.weekday = 0;
  return x == y;
}

// Example with draw numbers 1, 2, 90, 3, 4 and dates to match: `ending` becomes 1, 2, 3, 3, 4 and
// `starting` 4, 3, 1, 2, 1. The longest run is 4; the record 90 reaches only 3 + 1 - 1 = 3, so it
// is left out, while the other four each reach 4 and are written.
DrawTable IntactDraws(const DrawTable& records, int game, std::vector<RecordVerdict>* verdicts) {
  const std::size_t n = records.size();
  std::vector<RecordVerdict> verdict(n);
  // The records that take part, as a repair would write them: those passing
  // every check of their own, a wrong weekday mended where that is the only
  // fault.
  DrawTable value = records;
  std::vector<bool> sound(n);
  for (std::size_t i = 0; i < n; ++i) {
    DrawTableFault& fault = verdict[i].fault;
    // No predecessor is passed, so a damaged neighbour cannot make this record fail; order is
    // judged later by the runs.
    sound[i] = CheckTableDraw(records[i], game, nullptr, i, &fault, false);
    if (!sound[i] && fault.fault == DrawFault::Weekday) {
      value[i].weekday = WeekdayOf(value[i].year, value[i].month, value[i].day);
      // The weekday test hides the packed-form test after it, so the mended record is checked
      // again. If it still fails, `fault` now names that other fault and the record becomes
      // Faulty.
      sound[i] = CheckTableDraw(value[i], game, nullptr, i, &fault, false);
      if (sound[i]) {
        verdict[i].fate = RecordFate::Weekday;
        CheckTableDraw(records[i], game, nullptr, i, &fault, false);
      }
    }
    if (!sound[i]) verdict[i].fate = RecordFate::Faulty;
  }
  // Both the draw number and the date must rise strictly. Records equal in either can therefore
  // never follow one another in a run.
  const auto before = [&](std::size_t a, std::size_t b) {
    return value[a].drawNo < value[b].drawNo && value[a].ymd < value[b].ymd;
  };
  // Runs in file order whose draw numbers and dates rise. ending[i] is the
  // longest run ending at record i, starting[i] the longest beginning there;
  // record i lies on a longest run (of length `longest`) exactly when
  // ending[i] + starting[i] - 1 == longest, and then at place ending[i] of
  // every longest run through it. reach[] is the longest run ending (or
  // beginning) at or beyond a record, so a search stops once nothing further
  // can be longer (at once in a sound file).
  std::vector<std::size_t> ending(n, 0), starting(n, 0), reach(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (sound[i]) {
      ending[i] = 1;
      // Searches backwards for a longer run to extend. In a sound file the fourth record finds
      // length 3 just before it and takes 4; the next step sees a reach of 2 and stops. Unsound
      // records keep an `ending` of 0 and are never extended.
      for (std::size_t j = i; j-- > 0 && reach[j] >= ending[i];) {
        if (ending[j] >= ending[i] && before(j, i)) ending[i] = ending[j] + 1;
      }
    }
    reach[i] = std::max(ending[i], i > 0 ? reach[i - 1] : 0);
  }
  // Read before the next loop, which overwrites reach[] from the back with the lengths of runs
  // beginning at or after each record.
  const std::size_t longest = n ? reach[n - 1] : 0;
  for (std::size_t i = n; i-- > 0;) {
    if (sound[i]) {
      starting[i] = 1;
      for (std::size_t j = i + 1; j < n && reach[j] >= starting[i]; ++j) {
        if (starting[j] >= starting[i] && before(i, j)) starting[i] = starting[j] + 1;
      }
    }
    reach[i] = std::max(starting[i], i + 1 < n ? reach[i + 1] : 0);
  }
  // The records at each place of the longest runs.
  std::vector<std::vector<std::size_t>> place(longest + 1);
  for (std::size_t i = 0; i < n; ++i) {
    // Each longest run takes exactly one record from each place. A place with a single record thus
    // means that all longest runs hold it.
    if (sound[i] && ending[i] + starting[i] - 1 == longest) place[ending[i]].push_back(i);
  }
  std::vector<std::size_t> written;  // rising
  written.reserve(longest);
  std::vector<bool> onRun(n);
  for (std::size_t k = 1; k <= longest; ++k) {
    const std::vector<std::size_t>& at = place[k];
    // `one` stays true when all candidates for the place carry the same values. For draws 5, 6, 6,
    // 7 the first 6 is written and the second is a Duplicate of it; if the two differ in their
    // numbers, both are a Conflict and only 5 and 7 are written.
    bool one = true;
    for (std::size_t i : at) {
      onRun[i] = true;
      one = one && SameDrawValues(value[i], value[at[0]]);
    }
    if (one) written.push_back(at[0]);
    for (std::size_t i : at) {
      // The record written keeps the fate set earlier, Kept or Weekday.
      if (one && i == at[0]) continue;
      RecordVerdict& v = verdict[i];
      v.fate = one ? RecordFate::Duplicate : RecordFate::Conflict;
      for (std::size_t j : at) {
        if (one ? j == at[0] : !SameDrawValues(value[j], value[i])) v.with.push_back(j);
      }
    }
  }
  DrawTable kept;
  kept.reserve(written.size());
  // Copies from `value`, not `records`, so mended weekdays reach the result. kept[x] stems from
  // record written[x], which the search below uses to get back to a record's position.
  for (std::size_t i : written) kept.push_back(value[i]);
  // The records no longest run holds: the same as a record written, or out
  // of order.
  static const std::string numberAfter = CP932("回号が後の回より小さくありません");
  static const std::string dateAfter = CP932("日付が後の回より前ではありません");
  static const std::string crowded = CP932("この位置には、より多くの回が順に並びます");
  std::size_t w = 0;  // the first record written after i
  for (std::size_t i = 0; i < n; ++i) {
    while (w < written.size() && written[w] < i) ++w;
    // A record that passes this test is not in `written`, so written[w - 1] lies before it in the
    // file and written[w] after it.
    if (!sound[i] || onRun[i]) continue;
    RecordVerdict& v = verdict[i];
    // The binary search is allowed because draw numbers in `kept` rise strictly; at most one entry
    // can match.
    const auto same = std::lower_bound(kept.begin(), kept.end(), value[i].drawNo,
                                       [](const lottbl& d, int no) { return d.drawNo < no; });
    if (same != kept.end() && SameDrawValues(*same, value[i])) {
      v.fate = RecordFate::Duplicate;
      v.with = {written[static_cast<std::size_t>(same - kept.begin())]};
      continue;
    }
    v.fate = RecordFate::OutOfOrder;
    // The record has passed its own checks, so a failure here can only come from its order after
    // the written record, and the call fills in that reason.
    if (w > 0 && !CheckTableDraw(value[i], game, &value[written[w - 1]], i, &v.fault, false)) continue;
    if (w < written.size() && !before(i, written[w])) {
      const bool number = value[i].drawNo >= value[written[w]].drawNo;
      Fail(&v.fault, DrawFault::Invalid, i, number ? kDrawNoField : kYearField, records[i],
           number ? numberAfter : dateAfter);
    } else {
      // The record fits between its written neighbours. Had the longest runs no place between
      // them, it would have made a longer run, so those places belong to records in conflict,
      // which are not written.
      Fail(&v.fault, DrawFault::Invalid, i, kDrawNoField, records[i], crowded);
    }
  }
  if (verdicts) *verdicts = std::move(verdict);
  return kept;
}

bool CheckDrawFileImage(std::string_view bytes, int game, int positionOffset, DrawTable& table,
                        DrawTableFault* fault, bool checkFuture) {
  if (fault) *fault = DrawTableFault{};
  // Decoded before the size is judged, so `table` holds what could be read even when the check
  // fails.
  DecodeDrawFile(bytes, game, positionOffset, table);
  // -1 also marks a file too short for its count. The test below then stops at `count < 0`, before
  // the unsigned `bytes.size() - 4` could wrap around.
  const std::int32_t count = bytes.size() < 4 ? -1 : le::LoadI32(bytes.data());
  // A count of 3 needs 4 + 3 * 64 = 196 bytes. The remainder test catches a partial record, which
  // the division alone would round away.
  if (count < 0 || (bytes.size() - 4) % kPackedDrawSize != 0 ||
      static_cast<std::size_t>(count) != (bytes.size() - 4) / kPackedDrawSize) {
    if (fault) {
      fault->fault = DrawFault::Size;
      fault->reason =
          bytes.size() < 4
              ? cp932::Format(CP932("ファイルが件数の4バイトより短いです(%zuバイト)").c_str(), bytes.size())
          : count < 0
              ? cp932::Format(CP932("件数(%d)が負の値です").c_str(), count)
              : cp932::Format(CP932("ファイルの大きさ(%zuバイト)が件数(%d件)と合いません").c_str(),
                              bytes.size(), count);
    }
    return false;
  }
  return CheckDrawTable(table, game, fault, checkFuture);
}

bool CheckDrawFileBytes(std::string_view bytes, int game, int positionOffset,
                        std::size_t minDraws, std::string& reason) {
  reason.clear();
  DrawTable table;
  DrawTableFault fault;
  // Future dates are faults here, as `checkFuture` keeps its default of true.
  if (!CheckDrawFileImage(bytes, game, positionOffset, table, &fault)) {
    reason = fault.reason;
    return false;
  }
  if (table.size() < minDraws) {
    reason = cp932::Format(CP932("回数(%zu回)が手元の%zu回より少ないです").c_str(), table.size(),
                           minDraws);
    return false;
  }
  return true;
}

DrawFileCheck ReadCheckedDrawTable(DrawTable& table, int game, int positionOffset,
                                   const std::string& baseName, DrawTableFault& fault,
                                   bool checkFuture) {
  fault = DrawTableFault{};
  std::string bytes;
  const StoredFileRead read = ReadStoredFile(DrawFileName(positionOffset, baseName), bytes, kMaxDrawFileSize);
  // Returns before `table` is touched; only `fault` has been reset.
  if (read == StoredFileRead::Missing) return DrawFileCheck::Missing;
  if (read != StoredFileRead::Ok) {
    // A file that cannot be read as a draw file: nothing read, the reason named.
    table.clear();
    // `index` and `field` keep their defaults, 0 and -1, because the fault concerns the whole
    // file.
    fault.fault = DrawFault::Unreadable;
    fault.reason = UnreadableDrawFileReason(read);
    return DrawFileCheck::Failed;
  }
  return CheckDrawFileImage(bytes, game, positionOffset, table, &fault, checkFuture)
             ? DrawFileCheck::Passed
             : DrawFileCheck::Failed;
}

std::string DrawFileFaultText(const std::string& fileName, const DrawTableFault& fault) {
  return CP932("過去データファイル(") + fileName + CP932(")が正しくありません。\n") + fault.reason;
}

std::string DrawFileRepairHint(const std::string& fileName, int game) {
  return fileName + CP932("を正しいデータファイルに置き換えるか、過去データのCSVファイルから「draw_csv to-dat ") +
         GameText(game) + CP932(" CSVファイル名」で作り直して下さい。");
}

std::string UnreadableDrawFileReason(StoredFileRead state) {
  switch (state) {
    case StoredFileRead::NotRegular:
      return CP932("通常のファイルではありません");
    case StoredFileRead::TooLarge:
      return cp932::Format(CP932("ファイルが大きすぎます(%zuバイトまで)").c_str(), kMaxDrawFileSize);
    // Any other state gets this general text, so a new enumerator would land here without a
    // compiler warning.
    default:
      return CP932("読み込めません");
  }
}

}  // namespace orvex
