// The factor table as text: the clipboard copy of the factor screen (CSV or
// TSV) and the hidden factor-table CSV file "Text/L3Orv.csv" (MiniLoto) or
// "Text/L4Orv.csv" (Loto6) in the program folder.
//
// Both are made from window.GridCopy, the factor grid's text as the factor
// screen was last built.
#pragma once

#include <string>
#include <vector>

namespace orvex {

using TextTable = std::vector<std::vector<std::string>>;

// The clipboard text: one line per row, cells joined by "," (csv) or TAB;
// in the CSV form a cell holding "," is put in double quotes (TableToLines).
// Every line, the last one included, ends with "\n".
std::string FactorTableClipboardText(const TextTable& gridCopy, bool csv);

// The message box after the clipboard copy (CP932).
std::string ClipboardCopiedMessage(bool csv);

// The CSV file of the factor table: programFolder + "/Text/L" + (game + 3) +
// "Orv.csv". MakeFactorCsvPath also creates the folder "Text" (a failure then
// shows when the file is written).
std::string FactorCsvPath(const std::string& programFolder, int game);
std::string MakeFactorCsvPath(const std::string& programFolder, int game);

// The hint of the CSV file button for that path (CP932; the path is shown as
// CP932 text).
std::string FactorCsvHint(const std::string& csvPath);

// Writes the table to the path (SaveTableText: cells joined by ",", no
// quoting, lines ended by CR LF, no heading row). After a successful write
// the message "CSV形式(カンマ区切り)で、次のファイルへ保存しました。..." is shown
// through Messages(); when the write fails, a message saying so. True when
// written.
bool SaveFactorCsv(const TextTable& gridCopy, const std::string& csvPath);

}  // namespace orvex
