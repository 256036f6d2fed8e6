// The HTML table extractor: turns a list of local HTML files into parsed
// pages, each holding the tables of its document as rows of cell texts.
//
// The extractor is driven by the element stream of platform/html_element_stream.h.
// Where the original was a small modal window, ShowModal() is a synchronous
// call: it parses from FileIndex on and returns after the last file, or at the
// first error or time-out. Progress goes to two hooks: the owner's status bar
// (the element count) and the window's caption (the progress caption, then
// "CAL i/n").
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/html_element_stream.h"

namespace orvex {

// One table: rows of trimmed cell texts (CP932).
using PageTable = std::vector<std::vector<std::string>>;

// The classification of one table's rows. Every closed row is in exactly one
// of the lists, in the order the rows were closed.
struct info {
  std::vector<std::int32_t> HeaderRows;  // rows whose last opened cell was th
  std::vector<std::int32_t> DataRows;    // rows whose last opened cell was td
};

// How the documents of a list are read. The reserves are hints: a new row or
// table gets no more room than the last one filled.
struct ParseSettings {
  int TablesToReserve = 1;
  int RowsToReserve = 1;
  int CellsToReserve = 1;
  int MaxTables = std::numeric_limits<int>::max();  // recording ends after this many
  int TablesToSkip = 0;                             // tables closed before recording starts
  int TablesToSkipAfterCaption = 0;                 // and, with a marker, after the caption
  std::string CaptionMarker = "";                   // "" = no caption is looked for
  bool NestedTr = false;                            // a tr inside an open row continues it
  bool UrlInLog = false;                            // log entries name the file's address
};

// One parsed document.
struct page {
  std::string Url;                // the caller's address of the file
  std::string Caption;            // text after the caption marker ("" without one)
  std::vector<PageTable> Tables;  // recorded tables, in the order they start
  std::vector<info> Infos;        // one per table, same index
};

class Thp : private HtmlDocumentEvents {
 public:
  struct Hooks {
    // The owner's status bar: "<count> elements parsed ".
    std::function<void(const std::string&)> statusBar;
    // The progress caption of the extractor's face.
    std::function<void(const std::string&)> progressCaption;
    // Asked every kElementsPerAsk elements while a document is parsed (the
    // owner serves its event loop here): false ends the parse at once. The
    // document being parsed is then left out and counts as failed, and no
    // further file is parsed by this showing.
    std::function<bool()> keepGoing;
  };
  static constexpr int kElementsPerAsk = 256;

  Thp();
  explicit Thp(Hooks hooks);
  ~Thp() override;

  // Settings (given by SetupParse).
  bool SingleParser = true;
  std::vector<std::string> Files;  // document addresses ("file://./..."), in order
  std::vector<std::string> Urls;   // one address per file: names the pages and log entries
  ParseSettings Settings;

  // Run state.
  std::string ErrLogPath;  // the communication error log (set by the owner)
  int FileIndex = 0;       // the file being parsed
  int PageIndex = 0;       // the page being filled
  std::vector<page> Pages; // the result
  bool InRetrieval = false;
  // Per file, whether its last parse failed: an error, a time-out, or a
  // recorded table that only the document end closed (its end never arrived,
  // so the document was cut off; that table is left out of the page).
  std::vector<char> FileFailed;

  // Copies the settings and both lists, empties Pages (room for one page per
  // file), sets FileIndex to 0 and shows the progress caption.
  void SetupParse(bool singleParser, const std::vector<std::string>& files,
                  const std::vector<std::string>& urls, const ParseSettings& settings,
                  const std::string& progressCaption);

  // Parses the documents from FileIndex on; returns after the last one, or at
  // the first error or time-out with FileIndex at the failed file. Called
  // again, it continues at FileIndex and appends to Pages. Without
  // SingleParser nothing is parsed (that mode is never used).
  void ShowModal();

  // The document reader (its time-out is 5 seconds; tests may give it a clock).
  HtmlDocumentReader& Reader() { return reader_; }

 private:
  enum class CellKindT { None, Th, Td };

  void OnBeginRetrieval() override;
  void OnDoNewElement(const HtmlElementEvent& element) override;
  void OnEndRetrieval() override;
  void OnError(const std::string& description) override;
  void OnTimeout() override;

  void GoClick();
  void Close() { closed_ = true; }
  void ResetParseState();
  void DropCurrentPage();
  void LogParseError(const std::string& message);

  // Element handling; false when the element's handling ended early.
  bool HandleElement(const std::string& name, bool isEnd, const std::string& text);
  page* CurrentPage();
  PageTable* CurrentTable();
  void OpenTable();
  void CloseTable(bool documentEnd);
  void StorePendingText();
  void CloseRow();
  void OpenCell();
  void AppendRow();
  void MarkFileFailed();
  void StopAsked();

  Hooks hooks_;
  HtmlDocumentReader reader_;
  bool closed_ = false;
  bool goPending_ = false;
  int elementCount_ = 0;
  int sinceAsked_ = 0;

  // Parse state, reset at the start of every page.
  int TableIndex = -1;
  int RowIndex = -1;
  int TablesClosed = 0;
  int TablesClosedAfterCaption = 0;
  std::string PendingText;
  std::string CaptionBuffer;
  CellKindT CellKind = CellKindT::None;
  bool CaptionFound = false;
  bool CaptionTaken = false;
  bool Recording = false;
  bool TableOpen = false;
  bool TableElementOpen = false;
  bool RowOpen = false;
  bool InTh = false;
  bool InTd = false;
  bool RowJustOpened = false;
  // Cells of the last row closed and rows of the last table closed: the room given to the next row or table (capped by the reserve
  // settings), so a page of many small rows or tables reserves no more than it
  // fills.
  std::size_t lastRowCells_ = 0;
  // The open table began with a written table start (not a row or cell
  // outside any table), so its end tag is due.
  bool tableStartWritten_ = false;
  std::size_t lastTableRows_ = 0;
};

}  // namespace orvex
