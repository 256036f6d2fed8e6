/*
 * Turns the text copy of the factor grid into clipboard text or a CSV file, and words the messages
 * and the button hint that go with them. Paths are held as UTF-8 and converted to CP932 only for
 * display.
 */
#include "engine/factors/factor_export.h"

#include <filesystem>
#include <system_error>

#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"

namespace orvex {

std::string FactorTableClipboardText(const TextTable& gridCopy, bool csv) {
  std::vector<std::string> lines;
  // The last argument is put before nothing here; only the separator differs between the two
  // forms.
  TableToLines(gridCopy, lines, csv ? ',' : '\t', "");
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string ClipboardCopiedMessage(bool csv) {
  return (csv ? CP932("CSV形式(カンマ") : CP932("TSV形式(TAB")) +
         CP932("区切り)で、クリップボードにコピーしました。\n\n「貼り付け」機能を持つ他のアプリケーション（Excel等）に\n"
               "この表データを直接貼り付けることが出来ます。");
}

std::string FactorCsvPath(const std::string& programFolder, int game) {
  // Game 0 gives "L3Orv.csv", any other value "L4Orv.csv".
  return programFolder + "/Text/L" + std::to_string((game == 0 ? 0 : 1) + 3) + "Orv.csv";
}

std::string MakeFactorCsvPath(const std::string& programFolder, int game) {
  std::error_code ec;
  // The error_code overload reports a file system failure through ec instead of throwing, so the
  // path is returned either way.
  std::filesystem::create_directories(programFolder + "/Text", ec);
  return FactorCsvPath(programFolder, game);
}

std::string FactorCsvHint(const std::string& csvPath) {
  return CP932("CSVファイルに保存|現在表示中の表データを'") + cp932::FromUtf8(csvPath) +
         CP932("'にCSV形式(カンマ区切り)で保存する。");
}

bool SaveFactorCsv(const TextTable& gridCopy, const std::string& csvPath) {
  const bool saved = SaveTableText(gridCopy, csvPath, ',', false, {});
  MessageRequest message;
  if (saved) {
    message.text = CP932("CSV形式(カンマ区切り)で、次のファイルへ保存しました。\n\n' ") +
                   cp932::FromUtf8(csvPath) + " '";
  } else {
    message.text = CP932("次のファイルへ保存できませんでした。\n\n' ") + cp932::FromUtf8(csvPath) + " '";
    message.icon = MsgIcon::Error;
  }
  // Shown after success and failure alike, so a caller needs only the result.
  Messages().Show(message);
  return saved;
}

}  // namespace orvex
