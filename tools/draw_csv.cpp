// draw_csv: converts the draw history between comma-separated text and the
// program's draw data files, through the program's own draw-file routines.
//
//   draw_csv to-dat [--force] <5|6> <history.csv> [folder]
//       writes OL5.dat or OL6.dat into the folder (default: the working one).
//       The table must pass the program's draw check (every draw of the
//       game, valid after the one before, its weekday, not after today by the
//       clock) and hold every draw number from its first to its last. Without
//       --force it must also keep every whole record of the file it replaces
//       (whatever the file's count says): a table with fewer draws than those
//       records, or without a draw for one of them that passes its own checks,
//       is refused, and each record that would go is named with its line and
//       why to-csv left it out.
//   draw_csv to-csv <5|6> [folder] [out.csv]
//       reads OL5.dat or OL6.dat of the folder, writes the text to out.csv
//       (default: standard output). Of a file that fails the draw-file check
//       it writes the draws a repair keeps (IntactDraws): of every whole
//       record, whatever the count says, those passing the draw check on
//       their own (a wrong weekday is taken from the date, a date after today
//       is written with a warning), as many as follow one another with rising
//       draw numbers and dates. Records that runs as long as that disagree on
//       are a conflict: all of them are named and none is written. The file's
//       fault and every record not written as it is (with its line) go to
//       standard error, and the exit code is 1. So to-csv then to-dat writes
//       the file again when nothing was left out, and is refused until the
//       lines left out are put back, mended, or --force is given.
//
// The installation's data/OL5.dat and data/OL6.dat are made with
//   build/tools/draw_csv to-dat 5 ../shared/data/miniloto-history.csv data
//   build/tools/draw_csv to-dat 6 ../shared/data/loto6-history.csv data
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/draws/draw_checks.h"
#include "core/draws/draw_csv.h"
#include "core/draws/draw_file.h"
#include "core/files/atomic_file.h"
#include "core/files/held_files.h"
#include "core/files/store_lock.h"
#include "core/text/cp932.h"
#include "core/time/clock.h"

namespace fs = std::filesystem;
using namespace orvex;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: draw_csv to-dat [--force] <5|6> <history.csv> [folder]\n"
               "       draw_csv to-csv <5|6> [folder] [out.csv]\n");
  return 2;
}

// Enters the program folder and removes what killed runs left there.
bool EnterFolder(const std::string& folder) {
  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) {
    std::fprintf(stderr, "draw_csv: cannot enter %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
  }
  RemoveLeftoverFiles(".");
  RemoveLeftoverPageFolders();
  return true;
}

// One draw as a line of the history text, without its line end.
std::string CsvLine(const lottbl& draw, int game) {
  const std::string text = DrawTableToCsv(DrawTable{draw}, game);
  const std::size_t from = text.find('\n') + 1;
  return text.substr(from, text.size() - from - 1);
}

// Today's date by the program's clock, yyyy-mm-dd.
std::string Today() {
  const LocalDateTime now = CurrentClock().Now();
  return cp932::Format("%04d-%02d-%02d", now.year, now.month, now.day);
}

// Why a record of a damaged draw file is not written as it is: "第1330回: ...".
std::string VerdictText(const DrawTable& records, const RecordVerdict& v, std::size_t index) {
  const std::string draw = cp932::ToUtf8(cp932::Format(CP932("第%d回").c_str(), records[index].drawNo));
  const auto others = [&] {
    std::string text;
    for (std::size_t j : v.with) {
      text += (text.empty() ? "record " : ", record ") + std::to_string(j + 1) + " (" +
              cp932::ToUtf8(cp932::Format(CP932("第%d回").c_str(), records[j].drawNo)) + ")";
    }
    return text;
  };
  switch (v.fate) {
    case RecordFate::Conflict:
      return draw + ": conflicts with " + others() +
             ", which a run of rising draws as long holds in its place";
    case RecordFate::Duplicate:
      return draw + ": the same as " + others();
    default:
      return cp932::ToUtf8(v.fault.reason);
  }
}

// The largest history text read: far more than any draw history needs.
constexpr std::uint64_t kMaxCsvSize = 64u << 20;

