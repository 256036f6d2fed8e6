// The main window's draw table editing: selecting a row, editing cells,
// adding and deleting rows, the checked save, and the column charts.
//
// Rows of the grid: row 0 holds the heads, row r draw r - 1 of the shown
// table. Only the newest draws can be edited: from FirstEditableRow(game) on
// (706 MiniLoto, 740 Loto6); that row itself cannot be deleted. Every
// accepted edit copies the whole grid into the shown table (GridToTable), so
// the table holds what the grid holds; the draw file changes only through the
// checked save (SaveDrawTableChecked).
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/draws/draw_table_keeper.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "platform/qt/string_grid.h"
#include "ui/chart_view_form.h"
#include "ui/main_form.h"
#include "widgets/control_routines.h"
#include "widgets/timed_popup.h"

namespace orvex::ui {

namespace {

int GameIndex(int game) { return game == 0 ? 0 : 1; }

// How long a save waits for another writer of the draw file.
constexpr qint64 kLockWaitMs = 10000;

bool IsArrowKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

void TMainForm::ConnectEditing() {
  connect(StringGrid1, &StringGrid::cellEdited, this, &TMainForm::StringGrid1SetEditText);
  connect(StringGrid1, &StringGrid::cellMouseDown, this, &TMainForm::StringGrid1MouseDown);
  connect(StringGrid1, &StringGrid::keyReleased, this, &TMainForm::StringGrid1KeyUp);
  connect(miDel, &QAction::triggered, this, &TMainForm::miDelClick);
  connect(miAdd, &QAction::triggered, this, &TMainForm::miAddClick);
  // A window that saves serves its events while another writer holds the
  // draw file's lock, and gives up after a while or when it is closing.
  auto waited = std::make_shared<QElapsedTimer>();
  keeper_.LockWaiting.onWaiting = [this, waited] {
    waited->start();
    SetStatusText(CP932("データファイルを他のプログラムが更新中です。終わるのを待っています．．．"));
  };
  keeper_.LockWaiting.keepWaiting = [this, waited] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !ended_ && waited->elapsed() <= kLockWaitMs;
  };
}

void TMainForm::StringGrid1SelectCell(int col, int row) {
  const DrawTable& table = DrawTables[static_cast<std::size_t>(ShownGame)];
  std::string text = "[#" + std::to_string(ShownGame) + "]" + std::to_string(row) + CP932("行目");
  // A row without a draw (an empty table shows only its heads) names none.
  if (row >= 1 && static_cast<std::size_t>(row) <= table.size()) {
    text += "(" + std::to_string(table[static_cast<std::size_t>(row) - 1].drawNo) + CP932("回)");
  }
  StringGrid1->SetEditable(false);
  PopupAuto = false;
  const int e = FirstEditableRow(ShownGame);
  if (row >= e) {
    if (row == e) {
      miDel->setEnabled(false);
      text += CP932(" ※右クリックで行の追加が可能です。");
    } else {
      miDel->setEnabled(true);
      const std::vector<std::string>& heads = DrawColumnHeads(ShownGame);
      const std::string head =
          col >= 1 && static_cast<std::size_t>(col) <= heads.size() ? heads[col - 1] : std::string();
      text += CP932("の[") + head + CP932("]を修正できます。 ※右クリックでこの行の追加削除が可能です。");
    }
    StringGrid1->SetEditable(true);
    PopupAuto = true;
  }
  SetStatusText(text);
}

void TMainForm::StringGrid1SetEditText(int col, int row, const std::string& value) {
  (void)col;
  (void)row;
  if (GridLoading || filling_) return;
  const std::string text = cp932::Trim(value);
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // The cell keeps its text and the table its last accepted state. The
    // hint pops up once the editor's key handling has returned: the pop-up
    // takes the focus, which closes and deletes the in-place editor, and
    // that must not happen inside the editor's own event.
    if (!digitHintQueued_) {
      digitHintQueued_ = true;
      QTimer::singleShot(0, this, [this, text] {
        digitHintQueued_ = false;
        CheckHalfWidthDigits(text);
      });
    }
    return;
  }
  GridToTable();
  UnsavedEdits[static_cast<std::size_t>(ShownGame)] = true;
}

std::vector<DrawFields> TMainForm::GridRows() const {
  const int r = StringGrid1->RowCount() - 1;
  const int c = StringGrid1->ColCount() - 1;
  std::vector<DrawFields> rows(static_cast<std::size_t>(std::max(r, 0)));
  for (int i = 0; i < r; ++i) {
    DrawFields& cells = rows[static_cast<std::size_t>(i)];
    cells.reserve(static_cast<std::size_t>(std::max(c, 0)));
    for (int j = 0; j < c; ++j) cells.push_back(StringGrid1->Cell(j + 1, i + 1));
  }
  return rows;
}

void TMainForm::GridToTable() {
  StringRowsToTable(GridRows(), DrawTables[static_cast<std::size_t>(ShownGame)]);
}

