/*
 * Interprets what a web fetch brings back: addresses, HTTP status codes, parsed page tables and
 * date headers. The functions work on their arguments and share no state apart from a table of
 * status texts built on first use. For dates, ParseHttpDate brings the different layouts into one
 * order and ConvertInternetDate checks the parts and computes the value, with 0.0 for text that
 * cannot be read.
 */
#include "collect/internet.h"

#include <map>

#include "core/text/cp932.h"
#include "core/text/text_routines.h"
#include "core/time/dates.h"

namespace orvex {

std::string HostOfUrl(const std::string& address) {
  const std::string a = cp932::Trim(address);
  const std::string rest = a.size() > 7 ? a.substr(7) : std::string();
  const std::size_t slash = rest.find('/');  // never a trail byte of CP932
  return slash == std::string::npos ? rest : rest.substr(0, slash);
}

namespace {

const std::map<int, std::string>& StatusMeanings() {
  // Built once, at the first call, so the conversion to CP932 is not repeated and the returned
  // reference stays valid afterwards.
  static const std::map<int, std::string> meanings = [] {
    const std::pair<int, const char*> utf8[] = {
        {100, "Continue/続行"},
        {101, "Switching Protocols/プロトコルの切り替え"},
        {102, "Extended/拡張"},
        {200, "OK/成功"},
        {201, "Created/作成"},
        {202, "Accepted/受け付けた"},
        {203, "Non-Authoriative Information/信頼できない情報"},
        {204, "No Content/コンテンツではない"},
        {205, "Reset Content/コンテンツのリセット"},
        {206, "Partial Content/部分的なコンテンツ"},
        {220, "Uses Protocol Extensions/拡張プロトコル使用"},
        {300, "Multiple Choices/複数の選択肢"},
        {301, "Moved Permanently/永久的な移動"},
        {302, "Moved Temporarily/一時的な移動"},
        {303, "See Other/他にアクセスしてください"},
        {304, "Not Modified/無修正"},
        {305, "Use Proxy/プロクシーを使用してください"},
        {307, "Temporary Redirect/一時的リダイレクト"},
        {400, "Bad Request/不正な要求"},
        {401, "Unauthorized/認証失敗"},
        {402, "Payment Required/支払いが必要"},
        {403, "Forbidden/禁止されています"},
        {404, "Not Found/見つかりません"},
        {405, "Method Not Allowed/許可されていない方式"},
        {406, "Not Acceptable/受付け不可"},
        {407, "Proxy Authentication Required/要プロクシー認証"},
        {408, "Request Timeout/要求タイムアウト"},
        {409, "Conflict/衝突有り"},
        {410, "Gone/無くなりました"},
        {411, "Length Required/長さが必要"},
        {412, "Precondition Failed/必要条件を満たしていない"},
        {413, "Request Entity To Large/要求エンティティ過大"},
        {414, "Request-URI Too Long/ＵＲＩが長過ぎ"},
        {415, "Unsupported Media Type/未対応メディアタイプ"},
        {416, "Requested range not satisfiable/範囲が不正"},
        {417, "Expectation Failed/予想に失敗"},
        {420, "Bad Protocol Extension Request/不正な拡張プロトコル要求"},
        {421, "Protocol Extension Unknown/未知の拡張プロトコル"},
        {422, "Protocol Extension Refused/拡張プロトコルを拒否"},
        {423, "Bad Protocol Extension Parameters/不正な拡張プロトコルパラメータ"},
        {500, "Internal Server Error/内部サーバーエラー"},
        {501, "Not Implemented/未実装"},
        {502, "Bad Gateway/不正なゲートウェイ"},
        {503, "Service Unavailable/サービスが利用不可"},
        {504, "Gateway Timeout/ゲートウェイタイムアウト"},
        {505, "HTTP Version Not Supported/サポート外のHTTPバージョン"},
        {510, "Not Extended/拡張不可"},
        {520, "Protocol Extension Error/拡張プロトコルエラー"},
        {521, "Protocol Extension Not Implemented/拡張プロトコル未実装"},
        {522, "Protocol Extension Parameters Not Acceptable/拡張プロトコルのパラメータは使用不可"},
        {600, "Squid header parsing error/Ｓｑｕｉｄヘッダの分析エラー"},
    };
    std::map<int, std::string> m;
    for (const auto& [code, text] : utf8) m.emplace(code, cp932::FromUtf8(text));
    return m;
  }();
  return meanings;
}

}  // namespace

void HttpStatusText(int status, std::string& classText, std::string& meaningText) {
  if (status >= 100 && status <= 199) {
    classText = CP932("INFORMATIONAL/特殊情報");
  } else if (status >= 200 && status <= 299) {
    classText = CP932("SUCCESSFUL/要求成功");
  } else if (status >= 300 && status <= 399) {
    classText = CP932("REDIRECTION/追加操作が必要");
  } else if (status >= 400 && status <= 499) {
    classText = CP932("CLIENT ERROR/構文エラー又は、実行不可能");
  } else if (status >= 500 && status <= 599) {
    classText = CP932("SERVER ERROR/サーバエラー");
  } else if (status >= 600 && status <= 699) {
    classText = CP932("SQUID ERROR/SQUIDエラー");
  } else {
    classText = CP932("HTTPサーバ応答分類不能");
  }
  // The class comes from the range and the meaning from the exact code, so 299 gives the
  // SUCCESSFUL class with the meaning "etc.".
  const auto& meanings = StatusMeanings();
  const auto it = meanings.find(status);
  meaningText = it == meanings.end() ? std::string("etc.") : it->second;
}

void DumpPageTables(const std::vector<page>& pages, std::vector<std::string>& lines,
                    int firstTable, char separator) {
  lines.reserve(lines.size() + 100);
  auto dumpRows = [&](const PageTable& table, const std::vector<std::int32_t>& rows,
                      const std::string& prefix) {
    // A row number outside the table still yields a line, holding the prefix alone.
    for (const std::int32_t r : rows) {
      if (r >= 0 && static_cast<std::size_t>(r) < table.size()) {
        TableToLines({table[static_cast<std::size_t>(r)]}, lines, separator, prefix);
      } else {
        lines.push_back(prefix);
      }
    }
  };
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const page& p = pages[i];
    lines.emplace_back();
    lines.push_back(cp932::Format("URL(%zu):", i + 1) + p.Url);
    if (!p.Caption.empty()) lines.push_back("  INDEX:" + p.Caption);
    for (std::size_t j = 0; j < p.Tables.size(); ++j) {
      // `firstTable` counts from 0 while the printed number counts from 1: a value of 1 starts the
      // output at T2. The signed comparison lets a negative value include every table, where an
      // unsigned one would skip them.
      if (static_cast<long long>(j) < firstTable) continue;
      lines.push_back(cp932::Format("  T%zu", j + 1));
      if (j >= p.Infos.size()) continue;
      // All header rows come out before the data rows, so the lines do not follow the order of the
      // page when the two kinds are mixed.
      dumpRows(p.Tables[j], p.Infos[j].HeaderRows, "     H:");
      dumpRows(p.Tables[j], p.Infos[j].DataRows, "     D:");
    }
  }
}

