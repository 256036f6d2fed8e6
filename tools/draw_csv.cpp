// draw_csv: converts the draw history between comma-separated text and the
// program's draw data files, through the program's own draw-file routines.
//
//   draw_csv to-dat [--force] <5|6> <history.csv> [folder]
//       writes OL5.dat or OL6.dat into the folder (default: the working one).
//       The table must pass the program's draw check (every draw of the
//       game, valid after the one before, its weekday, not after today) and
//       hold every draw number from its first to its last; a table with fewer
//       draws than the intact draws of the file it replaces (what to-csv
//       writes of it) is refused unless --force is given.
//   draw_csv to-csv <5|6> [folder] [out.csv]
//       reads OL5.dat or OL6.dat of the folder, writes the text to out.csv
//       (default: standard output). Of a file that fails the draw-file check
//       it writes the intact draws: of every whole record, whatever the
//       count says, those passing the draw check on their own, as many as
//       follow one another with rising draw numbers and dates (so one record
//       whose draw number rose by damage is left out, not the draws after
//       it); the file's fault and each record left out (with its values) go to
//       standard error, and the exit code is 1. So to-csv then to-dat keeps
//       every intact draw of a damaged file.
//
// The installation's data/OL5.dat and data/OL6.dat are made with
//   build/tools/draw_csv to-dat 5 ../shared/data/miniloto-history.csv data
//   build/tools/draw_csv to-dat 6 ../shared/data/loto6-history.csv data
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

// "draw 7" or "draws 1327 to 1331" for each run of `gone` (a subset of the
// ascending `draws`) that follows one another in `draws`, joined by ", ".
std::string RunsText(const DrawTable& draws, const std::vector<bool>& gone) {
  std::string text;
  for (std::size_t i = 0; i < draws.size();) {
    if (!gone[i]) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < draws.size() && gone[j + 1]) ++j;
    if (!text.empty()) text += ", ";
    text += i == j ? "draw " + std::to_string(draws[i].drawNo)
                   : "draws " + std::to_string(draws[i].drawNo) + " to " + std::to_string(draws[j].drawNo);
    i = j + 1;
  }
  return text;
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
    std::fprintf(stderr, "draw_csv: %s: %s\n", csvPath.c_str(), cp932::ToUtf8(fault.reason).c_str());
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
  // The count of the file replaced and the write, under the file's lock.
  FileLock lock;
  lock.Acquire(name);
  // A file's draws are judged as to-csv writes them: its intact draws,
  // whatever its count says, so a damaged file's draws are not lost to a
  // history made from what its count named.
  std::string bytes;
  if (ReadStoredFile(name, bytes, kMaxDrawFileSize) == StoredFileRead::Ok && !force) {
    DrawTable records;
    DecodeWholeRecords(bytes, game, kDrawFilePositionOffset, records);
    const DrawTable old = IntactDraws(records, game);
    if (table.size() < old.size()) {
      std::vector<bool> gone(old.size());
      std::size_t t = 0;
      for (std::size_t i = 0; i < old.size(); ++i) {
        while (t < table.size() && table[t].drawNo < old[i].drawNo) ++t;
        gone[i] = t == table.size() || table[t].drawNo != old[i].drawNo;
      }
      std::fprintf(stderr,
                   "draw_csv: %s holds %zu intact draws, %s only %zu: %s would go; nothing written "
                   "(--force replaces it)\n",
                   name.c_str(), old.size(), csvPath.c_str(), table.size(), RunsText(old, gone).c_str());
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
    // A failing file: its intact draws are written (so the text can be
    // written back with to-dat, and the draws left out typed in again), the
    // fault and the records left out named, and the exit code says so.
    code = 1;
    if (fault.fault == DrawFault::Size)
      std::fprintf(stderr, "draw_csv: %s: %s\n", name.c_str(), cp932::ToUtf8(fault.reason).c_str());
    DrawTable records;
    DecodeWholeRecords(bytes, game, kDrawFilePositionOffset, records);
    std::vector<DrawTableFault> leftOut;
    table = IntactDraws(records, game, &leftOut);
    for (const DrawTableFault& f : leftOut) {
      std::fprintf(stderr, "draw_csv: %s: record %zu left out: %s: %s\n", name.c_str(), f.index + 1,
                   cp932::ToUtf8(f.reason).c_str(), CsvLine(records[f.index], game).c_str());
    }
    std::fprintf(stderr, "draw_csv: %s: %zu whole records, %zu intact draws written\n", name.c_str(),
                 records.size(), table.size());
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
