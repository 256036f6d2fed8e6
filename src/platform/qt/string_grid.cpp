/*
 * Shows a grid of CP932 texts whose row 0 and column 0 are fixed cells, on top of a QTableView
 * that knows only the data cells. The model holds the texts of both kinds; the two headers and the
 * corner button show the fixed ones, the delegate the others. Grid coordinates are one higher than
 * Qt's, so indexes shift by one wherever a call crosses between the two. Mouse events from the
 * view, the headers and the corner all pass through CellAt, so the signals speak in grid
 * coordinates whichever widget was hit.
 */
#include "platform/qt/string_grid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"

namespace orvex {

// The texts of a grid. Grid row r > 0 is model row r - 1 and grid column
// c > 0 model column c - 1; row 0 and column 0 are the header sections.
class StringGridModel : public QAbstractTableModel {
 public:
  explicit StringGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // Starts as 2 x 2, which is one data cell; the row length has to agree with the initial cols_.
    cells_.assign(2, std::vector<std::string>(2));
  }

  int Rows() const { return static_cast<int>(cells_.size()); }
  int Cols() const { return cols_; }

  void SetRows(int rows) {
    // Row 0 always remains, so rowCount, which is one less, cannot become negative.
    rows = std::max(rows, 1);
    const int old = Rows();
    if (rows == old) return;
    if (rows > old) {
      // Model rows are one lower than grid rows: growing from 3 to 5 grid rows inserts model rows
      // 2 to 3.
      beginInsertRows(QModelIndex(), old - 1, rows - 2);
      cells_.resize(rows, std::vector<std::string>(cols_));
      endInsertRows();
    } else {
      // The reverse case: shrinking from 5 to 3 grid rows removes model rows 2 to 3.
      beginRemoveRows(QModelIndex(), rows - 1, old - 2);
      cells_.resize(rows);
      endRemoveRows();
    }
  }

  void SetCols(int cols) {
    cols = std::max(cols, 1);
    const int old = cols_;
    if (cols == old) return;
    if (cols > old) {
      beginInsertColumns(QModelIndex(), old - 1, cols - 2);
      // cols_ and the row lengths change together between begin and end, because columnCount
      // answers from cols_ while Get indexes the rows by it.
      cols_ = cols;
      for (auto& r : cells_) r.resize(cols);
      endInsertColumns();
    } else {
      beginRemoveColumns(QModelIndex(), cols - 1, old - 2);
      cols_ = cols;
      for (auto& r : cells_) r.resize(cols);
      endRemoveColumns();
    }
  }

  const std::string& Get(int col, int row) const {
    // Gives cells outside the grid something to refer to, as the result is a reference. A
    // reference to a real cell holds only until that cell is changed or the grid is resized.
    static const std::string empty;
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return empty;
    return cells_[row][col];
  }

  // Does not check the row; the caller has to, as StringGrid::RowTexts does.
  const std::vector<std::string>& RowRef(int row) const { return cells_[row]; }

  void Set(int col, int row, std::string text) {
    if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return;
    // Writing the same text again emits nothing, so the views do no work for it.
    if (cells_[row][col] == text) return;
    cells_[row][col] = std::move(text);
    Changed(col, row, col, row);
  }