// Searches table by table, row by row, and stops at the first cell that contains the text
// anywhere. Without a match the indexes are 0, or unchanged when the page has no tables, so the
// return value alone tells whether they mean a cell.
bool FindCellText(const page& p, const std::string& text, int& tableIndex, int& rowIndex,
                  int& cellIndex) {
  if (p.Tables.empty()) return false;
  tableIndex = rowIndex = cellIndex = 0;
  for (std::size_t t = 0; t < p.Tables.size(); ++t) {
    for (std::size_t r = 0; r < p.Tables[t].size(); ++r) {
      for (std::size_t c = 0; c < p.Tables[t][r].size(); ++c) {
        if (cp932::Pos(text, p.Tables[t][r][c]) > 0) {
          tableIndex = static_cast<int>(t);
          rowIndex = static_cast<int>(r);
          cellIndex = static_cast<int>(c);
          return true;
        }
      }
    }
  }
  return false;
}

namespace {

// Two-digit years of the RFC 850 form: below this, 20xx; from it on, 19xx.
constexpr int kTwoDigitYearPivot = 70;

// The first three letters decide, in either case: "Nov" and "NOVEMBER" both give 11. 0 means no
// month.
int MonthOfName(const std::string& name) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  if (name.size() < 3) return 0;
  const std::string key = cp932::LowerAscii(name.substr(0, 3));
  for (int m = 0; m < 12; ++m) {
    if (key == kMonths[m]) return m + 1;
  }
  return 0;
}

