// Small stateless routines of the collection: the host of an address, the
// texts of an HTTP status code, a text dump of parsed pages, the search for a
// cell, and the reading of an HTTP date.
#pragma once

#include <string>
#include <vector>

#include "collect/html_parser.h"

namespace orvex {

// The trimmed address without its first 7 characters (the length of
// "http://", whatever they are), up to the first "/" of the rest.
std::string HostOfUrl(const std::string& address);

// The class text of the code's range and the meaning text of the exact code
// ("etc." for a code not listed), both CP932.
void HttpStatusText(int status, std::string& classText, std::string& meaningText);

// Appends a text dump of the pages to the lines: per page an empty line,
// "URL(i):" + address, "  INDEX:" + caption when there is one, and per table
// from index firstTable on "  Tj" followed by its header rows ("     H:") and
// data rows ("     D:"), cells joined by the separator.
void DumpPageTables(const std::vector<page>& pages, std::vector<std::string>& lines,
                    int firstTable, char separator);

// The first cell (in table, row, cell order) that contains the text. False
// when there is none; with no tables at all the outputs are left untouched,
// otherwise they are 0 unless a cell was found.
bool FindCellText(const page& p, const std::string& text, int& tableIndex, int& rowIndex,
                  int& cellIndex);

// An HTTP date (RFC 1123 "Sun, 06 Nov 1994 08:49:37 GMT", RFC 850
// "Sunday, 06-Nov-94 08:49:37 GMT" or asctime "Sun Nov  6 08:49:37 1994") as
// the platform's date-time value: days since 1899-12-30, the time of day as
// the fraction. The date and time are read as written; a zone name is not
// applied. A two-digit year (RFC 850) below 70 lies in 2000-2069, from 70 on
// in 1970-1999 (no HTTP date can lie before 1970). 0 when the text is no date.
double ParseHttpDate(const std::string& text);

}  // namespace orvex