void TMainForm::miDelClick() {
  // The fill serves events row by row: a half-filled grid is no table.
  if (filling_) return;
  const int r = StringGrid1->Current().row;
  const int last = StringGrid1->RowCount() - 1;
  // Only the rows below the first editable one can be deleted.
  if (r <= FirstEditableRow(ShownGame) || r > last) return;
  bool holdsData = false;
  for (int j = 1; j < StringGrid1->ColCount() && !holdsData; ++j) {
    holdsData = !cp932::Trim(StringGrid1->Cell(j, r)).empty();
  }
  if (holdsData) {
    MessageRequest q;
    q.text = CP932("データが有りますが、この行を本当に削除しますか？");
    q.icon = MsgIcon::Warning;
    q.buttons = MsgButtons::YesNo;
    q.nonInteractive = MsgAnswer::No;
    if (Messages().Show(q) != MsgAnswer::Yes) return;
  }
  // The rows below move up with their labels; the labels are renewed only
  // when a table is shown again.
  GridLoading = true;
  for (int i = r; i < last; ++i) StringGrid1->SetRowTexts(i, StringGrid1->RowTexts(i + 1));
  StringGrid1->SetRowCount(last);
  GridLoading = false;
  GridToTable();
  // A save may write one draw fewer than the file holds.
  keeper_.NoteDeletedRows(ShownGame, 1);
  UnsavedEdits[static_cast<std::size_t>(ShownGame)] = true;
}

void TMainForm::miAddClick() {
  if (filling_) return;
  const int r = StringGrid1->Current().row;
  const int last = StringGrid1->RowCount() - 1;
  if (r < FirstEditableRow(ShownGame) || r > last) return;
  GridLoading = true;
  const int h = StringGrid1->RowHeight(last);
  StringGrid1->SetRowCount(last + 2);
  StringGrid1->SetRowHeight(last, h);
  StringGrid1->SetRowHeight(last + 1, h);
  for (int i = last; i > r; --i) StringGrid1->SetRowTexts(i + 1, StringGrid1->RowTexts(i));
  StringGrid1->SetRowTexts(r + 1, {});
  GridLoading = false;
  StringGrid1->SetCurrent(std::max(StringGrid1->Current().col, 1), r + 1);
  GridToTable();
  UnsavedEdits[static_cast<std::size_t>(ShownGame)] = true;
  ScrollGridToEnd();
}

bool TMainForm::SaveDrawTableChecked(int game) {
  game = GameIndex(game);
  DrawTable& table = DrawTables[static_cast<std::size_t>(game)];
  // The grid's cells are checked for the game it shows; another game's table
  // is checked as a table only.
  std::vector<DrawFields> cells;
  if (game == ShownGame) cells = GridRows();
  const SaveReport report = keeper_.Save(game, table, game == ShownGame ? &cells : nullptr);
  if (report.outcome == SaveOutcome::Saved) {
    UnsavedEdits[static_cast<std::size_t>(game)] = false;
    const std::string message = SavedMessage(game, PositionOffset());
    ShowPopMessage(message, 2000, 9, 3, TextAlignment::Center, false);
    SetStatusText(message);
    return true;
  }
  const MsgAnswer answer = Messages().Show(SaveReportRequest(report));
  if (report.outcome == SaveOutcome::FileChanged && answer == MsgAnswer::Yes) {
    // Yes: the file as it is now, the edits dropped.
    table.clear();
    keeper_.Read(game, table);
    UnsavedEdits[static_cast<std::size_t>(game)] = false;
    if (game == ShownGame) {
      GridLoading = true;
      ShowDrawTable(game);
      GridLoading = false;
    }
  }
  return false;
}

void TMainForm::sbSaveClick() { SaveDrawTableChecked(ShownGame); }

void TMainForm::StringGrid1MouseDown(int col, int row, Qt::MouseButton button,
                                     Qt::KeyboardModifiers modifiers) {
  if (col <= 0 || row < 0) {
    PopupAssigned = false;
    return;
  }
  PopupAssigned = true;
  UpdateColumnSelection(col, modifiers, SelectedColumns);
  ShowColumnChart(SelectedColumns);
  if (button == Qt::RightButton) {
    // The popup follows the row the click selects, so it is shown once the
    // grid has handled the press.
    QTimer::singleShot(0, this, [this, pos = QCursor::pos()] {
      if (PopupAssigned && PopupAuto) PopupMenu1->popup(pos);
    });
  }
}

void TMainForm::StringGrid1KeyUp(int key, Qt::KeyboardModifiers modifiers) {
  if (!IsArrowKey(key)) return;
  const GridCoord c = StringGrid1->Current();
  if (c.col <= 0 || c.row <= 0) return;
  UpdateColumnSelection(c.col, modifiers, SelectedColumns);
  ShowColumnChart(SelectedColumns);
}

void TMainForm::ShowColumnChart(std::vector<int> columns) {
  if (!ChartViewForm) return;
  ChartViewForm->ShowTimeSeries(this, std::move(columns), DrawColumnTitles(ShownGame), ChartTable);
}

}  // namespace orvex::ui
