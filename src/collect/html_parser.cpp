/*
 * Turns a stream of tag and text events into rows of cell texts. ShowModal hands one file at a
 * time to the reader, whose events begin a page, feed its elements to HandleElement and end it;
 * OnEndRetrieval requests the next file through goPending_. HandleElement is a state machine: text
 * gathers in PendingText and is stored when a later cell, row or table end arrives. TableIndex and
 * RowIndex point into the current page, with -1 for none. SetupParse has to run first, as it
 * supplies the files and resets the position.
 */
#include "collect/html_parser.h"

#include <algorithm>

#include "core/files/file_routines.h"
#include "core/text/cp932.h"

namespace orvex {

namespace {

// The reserve settings only size containers in advance; an absurd value must
// not turn into an absurd allocation.
std::size_t Room(int n) { return static_cast<std::size_t>(std::clamp(n, 0, 4096)); }

constexpr int kControlTimeoutSeconds = 5;

}  // namespace

Thp::Thp() : Thp(Hooks{}) {}

Thp::Thp(Hooks hooks) : hooks_(std::move(hooks)) { reader_.Timeout = kControlTimeoutSeconds; }

Thp::~Thp() = default;

void Thp::SetupParse(bool singleParser, const std::vector<std::string>& files,
                     const std::vector<std::string>& urls, const ParseSettings& settings,
                     const std::string& progressCaption) {
  SingleParser = singleParser;
  Files = files;
  Urls = urls;
  Settings = settings;
  Pages.clear();
  Pages.reserve(Files.size());
  FileFailed.assign(Files.size(), 0);
  lastRowCells_ = 0;
  lastTableRows_ = 0;
  FileIndex = 0;
  if (hooks_.progressCaption) hooks_.progressCaption(progressCaption);
}

// ---- Run control -------------------------------------------------------------

void Thp::ShowModal() {
  reader_.Timeout = kControlTimeoutSeconds;
  closed_ = false;
  goPending_ = SingleParser;
  // OnEndRetrieval sets a flag instead of calling GoClick itself, so the call depth does not grow
  // with the number of files.
  while (goPending_ && !closed_) {
    goPending_ = false;
    GoClick();
  }
}

void Thp::GoClick() {
  // PageIndex may still point at the page of the previous file. Clearing the flag here keeps an
  // error that comes before the new document begins from dropping that finished page.
  InRetrieval = false;
  if (FileIndex < 0 || FileIndex >= static_cast<int>(Files.size())) {
    Close();
    return;
  }
  reader_.RequestDoc(Files[static_cast<std::size_t>(FileIndex)], *this);
}

void Thp::OnBeginRetrieval() {
  elementCount_ = 0;
  InRetrieval = true;
  if (FileIndex >= 0 && FileIndex < static_cast<int>(FileFailed.size())) {
    FileFailed[static_cast<std::size_t>(FileIndex)] = 0;
  }
  // Taken from the size of Pages and not from FileIndex, since dropped pages make the two differ.
  PageIndex = static_cast<int>(Pages.size());
  ResetParseState();
  page p;
  p.Tables.reserve(Room(Settings.TablesToReserve));
  p.Infos.reserve(Room(Settings.TablesToReserve));
  if (FileIndex >= 0 && FileIndex < static_cast<int>(Urls.size())) {
    p.Url = Urls[static_cast<std::size_t>(FileIndex)];
  }
  Pages.push_back(std::move(p));
  // The previous document may have switched the notification off, for example on reaching
  // MaxTables.
  reader_.ElemNotification = true;
}

void Thp::OnEndRetrieval() {
  const int files = static_cast<int>(Files.size());
  if (FileIndex + 1 < files) {
    // InRetrieval is false here when no document began or when StopAsked ended it; the run then
    // closes instead of moving on.
    if (InRetrieval) {
      ++FileIndex;
      goPending_ = true;
    } else {
      Close();
    }
  } else {
    if (InRetrieval) {
      const page* p = CurrentPage();
      // This applies to the last file; an earlier document without tables keeps its empty page.
      if (p != nullptr && p->Tables.empty()) DropCurrentPage();
    }
    Close();
  }
  if (files >= 2 && hooks_.progressCaption) {
    // FileIndex has already moved on, so with three files the end of the first shows "CAL 2/3" and
    // the end of the last "CAL 3/3".
    hooks_.progressCaption(cp932::Format("CAL %d/%d", FileIndex + 1, files));
  }
}

void Thp::MarkFileFailed() {
  if (FileIndex >= 0 && FileIndex < static_cast<int>(FileFailed.size())) {
    FileFailed[static_cast<std::size_t>(FileIndex)] = 1;
  }
}

void Thp::StopAsked() {
  // The page is incomplete: it goes, and its file counts as failed.
  MarkFileFailed();
  reader_.ElemNotification = false;
  DropCurrentPage();
  InRetrieval = false;
  Close();
}

void Thp::OnError(const std::string& description) {
  MarkFileFailed();
  LogParseError(description);
  if (InRetrieval) DropCurrentPage();
  Close();
}

void Thp::OnTimeout() {
  MarkFileFailed();
  LogParseError(cp932::Format("Time Out(%dsec)", reader_.Timeout));
  if (InRetrieval) DropCurrentPage();
  Close();
}

void Thp::DropCurrentPage() {
  if (PageIndex >= 0 && PageIndex < static_cast<int>(Pages.size())) {
    Pages.erase(Pages.begin() + PageIndex);
  }
}

void Thp::LogParseError(const std::string& message) {
  if (ErrLogPath.empty()) return;
  std::string urlLine;
  if (Settings.UrlInLog) {
    std::string url;
    if (FileIndex >= 0 && FileIndex < static_cast<int>(Urls.size())) {
      url = Urls[static_cast<std::size_t>(FileIndex)];
    }
    urlLine = cp932::Format("\n ErrorURL  :(%d)", FileIndex + 1) + url;
  }
  AppendStatusLog(ErrLogPath, "Parsing The HTML File", message, urlLine);
}

// ---- Element handling --------------------------------------------------------

void Thp::ResetParseState() {
  TableIndex = -1;
  RowIndex = -1;
  TablesClosed = 0;
  TablesClosedAfterCaption = 0;
  PendingText.clear();
  CaptionBuffer.clear();
  CellKind = CellKindT::None;
  CaptionFound = false;
  CaptionTaken = false;
  Recording = false;
  TableOpen = false;
  TableElementOpen = false;
  RowOpen = false;
  InTh = false;
  InTd = false;
  RowJustOpened = false;
}

void Thp::OnDoNewElement(const HtmlElementEvent& element) {
  if (!InRetrieval) return;
  // The counter runs on across documents, so many short files still get the owner asked.
  if (hooks_.keepGoing && ++sinceAsked_ >= kElementsPerAsk) {
    sinceAsked_ = 0;
    if (!hooks_.keepGoing()) {
      StopAsked();
      return;
    }
  }
  // A failure while one element is handled abandons that element only; the
  // parse goes on with the next one.
  try {
    if (HandleElement(cp932::LowerAscii(element.name), element.isEnd, element.text)) {
      ++elementCount_;
      if (hooks_.statusBar) hooks_.statusBar(cp932::Format("%d elements parsed ", elementCount_));
    }
  } catch (...) {
  }
}

page* Thp::CurrentPage() {
  if (PageIndex < 0 || PageIndex >= static_cast<int>(Pages.size())) return nullptr;
  return &Pages[static_cast<std::size_t>(PageIndex)];
}

PageTable* Thp::CurrentTable() {
  page* p = CurrentPage();
  if (p == nullptr || TableIndex < 0 || TableIndex >= static_cast<int>(p->Tables.size())) {
    return nullptr;
  }
  return &p->Tables[static_cast<std::size_t>(TableIndex)];
}

// Returns true for elements that count as parsed. Example: in a table with one row of two td
// cells, A and B, tr appends row 0, the first td stores nothing, the second td stores "A", and the
// table's end tag stores "B" and enters row 0 in DataRows.
bool Thp::HandleElement(const std::string& name, bool isEnd, const std::string& text) {
  const bool isText = name.empty();
  const bool isBr = name == "br";

  // A: a run of text or a line break.
  if (isText || isBr) {
    if (TablesClosed < Settings.TablesToSkip) return false;
    if (!Settings.CaptionMarker.empty() && !CaptionTaken && isText) {
      // Runs are joined, so a marker split over several of them is still found. The buffer is then
      // emptied, and what follows up to the next end tag becomes the caption; a start tag in
      // between discards what was gathered so far.
      CaptionBuffer += text;
      if (cp932::Pos(Settings.CaptionMarker, CaptionBuffer) > 0) {
        CaptionBuffer.clear();
        CaptionFound = true;
      }
      return false;
    }
    if (!Recording) return false;
    if (TableOpen && (InTh || InTd)) PendingText += isBr ? std::string("\t") : text;
    return true;
  }

  // B: an end tag.
  if (isEnd) {
    if (CaptionFound) {
      if (page* p = CurrentPage()) p->Caption = CaptionBuffer;
      CaptionTaken = true;
      CaptionFound = false;
    }
    if (name == "table" && TableElementOpen) {
      CloseTable(false);
      return true;
    }
    if (!Recording) return false;
    // The end tags of rows and cells just lower flags. The last cell's text stays pending until
    // the next row, cell or table end stores it.
    if (name == "tr") {
      RowOpen = false;
    } else if (name == "th") {
      InTh = false;
    } else if (name == "td") {
      InTd = false;
    } else if (name == "html") {
      CloseTable(true);
    }
    return true;
  }

  // C: a start tag.
  if (!Settings.CaptionMarker.empty() && !CaptionTaken) CaptionBuffer.clear();
  if (name == "table") {
    // An inner table ends the enclosing one: nested tables come out flat.
    if (TableElementOpen) CloseTable(false);
    OpenTable();
    tableStartWritten_ = true;
  } else if (name == "tr") {
    StorePendingText();
    // With NestedTr a tr inside an open row keeps RowIndex, so the following cells are appended to
    // the same row.
    if (!(Settings.NestedTr && RowOpen)) {
      CloseRow();
      if (!TableOpen) OpenTable();
      // OpenTable declines while tables are being skipped or the caption is awaited, so there may
      // be no table to put a row in.
      if (TableIndex == -1) return false;
      ++RowIndex;
      AppendRow();
    }
    RowOpen = true;
    InTh = InTd = false;
    CellKind = CellKindT::None;
    RowJustOpened = true;
  } else if (name == "th" || name == "td") {
    if (!Recording) return false;
    if (!TableOpen) OpenTable();
    OpenCell();
    if (name == "th") {
      CellKind = CellKindT::Th;
      InTh = true;
    } else {
      CellKind = CellKindT::Td;
      InTd = true;
    }
  }
  return true;
}

void Thp::OpenTable() {
  // Set for skipped tables too, so that their end tags reach CloseTable and are counted. With
  // TablesToSkip 2 the first two tables are just counted and the third gets TableIndex 0.
  TableElementOpen = true;
  tableStartWritten_ = false;
  if (TablesClosed < Settings.TablesToSkip ||
      TablesClosedAfterCaption < Settings.TablesToSkipAfterCaption ||
      (!Settings.CaptionMarker.empty() && !CaptionTaken)) {
    return;
  }
  page* p = CurrentPage();
  if (p == nullptr) return;
  ++TableIndex;
  Recording = true;
  TableOpen = true;
  const std::size_t rows = std::min(Room(Settings.RowsToReserve), lastTableRows_);
  // Tables and Infos grow together here and shrink together in CloseTable, which keeps one index
  // valid for both.
  p->Tables.emplace_back().reserve(rows);
  info& i = p->Infos.emplace_back();
  i.DataRows.reserve(rows);
  RowOpen = InTh = InTd = false;
  CellKind = CellKindT::None;
  PendingText.clear();
}

void Thp::CloseTable(bool documentEnd) {
  // The usual end of a complete document: its tables are closed already, so nothing is counted or
  // stored.
  if (documentEnd && !TableOpen) {
    reader_.ElemNotification = false;
    return;
  }
  ++TablesClosed;
  if (CaptionTaken) ++TablesClosedAfterCaption;
  TableElementOpen = false;
  if (!documentEnd && !Recording) return;
  if (TableOpen && documentEnd && tableStartWritten_) {
    // The document ended inside a recorded table: its end never arrived, so
    // the page was cut off and the table may end in the middle of a cell. It
    // adds nothing, and the file counts as failed.
    page* p = CurrentPage();
    if (p != nullptr && TableIndex >= 0 && TableIndex < static_cast<int>(p->Tables.size())) {
      p->Tables.erase(p->Tables.begin() + TableIndex);
      if (TableIndex < static_cast<int>(p->Infos.size())) p->Infos.erase(p->Infos.begin() + TableIndex);
      --TableIndex;
    }
    PendingText.clear();
    MarkFileFailed();
    LogParseError("The document ended inside a table (cut off)");
  } else if (TableOpen) {
    const PageTable* t = CurrentTable();
    if (t != nullptr && !t->empty()) {
      // The order matters: the last cell must be in its row before CloseRow classifies and
      // measures it. Both calls change rows inside the table and not the list of tables, so `t`
      // stays valid.
      StorePendingText();
      CloseRow();
    }
    if (t != nullptr) lastTableRows_ = t->size();
  }
  // Example: with MaxTables 1 the close of table 0 gives 1 >= 1, and the rest of the document is
  // not reported.
  if (TableIndex + 1 >= Settings.MaxTables || documentEnd) reader_.ElemNotification = false;
  TableOpen = false;
  RowIndex = -1;
}

void Thp::StorePendingText() {
  if (TableIndex < 0 || RowIndex < 0) return;
  // CellKind None means that no cell has opened since the last tr, so there is no cell to store.
  // An empty cell is stored as an empty text, which keeps the later cells in their columns.
  if (CellKind != CellKindT::None) {
    PageTable* t = CurrentTable();
    if (t != nullptr && RowIndex < static_cast<int>(t->size())) {
      (*t)[static_cast<std::size_t>(RowIndex)].push_back(cp932::Trim(PendingText));
    }
  }
  PendingText.clear();
}

void Thp::CloseRow() {
  if (TableIndex < 0 || RowIndex < 0) return;
  page* p = CurrentPage();
  if (p == nullptr || TableIndex >= static_cast<int>(p->Infos.size())) return;
  info& i = p->Infos[static_cast<std::size_t>(TableIndex)];
  if (CellKind == CellKindT::Th || CellKind == CellKindT::Td) {
    (CellKind == CellKindT::Th ? i.HeaderRows : i.DataRows).push_back(RowIndex);
    if (const PageTable* t = CurrentTable(); t != nullptr && RowIndex < static_cast<int>(t->size())) {
      lastRowCells_ = (*t)[static_cast<std::size_t>(RowIndex)].size();
    }
  } else {
    PageTable* t = CurrentTable();
    // A row in which no cell opened is removed and RowIndex steps back, so the next row takes the
    // same index.
    if (t != nullptr && RowIndex < static_cast<int>(t->size())) {
      t->erase(t->begin() + RowIndex);
    }
    --RowIndex;
  }
}

void Thp::OpenCell() {
  // Runs before the caller sets the new CellKind, so StorePendingText still sees the kind of the
  // cell being finished. Right after a tr there is no such cell, and storing would add an empty
  // one at the front.
  if (RowJustOpened) {
    RowJustOpened = false;
    return;
  }
  if (RowOpen) {
    StorePendingText();
    return;
  }
  // A cell outside any row opens a row of its own.
  StorePendingText();
  CloseRow();
  ++RowIndex;
  AppendRow();
  RowOpen = true;
}

void Thp::AppendRow() {
  // The reserve setting is a hint: a row gets the room the last row of the
  // page filled, never more than the setting.
  if (PageTable* t = CurrentTable())
    t->emplace_back().reserve(std::min(Room(Settings.CellsToReserve), lastRowCells_));
}

}  // namespace orvex
