/*
 * Drives the grid widget with synthetic clicks and keys, and checks its cells, signals and painted
 * pixels. Cells are addressed as (column, row) with the fixed heads at 0, while the Qt model and
 * headers beneath count only data cells, row first. Each test builds its own Filled grid, and
 * those that need a place on screen get it from CenterOf.
 */
#include "platform/qt/string_grid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/text/cp932.h"
#include "qt_test_app.h"
#include "widgets/control_routines.h"

namespace orvex {
namespace {

struct Filled {
  StringGrid grid;
  Filled() {
    std::vector<std::string> cols{"A", "B", "C"}, rows;
    TableToGrid({{"-1", "0", "x"}, {"2", "", "y"}}, grid, nullptr, true, false, cols, rows);
    grid.SetCell(0, 0, CP932("↑ ↓"));
    grid.resize(400, 200);
    // CenterOf reads header positions and sizes, so the grid is sized and shown, and events run,
    // before a test measures it.
    grid.show();
    testing::Pump(20);
  }
  // Gives a point in the grid's own coordinates; a click on a child widget must map it first.
  // Index 0 is the header itself, so data column 3 is header section 2, offset by where the
  // viewport starts.
  QPoint CenterOf(int col, int row) const {
    const int x = col == 0 ? grid.verticalHeader()->geometry().center().x()
                           : grid.viewport()->geometry().left() +
                                 grid.horizontalHeader()->sectionViewportPosition(col - 1) +
                                 grid.ColWidth(col) / 2;
    const int y = row == 0 ? grid.horizontalHeader()->geometry().center().y()
                           : grid.viewport()->geometry().top() +
                                 grid.verticalHeader()->sectionViewportPosition(row - 1) +
                                 grid.RowHeight(row) / 2;
    return {x, y};
  }
};

TEST(StringGrid, FixedRowAndColumnAreRealCells) {
  Filled f;
  EXPECT_EQ(f.grid.Cell(2, 0), "B");
  EXPECT_EQ(f.grid.Cell(0, 2), "R2");
  EXPECT_EQ(f.grid.Cell(1, 1), "-1");
  EXPECT_EQ(f.grid.Cell(9, 9), "");  // outside: empty, never a fault
  f.grid.SetCell(9, 9, "ignored");
  // The unchanged counts also show that the write to (9, 9) did not grow the grid.
  EXPECT_EQ(f.grid.model()->rowCount(), 2);  // the view holds only the data cells
  EXPECT_EQ(f.grid.model()->columnCount(), 3);

  for (auto [col, row] : {std::pair{0, 0}, {2, 0}, {0, 1}, {3, 2}}) {
    const GridCoord c = f.grid.CellAt(f.CenterOf(col, row));
    EXPECT_EQ(c.col, col);
    EXPECT_EQ(c.row, row);
  }
}

TEST(StringGrid, ReportsPressesOnHeadsAndCellsWithModifiers) {
  Filled f;
  QSignalSpy spy(&f.grid, &StringGrid::cellMouseDown);
  const QPoint head = f.CenterOf(2, 0);
  // Each click goes to the child widget that would receive it on screen, since QTest delivers the
  // event straight to the widget it is given.
  QTest::mouseClick(f.grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::AltModifier,
                    f.grid.horizontalHeader()->viewport()->mapFrom(&f.grid, head));
  const QPoint cell = f.CenterOf(3, 2);
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                    f.grid.viewport()->mapFrom(&f.grid, cell));
  const QPoint corner = f.CenterOf(0, 0);
  // The corner is looked up by position, as it belongs to neither header's viewport.
  QWidget* cornerWidget = f.grid.childAt(corner);
  ASSERT_NE(cornerWidget, nullptr);
  QTest::mouseClick(cornerWidget, Qt::LeftButton, Qt::NoModifier, cornerWidget->mapFrom(&f.grid, corner));

  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy[0][0].toInt(), 2);
  EXPECT_EQ(spy[0][1].toInt(), 0);
  EXPECT_EQ(spy[0][3].value<Qt::KeyboardModifiers>(), Qt::AltModifier);
  EXPECT_EQ(spy[1][0].toInt(), 3);
  EXPECT_EQ(spy[1][1].toInt(), 2);
  EXPECT_EQ(spy[2][0].toInt(), 0);
  EXPECT_EQ(spy[2][1].toInt(), 0);
  // The corner was clicked last, yet column 3 stays current: that press is reported without moving
  // the current cell.
  EXPECT_EQ(f.grid.Current().col, 3);  // a data cell becomes current
}

TEST(StringGrid, TintsOwnerDrawnCells) {
  Filled f;
  // The colours are filled in for column 2 as well, but the false result must make the grid ignore
  // them, which the white pixel below confirms.
  f.grid.SetTintFunction([](int col, int row, const std::string& text, CellColors& c) {
    if (text.empty()) return false;
    c.background = QColor(0xEE, 0xFF, 0xFF);
    c.text = text[0] == '-' ? Qt::red : Qt::black;
    return col == 1;
  });
  f.grid.SetFixedColor(QColor(0, 0, 255));
  const QImage img = f.grid.grab().toImage();
  auto pixelNear = [&](int col, int row) {
    const QPoint p = f.CenterOf(col, row);
    // Samples 3 pixels inside the right edge, away from the centre, to hit background rather than
    // text or a grid line.
    return QColor(img.pixel(p.x() + f.grid.ColWidth(col) / 2 - 3, p.y()));
  };
  EXPECT_EQ(pixelNear(1, 1), QColor(0xEE, 0xFF, 0xFF));
  EXPECT_EQ(pixelNear(2, 1), QColor(Qt::white));  // not tinted
  EXPECT_EQ(pixelNear(2, 0), QColor(0, 0, 255));   // fixed colour
}

TEST(StringGrid, EditorReportsEveryChange) {
  Filled f;
  f.grid.SetEditable(true);
  QSignalSpy spy(&f.grid, &StringGrid::cellEdited);
  f.grid.SetCurrent(2, 2);
  // Model index (1, 1) is grid cell (2, 2), which starts empty, so the typed keys make up its
  // whole text.
  f.grid.edit(f.grid.model()->index(1, 1));
  auto* editor = f.grid.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "42");
  // One signal per key, "4" and then "42". Enter is not pressed, so the cell must follow the
  // editor before the edit is committed.
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[1][2].value<std::string>(), "42");
  EXPECT_EQ(f.grid.Cell(2, 2), "42");
}

}  // namespace
}  // namespace orvex
