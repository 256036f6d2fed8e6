// A grid of texts in the manner of the program's string grids.
//
// Cells are addressed as (column, row), both counted from 0, and row 0 and
// column 0 are real cells: row 0 holds the column heads, column 0 the row
// heads, and both stay in view while the rest scrolls (the fixed row and
// column). Every cell holds a CP932 text. Underneath it is a model/view pair:
// the texts live in one table and only the visible cells are painted, so a
// grid of thousands of rows by hundreds of columns stays quick. In the Qt model
// row 0 and column 0 are the header sections; grid row r > 0 is model row r - 1.
//
// Cells are drawn as the program's grids draw them: the text at the top-left
// corner of the cell, fixed cells on the fixed colour. A tint function lets the
// owner choose the background and text colour of any data cell (owner drawing).
#pragma once

#include <QColor>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;

namespace orvex {

class StringGridModel;

struct GridCoord {
  int col = -1;  // -1: outside the cells
  int row = -1;
};

struct CellColors {
  QColor background;
  QColor text;
};

class StringGrid : public QTableView {
  Q_OBJECT

 public:
  explicit StringGrid(QWidget* parent = nullptr);
  ~StringGrid() override;

  // Size. At least one row and one column (the fixed ones) always remain;
  // new cells are empty, cells cut off are gone.
  int RowCount() const;
  int ColCount() const;
  void SetRowCount(int rows);
  void SetColCount(int cols);

  // Cell texts (CP932). Reading outside the grid gives the empty text;
  // writing outside it does nothing.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);
  // A whole row, column 0 first (as many texts as there are columns).
  std::vector<std::string> RowTexts(int row) const;
  // Sets a row from column 0 on; missing texts become empty, extra ones are
  // dropped. One repaint per call.
  void SetRowTexts(int row, std::vector<std::string> texts);

  // A fill of many cells: between BeginFill and EndFill the cells change at
  // once but the grid repaints and lays out its heads only at EndFill (once
  // for the whole fill). Fills may nest; the outermost EndFill counts.
  void BeginFill();
  void EndFill();
  class Fill {
   public:
    explicit Fill(StringGrid& grid) : grid_(grid) { grid_.BeginFill(); }
    ~Fill() { grid_.EndFill(); }
    Fill(const Fill&) = delete;
    Fill& operator=(const Fill&) = delete;

   private:
    StringGrid& grid_;
  };

  // Sizes in pixels. Column 0 is the width of the row heads, row 0 the height
  // of the column heads.
  int ColWidth(int col) const;
  void SetColWidth(int col, int px);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int px);
  // Every row, the fixed one included, gets this height.
  void SetDefaultRowHeight(int px);

  // The grid's font size in points (the texts are drawn in the Japanese
  // proportional font at that size on the screen's resolution).
  int FontSize() const { return fontPoints_; }
  void SetFontSize(int points);

  QColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(const QColor& color);

  // In-place editing of the data cells. The editor reports every change
  // through cellEdited (the text is already in the cell then).
  bool Editable() const;
  void SetEditable(bool on);

  // The current cell (data cells only; -1, -1 when there is none).
  GridCoord Current() const;
  void SetCurrent(int col, int row);
  // The first data row in view, and scrolling it into place.
  int TopRow() const;
  void SetTopRow(int row);
  // Number of whole data rows in view.
  int VisibleRowCount() const;

  // The cell under a point given in the grid's own coordinates, the fixed
  // row, column and corner included; -1 parts outside.
  GridCoord CellAt(const QPoint& pos) const;

  // Owner drawing of data cells: when the function returns true, the cell is
  // filled with colors.background and its text written in colors.text.
  using TintFunction =
      std::function<bool(int col, int row, const std::string& text, CellColors& colors)>;
  void SetTintFunction(TintFunction tint);
  const TintFunction& Tint() const { return tint_; }

 signals:
  // Any mouse button pressed over a cell (fixed cells included).
  void cellMouseDown(int col, int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  // The mouse moved over the grid; col and row are -1 outside the cells.
  void cellMouseMove(int col, int row, QPoint pos);
  void keyReleased(int key, Qt::KeyboardModifiers modifiers);
  // The current data cell changed.
  void cellSelected(int col, int row);
  // The in-place editor changed the text of a cell.
  void cellEdited(int col, int row, const std::string& text);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void ApplyFont();
  void UpdateFixedSizes();
  void EmitMouseDown(const QPoint& gridPos, QMouseEvent* event);
  void EmitMouseMove(const QPoint& gridPos);

  StringGridModel* model_;
  QAbstractButton* corner_ = nullptr;
  TintFunction tint_;
  QColor fixedColor_;
  int fontPoints_ = 9;
  int col0Width_ = 64;
  int row0Height_ = 24;
};

}  // namespace orvex