  void SetRow(int row, std::vector<std::string> texts) {
    if (row < 0 || row >= Rows()) return;
    // Missing texts become empty and surplus ones are dropped, which keeps each row exactly cols_
    // long.
    texts.resize(cols_);
    cells_[row] = std::move(texts);
    Changed(0, row, cols_ - 1, row);
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A table's cells have no children, so a valid parent has no rows. The count leaves out the
    // fixed row.
    return parent.isValid() ? 0 : Rows() - 1;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : cols_ - 1;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return ToQ(Get(index.column() + 1, index.row() + 1));
    return QVariant();
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    Set(index.column() + 1, index.row() + 1, FromQ(value.toString()));
    return true;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return QVariant();
    // Section n belongs to grid column or row n + 1; the text stands in row 0 or column 0.
    return o == Qt::Horizontal ? ToQ(Get(section + 1, 0)) : ToQ(Get(0, section + 1));
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) f |= Qt::ItemIsEditable;
    return f;
  }

  bool editable = false;

  // While a fill runs, cell changes are only noted; its end tells the views
  // once, for everything that changed (a view told of every row would lay
  // out and measure its headers again each time).
  void BeginFill() { ++fillDepth_; }
  void EndFill() {
    // Only the outermost EndFill reports, and only if something changed. One without a BeginFill
    // is ignored.
    if (fillDepth_ == 0 || --fillDepth_ > 0 || !pending_) return;
    pending_ = false;
    // The grid may have shrunk during the fill, so the noted range is cut to the cells that
    // remain: a change in row 9 followed by SetRows(5) is reported as row 4.
    const int c0 = std::min(pc0_, cols_ - 1), r0 = std::min(pr0_, Rows() - 1);
    const int c1 = std::min(pc1_, cols_ - 1), r1 = std::min(pr1_, Rows() - 1);
    if (c1 >= c0 && r1 >= r0) Changed(c0, r0, c1, r1);
  }

 private:
  // Tells the views that the grid cells from (c0, r0) to (c1, r1), both ends included, have new
  // texts. Fixed cells go out as header changes and data cells as a data change, so one range may
  // cause three signals.
  void Changed(int c0, int r0, int c1, int r1) {
    if (fillDepth_ > 0) {
      if (!pending_) {
        pc0_ = c0, pr0_ = r0, pc1_ = c1, pr1_ = r1;
        pending_ = true;
      } else {
        // One rectangle is kept around the changes: cells (1, 1) and (5, 8) are later reported as
        // columns 1 to 5 and rows 1 to 8, unchanged cells among them.
        pc0_ = std::min(pc0_, c0), pr0_ = std::min(pr0_, r0);
        pc1_ = std::max(pc1_, c1), pr1_ = std::max(pr1_, r1);
      }
      return;
    }
    if (r0 == 0 || c0 == 0) {
      // The range may begin at the corner, which is no section, so the bounds are held at 0.
      if (r0 == 0) emit headerDataChanged(Qt::Horizontal, std::max(c0 - 1, 0), std::max(c1 - 1, 0));
      if (c0 == 0) emit headerDataChanged(Qt::Vertical, std::max(r0 - 1, 0), std::max(r1 - 1, 0));
    }
    // Cuts off the fixed cells: grid rows 0 to 4 become model rows 0 to 3, while a change in row 0
    // alone gives mr1 = -1 and no data signal.
    const int mr0 = std::max(r0, 1) - 1, mr1 = r1 - 1;
    const int mc0 = std::max(c0, 1) - 1, mc1 = c1 - 1;
    if (mr1 >= mr0 && mc1 >= mc0 && mr1 >= 0 && mc1 >= 0)
      emit dataChanged(index(mr0, mc0), index(mr1, mc1), {Qt::DisplayRole});
  }

  std::vector<std::vector<std::string>> cells_;  // [row][col]
  int cols_ = 2;
  int fillDepth_ = 0;
  bool pending_ = false;
  int pc0_ = 0, pr0_ = 0, pc1_ = 0, pr1_ = 0;  // the cells changed during the fill
};

