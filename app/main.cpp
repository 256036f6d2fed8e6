// Orvex Loto: entry point.
//
// The windows are not in place yet; this headless entry makes the program
// folder the working folder, reads the two draw files there and prints one
// line per game (UTF-8): the count of draws and the last draw's number and date.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/cp932.h"
#include "core/draw_file.h"
#include "core/kv_string.h"
#include "core/lottery.h"
#include "core/messages.h"

namespace {

// The folder of the running executable, made the working folder: every data,
// settings, log and result file lives there.
bool EnterProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  std::filesystem::current_path(exe.parent_path(), ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvex;
  if (!EnterProgramFolder()) {
    std::fprintf(stderr, "orvex-loto: cannot enter the program folder\n");
    return 1;
  }
  std::printf("Orvex Loto\n");

  const char* gameNames[kGameCount] = {"MiniLoto", "Loto6"};
  bool allThere = true;
  for (int game = kMiniLoto; game < kGameCount; ++game) {
    const std::string base = DrawFileBaseName(game);
    const std::string name = DrawFileName(kDrawFilePositionOffset, base);
    DrawTable table;
    const DrawFileState state = ReadDrawTable(table, game, kDrawFilePositionOffset, base);
    std::string line = std::string(gameNames[game]) + " " + name + ": ";
    if (state == DrawFileState::Missing) {
      line += "missing";
      allThere = false;
    } else if (table.empty()) {
      line += "0 draws";
    } else {
      const lottbl& last = table.back();
      line += std::to_string(table.size()) + " draws, last " +
              cp932::ToUtf8(cp932::Format("%05d ", last.drawNo) +
                            DrawDateText(table, last.drawNo) + "(" +
                            WeekdayNameJp(last.weekday) + ")");
    }
    if (state == DrawFileState::Short) line += " (the file ends early)";
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  if (!allThere) {
    ShowMessage(CP932("ﾃﾞｰﾀﾌｧｲﾙがありません\nｲﾝｽﾄｰﾙをやり直してください"));
    return 1;
  }
  return 0;
}
