// draw_csv: converts the draw history between comma-separated text and the
// program's draw data files, through the program's own draw-file routines.
//
//   draw_csv to-dat <5|6> <history.csv> [folder]
//       writes OL5.dat or OL6.dat into the folder (default: the working one)
//   draw_csv to-csv <5|6> [folder] [out.csv]
//       reads OL5.dat or OL6.dat of the folder, writes the text to out.csv
//       (default: standard output)
//
// The installation's data/OL5.dat and data/OL6.dat are made with
//   build/tools/draw_csv to-dat 5 ../shared/data/miniloto-history.csv data
//   build/tools/draw_csv to-dat 6 ../shared/data/loto6-history.csv data
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/atomic_file.h"
#include "core/draw_csv.h"
#include "core/draw_file.h"

namespace fs = std::filesystem;
using namespace orvex;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: draw_csv to-dat <5|6> <history.csv> [folder]\n"
               "       draw_csv to-csv <5|6> [folder] [out.csv]\n");
  return 2;
}

bool EnterFolder(const std::string& folder) {
  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) std::fprintf(stderr, "draw_csv: cannot enter %s: %s\n", folder.c_str(), ec.message().c_str());
  return !ec;
}

int ToDat(int game, const std::string& csvPath, const std::string& folder) {
  std::string text;
  if (!ReadWholeFile(csvPath, text)) {
    std::fprintf(stderr, "draw_csv: cannot read %s\n", csvPath.c_str());
    return 1;
  }
  DrawTable table;
  std::string error;
  if (!DrawTableFromCsv(text, game, table, error)) {
    std::fprintf(stderr, "draw_csv: %s: %s\n", csvPath.c_str(), error.c_str());
    return 1;
  }
  const int bad = FirstUnpackableDraw(table);
  if (bad >= 0) {
    std::fprintf(stderr, "draw_csv: %s: draw %d has a value too wide for the draw file\n",
                 csvPath.c_str(), table[bad].drawNo);
    return 1;
  }
  if (!EnterFolder(folder)) return 1;
  const std::string base = DrawFileBaseName(game);
  const std::string name = DrawFileName(kDrawFilePositionOffset, base);
  if (!WriteDrawTable(table, kDrawFilePositionOffset, base)) {
    std::fprintf(stderr, "draw_csv: cannot write %s in %s\n", name.c_str(), folder.c_str());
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
  DrawTable table;
  switch (ReadDrawTable(table, game, kDrawFilePositionOffset, base)) {
    case DrawFileState::Missing:
      std::fprintf(stderr, "draw_csv: cannot read %s in %s\n", name.c_str(), folder.c_str());
      return 1;
    case DrawFileState::Short:
      std::fprintf(stderr, "draw_csv: %s ends early; %zu whole draws read\n", name.c_str(),
                   table.size());
      break;
    case DrawFileState::Whole:
      break;
  }
  const std::string text = DrawTableToCsv(table, game);
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!WriteFileAtomically(out, text)) {
    std::fprintf(stderr, "draw_csv: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const std::string gameText = argv[2];
  if (gameText != "5" && gameText != "6") return Usage();
  const int game = gameText == "5" ? kMiniLoto : kLoto6;
  if (command == "to-dat" && (argc == 4 || argc == 5)) {
    return ToDat(game, argv[3], argc == 5 ? argv[4] : ".");
  }
  if (command == "to-csv" && argc >= 3 && argc <= 5) {
    return ToCsv(game, argc >= 4 ? argv[3] : ".", argc == 5 ? argv[4] : "");
  }
  return Usage();
}