namespace {

constexpr int kTextInset = 2;

void DrawCellText(QPainter* p, const QRect& rect, const QString& text, const QColor& color) {
  p->setPen(color);
  // The rectangle also clips the text, and its last pixel on the right and bottom stays free,
  // where a fixed cell has its lines.
  p->drawText(rect.adjusted(kTextInset, kTextInset, -1, -1),
              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// A fixed cell (head row, head column or the corner): the fixed colour, a
// dark line on the right and bottom edges, the text in the grid's font; the
// line and text colours from the palette of the widget painted on.
void PaintFixedCell(QPainter* p, const QRect& rect, const QPalette& pal, const StringGrid& grid,
                    const std::string& text) {
  p->fillRect(rect, grid.FixedColor());
  p->setPen(pal.color(QPalette::Dark));
  // QRect counts right and bottom as its last pixels, so both lines lie inside the cell.
  p->drawLine(rect.topRight(), rect.bottomRight());
  p->drawLine(rect.bottomLeft(), rect.bottomRight());
  p->setFont(grid.font());
  DrawCellText(p, rect, ToQ(text), pal.color(QPalette::ButtonText));
}

// The fixed row and column: drawn on the grid's fixed colour with the text at
// the top-left corner; the sections are as wide as the grid's sizes say.
class FixedHeader : public QHeaderView {
 public:
  FixedHeader(Qt::Orientation o, StringGrid* grid) : QHeaderView(o, grid), grid_(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
    // Interactive leaves the sizes to resizeSection. The user cannot drag them, because the grid's
    // eventFilter keeps mouse presses from the headers.
    setSectionResizeMode(QHeaderView::Interactive);
    setMouseTracking(true);
    // Mouse events arrive at the viewport, so it needs tracking for moves without a pressed button
    // to reach the grid's filter.
    viewport()->setMouseTracking(true);
  }

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override {
    if (!rect.isValid()) return;
    // The same painter goes on to other sections, so pen and font are put back afterwards.
    p->save();
    PaintFixedCell(p, rect, palette(), *grid_,
                   orientation() == Qt::Horizontal ? grid_->Cell(logicalIndex + 1, 0)
                                                   : grid_->Cell(0, logicalIndex + 1));
    p->restore();
  }

 private:
  StringGrid* grid_;
};

// Data cells: white (or the highlight for the current cell), or the owner's
// tint; the text at the top-left corner. The editor reports each change.
class StringGridDelegate : public QStyledItemDelegate {
 public:
  explicit StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int col = index.column() + 1, row = index.row() + 1;
    const std::string& text = grid_->Cell(col, row);
    CellColors colors;
    bool tinted = false;
    // The function fills in the colours and returns whether they count. Where they do, the tint
    // also replaces the highlight of a selected cell.
    if (grid_->Tint()) tinted = grid_->Tint()(col, row, text, colors);
    p->save();
    if (tinted) {
      p->fillRect(option.rect, colors.background);
      DrawCellText(p, option.rect, ToQ(text), colors.text);
    } else {
      const bool selected = option.state & QStyle::State_Selected;
      const QPalette& pal = grid_->palette();
      p->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : QColor(Qt::white));
      DrawCellText(p, option.rect, ToQ(text),
                   selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
    }
    p->restore();
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    const int col = index.column() + 1, row = index.row() + 1;
    StringGrid* grid = grid_;
    // textEdited comes from the user's typing and not from setText, so loading the cell's text
    // into the editor reports no edit. The coordinates are captured by value and stay those of the
    // cell the editor was opened for.
    QObject::connect(edit, &QLineEdit::textEdited, grid, [grid, col, row](const QString& t) {
      std::string text = FromQ(t);
      // Stored before the signal, so a receiver already finds the new text in the grid. As each
      // keystroke is stored, closing the editor with Escape leaves the typed text in the cell.
      grid->SetCell(col, row, text);
      emit grid->cellEdited(col, row, text);
    });
    return edit;
  }

 private:
  StringGrid* grid_;
};

}  // namespace

StringGrid::StringGrid(QWidget* parent)
    : QTableView(parent), model_(new StringGridModel(this)) {
  fixedColor_ = palette().color(QPalette::Button);
  setHorizontalHeader(new FixedHeader(Qt::Horizontal, this));
  setVerticalHeader(new FixedHeader(Qt::Vertical, this));
  setModel(model_);
  setItemDelegate(new StringGridDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Matches the model's editable flag, which starts false; SetEditable changes the two together.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // The filter sits on the viewports because that is where a scroll area receives its mouse
  // events.
  horizontalHeader()->viewport()->installEventFilter(this);
  verticalHeader()->viewport()->installEventFilter(this);
  // QTableView has no accessor for its corner button, so it is looked up among the children. It
  // may come back null, hence the checks wherever corner_ is used.
  corner_ = findChild<QAbstractButton*>();
  if (corner_) {
    corner_->installEventFilter(this);
    corner_->setMouseTracking(true);
  }
  ApplyFont();
  // The row height follows the font only here: 9 points, for instance, give 16 pixels. SetFontSize
  // later leaves the heights as they are.
  SetDefaultRowHeight(2 * fontPoints_ - 2);
  UpdateFixedSizes();
}

StringGrid::~StringGrid() = default;

int StringGrid::RowCount() const { return model_->Rows(); }
int StringGrid::ColCount() const { return model_->Cols(); }

void StringGrid::SetRowCount(int rows) { model_->SetRows(rows); }

void StringGrid::SetColCount(int cols) { model_->SetCols(cols); }

const std::string& StringGrid::Cell(int col, int row) const { return model_->Get(col, row); }

void StringGrid::SetCell(int col, int row, std::string text) {
  model_->Set(col, row, std::move(text));
  // The corner belongs to neither header, so the model's signals do not repaint it.
  if (row == 0 && col == 0 && corner_) corner_->update();
}

std::vector<std::string> StringGrid::RowTexts(int row) const {
  // A row outside the grid gives empty texts, one per column, so the caller can index the result
  // as usual.
  if (row < 0 || row >= RowCount()) return std::vector<std::string>(ColCount());
  return model_->RowRef(row);
}

void StringGrid::SetRowTexts(int row, std::vector<std::string> texts) {
  model_->SetRow(row, std::move(texts));
  if (row == 0 && corner_) corner_->update();
}

// Calls nest, and each needs its EndFill, or the views are not told of new texts. Changes of the
// row or column count are still announced at once.
void StringGrid::BeginFill() { model_->BeginFill(); }

void StringGrid::EndFill() {
  model_->EndFill();
  if (corner_) corner_->update();
}

int StringGrid::ColWidth(int col) const {
  // Column 0 is no section of the horizontal header but the width of the vertical one, so its size
  // has a field of its own.
  if (col == 0) return col0Width_;
  if (col < 0 || col >= ColCount()) return 0;
  return horizontalHeader()->sectionSize(col - 1);
}

void StringGrid::SetColWidth(int col, int px) {
  px = std::max(px, 0);
  if (col == 0) {
    col0Width_ = px;
    UpdateFixedSizes();
  } else if (col > 0 && col < ColCount()) {
    horizontalHeader()->resizeSection(col - 1, px);
  }
}

int StringGrid::RowHeight(int row) const {
  // Row 0 is likewise the height of the horizontal header.
  if (row == 0) return row0Height_;
  if (row < 0 || row >= RowCount()) return 0;
  return verticalHeader()->sectionSize(row - 1);
}

void StringGrid::SetRowHeight(int row, int px) {
  px = std::max(px, 1);
  if (row == 0) {
    row0Height_ = px;
    UpdateFixedSizes();
  } else if (row > 0 && row < RowCount()) {
    verticalHeader()->resizeSection(row - 1, px);
  }
}

void StringGrid::SetDefaultRowHeight(int px) {
  px = std::max(px, 1);
  verticalHeader()->setDefaultSectionSize(px);
  // Sections sized one by one keep their size in Qt; the grid's default row
  // height applies to every row.
  QHeaderView* v = verticalHeader();
  for (int i = 0; i < v->count(); ++i)
    if (v->sectionSize(i) != px) v->resizeSection(i, px);
  // The loop reaches only data rows, so the fixed row is brought to the same height separately.
  row0Height_ = px;
  UpdateFixedSizes();
}

void StringGrid::SetFontSize(int points) {
  fontPoints_ = std::max(points, 1);
  ApplyFont();
}

void StringGrid::ApplyFont() {
  // Points become pixels at the screen's resolution: 9 points at 96 pixels per inch give 12.
  setFont(JapaneseFont(FontPitch::Proportional, PointsToPixels(fontPoints_, ScreenPixelsPerInch())));
  horizontalHeader()->setFont(font());
  verticalHeader()->setFont(font());
}

void StringGrid::SetFixedColor(const QColor& color) {
  fixedColor_ = color;
  // The fixed cells are spread over three widgets, and each has to be repainted.
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
  if (corner_) corner_->update();
}

bool StringGrid::Editable() const { return model_->editable; }

void StringGrid::SetEditable(bool on) {
  // Both settings are needed: the flag makes the model offer its cells for editing, the triggers
  // decide which user actions open the editor.
  model_->editable = on;
  setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed)
                     : QAbstractItemView::NoEditTriggers);
}