bool ReadTime(const std::string& text, int& h, int& m, int& s) {
  std::vector<std::string> parts;
  // Two or three fields are accepted, and missing seconds count as 0.
  if (SplitByChar(text, parts, ':') < 2 || parts.size() > 3) return false;
  int v[3] = {0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty() || !cp932::TryIntOf(parts[i], v[i]) || v[i] < 0) return false;
  }
  h = v[0];
  m = v[1];
  s = v[2];
  // Second 60 is let through because a leap second is written that way. The outputs are already
  // set when this returns false.
  return h <= 23 && m <= 59 && s <= 60;
}

// "[weekday,] day month year [time] [zone]" to the date-time value.
double ConvertInternetDate(const std::string& text) {
  const std::size_t comma = text.find(',');
  // The weekday is cut off without being compared with the date. A zone after the time is ignored
  // as well, so the value holds the clock time as written.
  const std::string rest = comma == std::string::npos ? text : text.substr(comma + 1);
  std::vector<std::string> tokens;
  std::vector<std::string> parts;
  SplitByChar(cp932::Trim(rest), parts, ' ');
  for (const auto& p : parts) {
    // Repeated blanks leave empty parts, which would shift the day, month and year positions.
    if (!p.empty()) tokens.push_back(p);
  }
  if (tokens.size() < 3) return 0.0;
  int day = 0, year = 0;
  if (!cp932::TryIntOf(tokens[0], day) || !cp932::TryIntOf(tokens[2], year)) return 0.0;
  const int month = MonthOfName(tokens[1]);
  // Example: 69 becomes 2069, 70 becomes 1970 and 94 becomes 1994; a four-digit year is left as it
  // is.
  if (year >= 0 && year < 100) year += year < kTwoDigitYearPivot ? 2000 : 1900;
  if (month == 0 || !IsValidDate(year, month, day)) return 0.0;
  int h = 0, m = 0, s = 0;
  // The time may be missing, which means midnight, but a malformed one rejects the whole date.
  if (tokens.size() >= 4 && !ReadTime(tokens[3], h, m, s)) return 0.0;
  // Days count from 30 December 1899 and the time is the fraction of a day. Example: 6 November
  // 1994 08:49:37 gives 34644 days plus 31777 / 86400, about 34644.3678.
  const std::int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
  return static_cast<double>(days) + (h * 3600 + m * 60 + s) / 86400.0;
}

}  // namespace

double ParseHttpDate(const std::string& text) {
  std::string t = cp932::Trim(text);
  // Repeat on what the replacement found: a blank pair behind a lead byte is
  // no occurrence, and a byte search would find it for ever.
  while (ReplaceAll(t, "  ", " ") > 0) {
  }
  // Splits the hyphenated date of the RFC 850 form, so "06-Nov-94" reads as day, month and year.
  ReplaceAll(t, "-", " ");
  // A text without a comma and with at least five parts is taken as the asctime form: "Sun Nov 6
  // 08:49:37 1994" becomes "Sun, 6 Nov 1994 08:49:37". This relies on the blanks having been
  // collapsed above, because asctime pads a one-digit day with a second blank and the part numbers
  // would shift.
  if (t.find(',') == std::string::npos) {
    std::vector<std::string> p;
    SplitByChar(t, p, ' ');
    if (p.size() >= 5) {
      std::string u = p[0] + ", " + p[2] + " " + p[1] + " " + p[4] + " " + p[3];
      for (std::size_t i = 5; i < p.size(); ++i) u += " " + p[i];
      t = cp932::Trim(u);
    }
  }
  return ConvertInternetDate(t);
}

}  // namespace orvex