int ToDat(int game, const std::string& csvPath, const std::string& folder, bool force) {
  std::string text;
  switch (ReadStoredFile(csvPath, text, kMaxCsvSize)) {
    case StoredFileRead::Ok:
      break;
    case StoredFileRead::NotRegular:
      std::fprintf(stderr, "draw_csv: %s is not a regular file\n", csvPath.c_str());
      return 1;
    case StoredFileRead::TooLarge:
      std::fprintf(stderr, "draw_csv: %s is larger than %llu bytes\n", csvPath.c_str(),
                   static_cast<unsigned long long>(kMaxCsvSize));
      return 1;
    default:
      std::fprintf(stderr, "draw_csv: cannot read %s\n", csvPath.c_str());
      return 1;
  }
  DrawTable table;
  std::string error;
  if (!DrawTableFromCsv(text, game, table, error)) {
    std::fprintf(stderr, "draw_csv: %s: %s\n", csvPath.c_str(), error.c_str());
    return 1;
  }
  DrawTableFault fault;
  if (!CheckDrawTable(table, game, &fault)) {
    std::fprintf(stderr, "draw_csv: %s: %s%s\n", csvPath.c_str(), cp932::ToUtf8(fault.reason).c_str(),
                 fault.fault == DrawFault::Future
                     ? (" (today is " + Today() + " by this computer's clock; set the clock right first)").c_str()
                     : "");
    return 1;
  }
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (table[i].drawNo != table[i - 1].drawNo + 1) {
      const int from = table[i - 1].drawNo + 1, to = table[i].drawNo - 1;
      if (from == to)
        std::fprintf(stderr, "draw_csv: %s: draw %d is missing\n", csvPath.c_str(), from);
      else
        std::fprintf(stderr, "draw_csv: %s: draws %d to %d are missing\n", csvPath.c_str(), from, to);
      return 1;
    }
  }
  if (!EnterFolder(folder)) return 1;
  const std::string base = DrawFileBaseName(game);
  const std::string name = DrawFileName(kDrawFilePositionOffset, base);
  if (!CanReplaceFile(name)) {
    std::fprintf(stderr, "draw_csv: %s in %s cannot be replaced: %s\n", name.c_str(), folder.c_str(),
                 WriteErrorWords(LastWriteError()).c_str());
    return 1;
  }
  // The file replaced is read and written under its lock.
  FileLock lock;
  lock.Acquire(name);
  // Every whole record of the file replaced, whatever its count says, must
  // find a draw of its own in the table: one the same, else one of its draw
  // number, else one the same but for the draw number (a draw number mended).
  std::string bytes;
  if (ReadStoredFile(name, bytes, kMaxDrawFileSize) == StoredFileRead::Ok && !force) {
    DrawTable records;
    DecodeWholeRecords(bytes, game, kDrawFilePositionOffset, records);
    std::vector<RecordVerdict> verdicts;
    IntactDraws(records, game, &verdicts);
    std::vector<bool> found(records.size()), taken(table.size());
    const auto match = [&](auto key, auto same) {
      for (std::size_t i = 0; i < records.size(); ++i) {
        if (found[i]) continue;
        auto at = std::lower_bound(table.begin(), table.end(), key(records[i]),
                                   [&](const lottbl& d, int k) { return key(d) < k; });
        for (; at != table.end() && key(*at) == key(records[i]); ++at) {
          const std::size_t t = static_cast<std::size_t>(at - table.begin());
          if (!taken[t] && same(records[i], *at)) {
            found[i] = taken[t] = true;
            break;
          }
        }
      }
    };
    const auto drawNo = [](const lottbl& d) { return d.drawNo; };
    const auto date = [](const lottbl& d) { return d.ymd; };
    match(drawNo, SameDrawValues);
    match(drawNo, [](const lottbl&, const lottbl&) { return true; });
    match(date, [](const lottbl& a, lottbl b) {
      b.drawNo = a.drawNo;
      return SameDrawValues(a, b);
    });
    std::size_t gone = 0;
    bool soundGone = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (found[i]) continue;
      ++gone;
      soundGone = soundGone || verdicts[i].fate != RecordFate::Faulty;
    }
    if (table.size() < records.size() || soundGone) {
      std::fprintf(stderr, "draw_csv: %s holds %zu whole records, %s %zu draws: %zu of the records would go; nothing written\n",
                   name.c_str(), records.size(), csvPath.c_str(), table.size(), gone);
      for (std::size_t i = 0; i < records.size(); ++i) {
        if (found[i]) continue;
        const RecordVerdict& v = verdicts[i];
        const std::string why =
            v.fate == RecordFate::Kept || v.fate == RecordFate::Weekday
                ? cp932::ToUtf8(cp932::Format(CP932("第%d回").c_str(), records[i].drawNo)) + ": not in " + csvPath
                : VerdictText(records, v, i);
        std::fprintf(stderr, "draw_csv: %s: record %zu would go: %s: %s\n", name.c_str(), i + 1, why.c_str(),
                     CsvLine(records[i], game).c_str());
      }
      std::fprintf(stderr,
                   "draw_csv: to keep a record, mend its line and add it to %s; --force writes %s as it is\n",
                   csvPath.c_str(), csvPath.c_str());
      return 1;
    }
  }
  if (!WriteDrawTable(table, kDrawFilePositionOffset, base)) {
    std::fprintf(stderr, "draw_csv: cannot write %s in %s: %s\n", name.c_str(), folder.c_str(),
                 WriteErrorWords(LastWriteError()).c_str());
    return 1;
  }
  std::printf("%s: %zu draws\n", name.c_str(), table.size());
  return 0;
}