GridCoord StringGrid::Current() const {
  const QModelIndex i = currentIndex();
  if (!i.isValid()) return {};
  return {i.column() + 1, i.row() + 1};
}

void StringGrid::SetCurrent(int col, int row) {
  // index() gives an invalid index for anything but a data cell, so a fixed cell or one outside
  // the grid leaves the current cell as it was.
  const QModelIndex i = model_->index(row - 1, col - 1);
  if (i.isValid()) setCurrentIndex(i);
}

int StringGrid::TopRow() const {
  // Asks for the model row at the viewport's top edge; there is none when the grid has only its
  // fixed row.
  const int r = rowAt(0);
  return r < 0 ? -1 : r + 1;
}

void StringGrid::SetTopRow(int row) {
  if (row < 1) row = 1;
  // Relies on the view scrolling by whole rows, where the bar's value is the number of the first
  // model row: grid row 11 is value 10. The bar limits the value to its range, so one of the last
  // rows may end up below the top.
  verticalScrollBar()->setValue(row - 1);
}

int StringGrid::VisibleRowCount() const {
  // Counts by the default height, not by rows sized one by one, and leaves out a partly visible
  // row: 100 pixels at 16 per row give 6.
  const int h = verticalHeader()->defaultSectionSize();
  return h > 0 ? viewport()->height() / h : 0;
}

