// What the windows share for their controls: filling a string grid from a
// table of texts, sorting its rows, scrolling, flashing its fixed cells, the
// column choice of the charts, the half-width digit check, texts of controls,
// borderless sizes, point sizes in pixels and radio choices kept in the
// settings file. Everything here runs on the GUI thread.
#pragma once

#include <QColor>
#include <Qt>
#include <string>
#include <vector>

#include "platform/qt/screen.h"

class QAbstractScrollArea;
class QProgressBar;
class QWidget;

namespace orvex {

class StringGrid;
class RadioGroup;

// A table of texts: rows of CP932 texts; rows may differ in length.
using TextTable = std::vector<std::vector<std::string>>;

// Fills the grid from the table: one grid row per table row below the head
// row 0, one grid column per table column right of the head column 0. Sizes
// come from the grid's font size f in points and the byte lengths of the
// texts, not from the font: rows 2f - 2 pixels high, data columns (f - 2)
// pixels per byte. With numberRows the row heads are "R" and the row number
// padded with zeros to the digits of the row count (R1..R9, R01..R10), else
// the caller's row names; with numberColumns the column heads are "C1".."Cn",
// else the caller's column names, trimmed. The numbered heads are also stored
// back into rowNames / columnNames, which end up with one entry per row /
// column. The application's events are served once per row, and the bar, when
// given, shows the progress. An empty table (no rows, or only empty rows)
// leaves the grid as ClearGrid makes it.
void TableToGrid(const TextTable& table, StringGrid& grid, QProgressBar* bar, bool numberRows,
                 bool numberColumns, std::vector<std::string>& columnNames,
                 std::vector<std::string>& rowNames);
// The same fill, moving the table's cells into the grid; the table is left
// with empty texts.
void TableToGrid(TextTable&& table, StringGrid& grid, QProgressBar* bar, bool numberRows,
                 bool numberColumns, std::vector<std::string>& columnNames,
                 std::vector<std::string>& rowNames);

// 2 rows and 2 columns; cells (1, 0) and (0, 1) "*", cell (1, 1) empty.
void ClearGrid(StringGrid& grid);

// Sorts the rows below row 0 as whole rows (column 0 included) by the texts
// of the given column. The sort is a stable merge sort: rows with equal keys
// keep their order, and a column that mixes numbers and other texts (where
// the comparison is not a consistent order) still gives a permutation of the
// rows. A cell the row does not have counts as empty.
void SortGridByColumn(StringGrid& grid, int column, bool ascending);
void SortTableByColumn(TextTable& table, int column, bool ascending);

// The comparisons of the sorts, on the last text of each row (the sort key):
// when both read as floating-point numbers (blanks around them allowed) by
// value, else byte by byte as unsigned bytes, a beginning of the other text
// first. A row without texts has the empty key.
bool LessNumericOrText(const std::vector<std::string>& a, const std::vector<std::string>& b);
bool GreaterNumericOrText(const std::vector<std::string>& a, const std::vector<std::string>& b);

// A control's text := the lines, each followed by CR LF.
void LinesToControlText(const std::vector<std::string>& lines, QWidget* control);
// Sets the control's text, makes it visible and repaints it at once.
void ShowControlText(QWidget* control, const std::string& text);
// The text of a control of any of the kinds the windows use (label, line or
// text edit, button, status bar, group box; a window's caption otherwise).
// CR LF and CR become line breaks; a multi-line edit drops one final break.
void SetControlText(QWidget* control, const std::string& text);

// No border, then the size in pixels.
void SetBorderlessSize(QWidget* form, int width, int height);

// One scroll step each: to the top, to the right end, to the left end, one
// page up, one page down.
void ScrollToTop(QAbstractScrollArea* area);
void ScrollToRightEnd(QAbstractScrollArea* area);
void ScrollToLeftEnd(QAbstractScrollArea* area);
void ScrollPageUp(QAbstractScrollArea* area);
void ScrollPageDown(QAbstractScrollArea* area);

// Fixed cells in the flash colour, repainted at once, 10 ms later back to the
// normal colour.
void FlashGridFixedColor(StringGrid& grid, const QColor& normal, const QColor& flash);

// The column choice of the time-series charts. With Alt held (or Ctrl, since
// window managers often take Alt-clicks for themselves) the column is added
// when it is not chosen yet; otherwise the choice becomes this column alone.
void UpdateColumnSelection(int column, Qt::KeyboardModifiers modifiers, std::vector<int>& selection);

// True when every byte is "0".."9" (the empty text included); otherwise pops
// up "数字を半角文字で入力して下さい。" for a second and gives false.
bool CheckHalfWidthDigits(const std::string& text);

// The choice of a radio group kept in the settings file under the key, as the
// name-table text of the chosen item. Loading selects the first item whose
// name equals the stored value exactly and sets found; when none does, the
// group and found stay as they were. Saving writes nothing when no item is
// chosen (or the chosen item has no name); it gives false only when the
// settings file could not be written.
void LoadRadioChoice(RadioGroup& group, const std::string& settingsFile, const std::string& key,
                     const std::vector<std::string>& names, bool& found);
bool SaveRadioChoice(const RadioGroup& group, const std::string& settingsFile,
                     const std::string& key, const std::vector<std::string>& names);

}  // namespace orvex