int ToCsv(int game, const std::string& folder, const std::string& outPath) {
  const std::string out = outPath.empty() ? "" : fs::absolute(outPath).string();
  if (!EnterFolder(folder)) return 1;
  const std::string base = DrawFileBaseName(game);
  const std::string name = DrawFileName(kDrawFilePositionOffset, base);
  std::string bytes;
  const StoredFileRead read = ReadStoredFile(name, bytes, kMaxDrawFileSize);
  if (read == StoredFileRead::Missing) {
    std::fprintf(stderr, "draw_csv: cannot read %s in %s\n", name.c_str(), folder.c_str());
    return 1;
  }
  if (read != StoredFileRead::Ok) {
    std::fprintf(stderr, "draw_csv: %s: %s\n", name.c_str(),
                 cp932::ToUtf8(UnreadableDrawFileReason(read)).c_str());
    return 1;
  }
  DrawTable table;
  DrawTableFault fault;
  int code = 0;
  if (!CheckDrawFileImage(bytes, game, kDrawFilePositionOffset, table, &fault)) {
    // A failing file: the draws a repair keeps are written (so the text
    // can be written back with to-dat, and the records left out put back,
    // mended), every record not written as it is named with its line, and
    // the exit code says so.
    code = 1;
    if (fault.fault == DrawFault::Size)
      std::fprintf(stderr, "draw_csv: %s: %s\n", name.c_str(), cp932::ToUtf8(fault.reason).c_str());
    DrawTable records;
    DecodeWholeRecords(bytes, game, kDrawFilePositionOffset, records);
    std::vector<RecordVerdict> verdicts;
    table = IntactDraws(records, game, &verdicts);
    bool conflict = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const RecordVerdict& v = verdicts[i];
      const std::string line = CsvLine(records[i], game);
      if (v.fate == RecordFate::Kept || v.fate == RecordFate::Weekday) {
        if (v.fate == RecordFate::Weekday)
          std::fprintf(stderr, "draw_csv: %s: record %zu written with the weekday of its date: %s: %s\n",
                       name.c_str(), i + 1, VerdictText(records, v, i).c_str(), line.c_str());
        if (IsFutureDraw(records[i]))
          std::fprintf(stderr,
                       "draw_csv: %s: record %zu written, dated after today (%s by this computer's clock); "
                       "to-dat refuses it until the clock is right: %s\n",
                       name.c_str(), i + 1, Today().c_str(), line.c_str());
        continue;
      }
      conflict = conflict || v.fate == RecordFate::Conflict;
      std::fprintf(stderr, "draw_csv: %s: record %zu left out: %s: %s\n", name.c_str(), i + 1,
                   VerdictText(records, v, i).c_str(), line.c_str());
    }
    if (conflict)
      std::fprintf(stderr,
                   "draw_csv: %s: records in conflict are all left out: put back the right lines, mended\n",
                   name.c_str());
    std::fprintf(stderr, "draw_csv: %s: %zu whole records, %zu draws written\n", name.c_str(), records.size(),
                 table.size());
  }
  const std::string text = DrawTableToCsv(table, game);
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? code : 1;
  }
  if (!WriteFileAtomically(out, text)) {
    std::fprintf(stderr, "draw_csv: cannot write %s: %s\n", out.c_str(), WriteErrorWords(LastWriteError()).c_str());
    return 1;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  SetLockWaitNotice([](const std::string& path) {
    std::fprintf(stderr, "draw_csv: %s is in use: waiting for the lock\n", path.c_str());
  });
  std::vector<std::string> args(argv + 1, argv + argc);
  bool force = false;
  if (args.size() >= 2 && args[0] == "to-dat" && args[1] == "--force") {
    force = true;
    args.erase(args.begin() + 1);
  }
  if (args.size() < 2) return Usage();
  const std::string& command = args[0];
  const std::string& gameText = args[1];
  if (gameText != "5" && gameText != "6") return Usage();
  const int game = gameText == "5" ? kMiniLoto : kLoto6;
  if (command == "to-dat" && (args.size() == 3 || args.size() == 4)) {
    return ToDat(game, args[2], args.size() == 4 ? args[3] : ".", force);
  }
  if (command == "to-csv" && args.size() >= 2 && args.size() <= 4) {
    return ToCsv(game, args.size() >= 3 ? args[2] : ".", args.size() == 4 ? args[3] : "");
  }
  return Usage();
}