GridCoord StringGrid::CellAt(const QPoint& pos) const {
  const QRect vp = viewport()->geometry();
  const QHeaderView* hh = horizontalHeader();
  const QHeaderView* vh = verticalHeader();
  // pos is relative to the whole grid widget, while the headers look up sections relative to the
  // viewport.
  const int x = pos.x() - vp.left(), y = pos.y() - vp.top();
  GridCoord c;
  // Column and row are found independently, so a point beside the last column can still have a
  // valid row with column -1. The strip of the vertical header counts as column 0.
  if (pos.x() >= vh->geometry().left() && pos.x() < vp.left()) {
    c.col = 0;
  } else if (x >= 0 && x < vp.width()) {
    // logicalIndexAt allows for scrolling and returns -1 beyond the last section.
    const int m = hh->logicalIndexAt(x);
    c.col = m < 0 ? -1 : m + 1;
  }
  if (pos.y() >= hh->geometry().top() && pos.y() < vp.top()) {
    c.row = 0;
  } else if (y >= 0 && y < vp.height()) {
    const int m = vh->logicalIndexAt(y);
    c.row = m < 0 ? -1 : m + 1;
  }
  return c;
}

void StringGrid::SetTintFunction(TintFunction tint) {
  // The function is asked each time a cell is painted. If only its answers change later, nothing
  // here repaints the cells.
  tint_ = std::move(tint);
  viewport()->update();
}

void StringGrid::UpdateFixedSizes() {
  // The fixed sizes override the headers' own size hints, and updateGeometries then lays out the
  // viewport beside them. Setting the two fields alone would change nothing on the screen.
  verticalHeader()->setFixedWidth(col0Width_);
  horizontalHeader()->setFixedHeight(row0Height_);
  updateGeometries();
}

void StringGrid::EmitMouseDown(const QPoint& gridPos, QMouseEvent* event) {
  const GridCoord c = CellAt(gridPos);
  emit cellMouseDown(c.col, c.row, event->button(), event->modifiers());
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
  // The view's mouse positions are relative to the viewport and are mapped to the grid for CellAt.
  // The signal goes out before the base class handles the press, so Current() still gives the
  // previous cell to a receiver.
  EmitMouseDown(viewport()->mapTo(this, event->position().toPoint()), event);
  QTableView::mousePressEvent(event);
}

void StringGrid::EmitMouseMove(const QPoint& gridPos) {
  const GridCoord c = CellAt(gridPos);
  emit cellMouseMove(c.col, c.row, gridPos);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
  EmitMouseMove(viewport()->mapTo(this, event->position().toPoint()));
  QTableView::mouseMoveEvent(event);
}

void StringGrid::keyReleaseEvent(QKeyEvent* event) {
  // The base class goes first, so receivers of the signal see the grid after its own handling of
  // the key.
  QTableView::keyReleaseEvent(event);
  emit keyReleased(event->key(), event->modifiers());
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  const bool fixedPart = w && (w == corner_ || w == horizontalHeader()->viewport() ||
                               w == verticalHeader()->viewport());
  if (fixedPart) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(event);
      EmitMouseDown(w->mapTo(this, me->position().toPoint()), me);
      return true;  // the fixed cells select nothing
    }
    // Held back like the press, so the corner button gets no mouse click, which in a QTableView
    // would select all cells.
    if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonRelease)
      return true;
    if (event->type() == QEvent::MouseMove) {
      EmitMouseMove(w->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
      return true;
    }
    // Painted here in place of the button's own look; returning true keeps the button from drawing
    // over it.
    if (w == corner_ && event->type() == QEvent::Paint) {
      QPainter p(corner_);
      PaintFixedCell(&p, corner_->rect(), palette(), *this, Cell(0, 0));
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The current cell can also become none, for instance when its row is removed; that is not
  // reported as a selection.
  if (current.isValid()) emit cellSelected(current.column() + 1, current.row() + 1);
}

}  // namespace orvex
