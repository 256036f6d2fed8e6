#include "widgets/control_routines.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QThread>
#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <unordered_map>
#include <locale.h>
#include <stdlib.h>

#include "core/files/file_routines.h"
#include "core/text/cp932.h"
#include "core/text/text_routines.h"
#include "core/threads/parallel_parts.h"
#include "platform/qt/paint_pause.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/radio_group.h"
#include "platform/qt/string_grid.h"
#include "widgets/timed_popup.h"

namespace orvex {
namespace {

// Pixel widths of CP932 texts in the grid's font, summed from the advances
// of their characters, each measured once: a fill measures every cell, and a
// layout per text would cost more than the fill.
class TextWidths {
 public:
  explicit TextWidths(const QFont& font) : metrics_(font) { single_.fill(-1); }

  int Of(const std::string& text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const std::size_t n = lead < 0x80 ? 1 : std::max<std::size_t>(1, cp932::CharLength(text, i));
      if (n == 1) {
        int& w = single_[lead];
        if (w < 0) w = metrics_.horizontalAdvance(ToQ(text.substr(i, 1)));
        width += w;
      } else {
        const unsigned key = (static_cast<unsigned>(lead) << 8) | static_cast<unsigned char>(text[i + 1]);
        auto it = double_.find(key);
        if (it == double_.end())
          it = double_.emplace(key, metrics_.horizontalAdvance(ToQ(text.substr(i, n)))).first;
        width += it->second;
      }
      i += n;
    }
    return width;
  }

  // The widths of the characters below 0x80 looked up now, so that
  // OfPlain may be called from several threads at once.
  void LookUpPlain() {
    for (int b = 0; b < 0x80; ++b)
      if (single_[b] < 0)
        single_[b] = metrics_.horizontalAdvance(ToQ(std::string(1, static_cast<char>(b))));
  }

  // Of(text) for a text of characters below 0x80 only (after LookUpPlain),
  // else -1.
  int OfPlain(const std::string& text) const {
    int width = 0;
    for (const char ch : text) {
      const auto b = static_cast<unsigned char>(ch);
      if (b >= 0x80) return -1;
      width += single_[b];
    }
    return width;
  }

 private:
  QFontMetrics metrics_;
  std::array<int, 256> single_;
  std::unordered_map<unsigned, int> double_;
};

// The column width that shows the text whole: the cell's inset of 2 pixels
// on the left, 1 on the right, the grid line and 1 pixel to spare.
int WidthShowing(int textPixels) { return textPixels > 0 ? textPixels + 5 : 0; }

// The platform's text-to-float conversion: blanks around the number, an
// optional sign, digits with an optional decimal point (at least one digit),
// an optional exponent; nothing else.
bool TextToFloat(const std::string& text, double& value) {
  const std::string number = cp932::Trim(text);
  const std::size_t e = number.size();
  std::size_t i = 0;
  if (i < e && (number[i] == '+' || number[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < e && number[i] >= '0' && number[i] <= '9') ++i, ++digits;
  if (i < e && number[i] == '.') {
    ++i;
    while (i < e && number[i] >= '0' && number[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < e && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    if (i < e && (number[i] == '+' || number[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < e && number[i] >= '0' && number[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != e) return false;
  // The decimal point is always "." here, whatever LC_NUMERIC the user's
  // locale (which the application object installs) would ask for.
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  value = strtod_l(number.c_str(), nullptr, cLocale);
  return true;
}

const std::string& KeyOf(const std::vector<std::string>& row) {
  static const std::string empty;
  return row.empty() ? empty : row.back();
}

// -1, 0, 1 as a's key is below, equal to or above b's.
int CompareKeys(const std::string& a, const std::string& b) {
  double x, y;
  if (TextToFloat(a, x) && TextToFloat(b, y)) return x < y ? -1 : (x > y ? 1 : 0);
  const int c = a.compare(b);  // byte by byte as unsigned bytes, a beginning first
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A stable top-down merge sort. It only ever moves whole elements between
// the range and the buffer within their bounds, so an inconsistent
// comparison can change the order but never the set of rows.
template <typename T, typename Before>
void MergeSort(std::vector<T>& v, std::vector<T>& buf, std::size_t lo, std::size_t hi,
               Before before) {
  if (hi - lo < 2) return;
  const std::size_t mid = lo + (hi - lo) / 2;
  MergeSort(v, buf, lo, mid, before);
  MergeSort(v, buf, mid, hi, before);
  std::size_t i = lo, j = mid, k = lo;
  while (i < mid && j < hi) {
    // The right element goes first only when it strictly comes before.
    if (before(v[j], v[i]))
      buf[k++] = std::move(v[j++]);
    else
      buf[k++] = std::move(v[i++]);
  }
  while (i < mid) buf[k++] = std::move(v[i++]);
  while (j < hi) buf[k++] = std::move(v[j++]);
  for (std::size_t t = lo; t < hi; ++t) v[t] = std::move(buf[t]);
}

QString WithLineBreaks(const std::string& text, bool dropFinalBreak) {
  std::string t;
  t.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      t.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      t.push_back(text[i]);
    }
  }
  if (dropFinalBreak && !t.empty() && t.back() == '\n') t.pop_back();
  return ToQ(t);
}

}  // namespace

bool LessNumericOrText(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return CompareKeys(KeyOf(a), KeyOf(b)) < 0;
}

bool GreaterNumericOrText(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return CompareKeys(KeyOf(a), KeyOf(b)) > 0;
}

void SortTableByColumn(TextTable& table, int column, bool ascending) {
  if (table.size() < 2) return;
  for (auto& row : table) {
    const bool has = column >= 0 && static_cast<std::size_t>(column) < row.size();
    row.push_back(has ? row[static_cast<std::size_t>(column)] : std::string());
  }
  TextTable buf(table.size());
  if (ascending)
    MergeSort(table, buf, 0, table.size(), LessNumericOrText);
  else
    MergeSort(table, buf, 0, table.size(), GreaterNumericOrText);
  for (auto& row : table) row.pop_back();
}

void SortGridByColumn(StringGrid& grid, int column, bool ascending) {
  const int rows = grid.RowCount();
  if (rows < 3) return;
  TextTable table;
  table.reserve(static_cast<std::size_t>(rows - 1));
  for (int r = 1; r < rows; ++r) table.push_back(grid.RowTexts(r));
  SortTableByColumn(table, column, ascending);
  const StringGrid::Fill fill(grid);  // the views hear of the new order once
  for (int r = 1; r < rows; ++r) grid.SetRowTexts(r, std::move(table[static_cast<std::size_t>(r - 1)]));
}

void ClearGrid(StringGrid& grid) {
  grid.SetRowCount(2);
  grid.SetColCount(2);
  grid.SetCell(1, 0, "*");
  grid.SetCell(0, 1, "*");
  grid.SetCell(1, 1, "");
}

namespace {

// "R" and the row number padded with zeros to `digits` digits, as
// Format("R%.*d", digits, row) writes it.
std::string RowHead(int row, int digits) {
  std::string number = std::to_string(row);
  std::string head = "R";
  if (row >= 0 && static_cast<int>(number.size()) < digits)
    head.append(static_cast<std::size_t>(digits) - number.size(), '0');
  return head + number;
}

// The fill of TableToGrid; with `owned` (the same table as `table`, the
// caller's to give away) the cells are moved into the grid, not copied.
void FillGridFromTable(const TextTable& table, TextTable* owned, StringGrid& grid,
                       QProgressBar* bar, bool numberRows, bool numberColumns,
                       std::vector<std::string>& columnNames, std::vector<std::string>& rowNames) {
  const int r = static_cast<int>(table.size());
  std::size_t cmax = 0;
  for (const auto& row : table) cmax = std::max(cmax, row.size());
  const int c = static_cast<int>(cmax);
  if (r == 0 || c == 0) {
    ClearGrid(grid);
    return;
  }

  // Byte lengths for the sizing rule, and the pixel widths of the texts: a
  // column is at least as wide as the rule makes it, and widened to its
  // widest text and head, so that no number is shown cut.
  TextWidths measure(grid.font());
  std::vector<int> w(cmax, 0);
  std::vector<int> px(cmax, 0);
  {
    // Rows measured on a few threads at once, each part into maxima of its
    // own; texts with other characters than those below 0x80 are measured
    // here afterwards (the font is asked on this thread only).
    measure.LookUpPlain();
    const int parts = ParallelPartCount(r, 64);
    std::vector<std::vector<int>> partW(static_cast<std::size_t>(parts), std::vector<int>(cmax, 0));
    std::vector<std::vector<int>> partPx(static_cast<std::size_t>(parts), std::vector<int>(cmax, 0));
    std::vector<std::vector<std::pair<int, int>>> others(static_cast<std::size_t>(parts));
    InParallelParts(r, 64, [&](int part, int from, int to) {
      std::vector<int>& pw = partW[static_cast<std::size_t>(part)];
      std::vector<int>& ppx = partPx[static_cast<std::size_t>(part)];
      for (int i = from; i < to; ++i) {
        const auto& row = table[static_cast<std::size_t>(i)];
        for (std::size_t j = 0; j < row.size(); ++j) {
          pw[j] = std::max(pw[j], static_cast<int>(row[j].size()));
          if (row[j].empty()) continue;
          const int width = measure.OfPlain(row[j]);
          if (width < 0)
            others[static_cast<std::size_t>(part)].emplace_back(i, static_cast<int>(j));
          else
            ppx[j] = std::max(ppx[j], width);
        }
        // A row given away gets the place of its head in front here.
        if (owned) {
          auto& mine = (*owned)[static_cast<std::size_t>(i)];
          mine.reserve(cmax + 1);
          mine.emplace(mine.begin());
        }
      }
    });
    for (int p = 0; p < parts; ++p)
      for (std::size_t j = 0; j < cmax; ++j) {
        w[j] = std::max(w[j], partW[static_cast<std::size_t>(p)][j]);
        px[j] = std::max(px[j], partPx[static_cast<std::size_t>(p)][j]);
      }
    for (const auto& list : others)
      for (const auto& [i, j] : list) {
        const std::string& text =
            table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j + (owned ? 1 : 0))];
        px[static_cast<std::size_t>(j)] = std::max(px[static_cast<std::size_t>(j)], measure.Of(text));
      }
  }

  // The heads and cells reach the grid's views once, at the end; the bar
  // steps without repainting at each of them.
  const StringGrid::Fill fill(grid);
  const PaintPause barPause(bar);
  grid.SetRowCount(r + 1);
  grid.SetColCount(c + 1);
  const int f = grid.FontSize();
  if (bar) {
    bar->setMaximum(r);
    bar->setValue(0);
  }
  grid.SetDefaultRowHeight(2 * f - 2);
  if (bar) bar->setValue(r);  // not painted meanwhile: the steps' last value

  if (numberRows || rowNames.empty()) {
    const int widest = numberRows ? WidthShowing(measure.Of(cp932::Format("R%d", r))) : 0;
    grid.SetColWidth(0, std::max((DigitCount(r) + 1) * f, widest));
  } else {
    int longest = 0;
    int widest = 0;
    for (std::size_t i = 0; i < rowNames.size() && i < static_cast<std::size_t>(r); ++i)
      widest = std::max(widest, measure.Of(rowNames[i]));
    for (const auto& name : rowNames)
      longest = std::max(longest, static_cast<int>(cp932::Trim(name).size()));
    grid.SetColWidth(0, std::max((f - 2) * longest, WidthShowing(widest)));
  }

  columnNames.resize(cmax);
  for (int j = 1; j <= c; ++j) {
    std::string head;
    int width;
    if (numberColumns) {
      head = cp932::Format("C%d", j);
      columnNames[static_cast<std::size_t>(j - 1)] = head;
      width = (f - 2) * std::max(w[static_cast<std::size_t>(j - 1)], static_cast<int>(head.size()));
    } else {
      head = cp932::Trim(columnNames[static_cast<std::size_t>(j - 1)]);
      width = (f - 2) * std::max(w[static_cast<std::size_t>(j - 1)] + 1, static_cast<int>(head.size()));
    }
    width = std::max({width, WidthShowing(px[static_cast<std::size_t>(j - 1)]),
                      WidthShowing(measure.Of(head))});
    grid.SetColWidth(j, width);
    grid.SetCell(j, 0, std::move(head));
  }

  rowNames.resize(static_cast<std::size_t>(r));
  const int d = DigitCount(r);
  if (bar) {
    bar->setMaximum(r);
    bar->setValue(0);
  }
  for (int i = 1; i <= r; ++i) {
    QCoreApplication::processEvents();
    std::string head;
    if (numberRows) {
      head = RowHead(i, d);
      rowNames[static_cast<std::size_t>(i - 1)] = head;
    } else {
      head = rowNames[static_cast<std::size_t>(i - 1)];
    }
    std::vector<std::string> cells;
    if (owned) {
      cells = std::move((*owned)[static_cast<std::size_t>(i - 1)]);
      cells.front() = std::move(head);
    } else {
      cells.reserve(cmax + 1);
      cells.push_back(std::move(head));
      const auto& row = table[static_cast<std::size_t>(i - 1)];
      cells.insert(cells.end(), row.begin(), row.end());
    }
    grid.SetRowTexts(i, std::move(cells));  // shorter rows are padded with empty cells
    // The bar, not painted meanwhile, steps at each whole percent: each step
    // costs it the text of its percentage.
    if (bar && (i == r || static_cast<long long>(i) * 100 / r !=
                              static_cast<long long>(i - 1) * 100 / r))
      bar->setValue(i);
  }
  if (bar) bar->setValue(0);
}

}  // namespace

void TableToGrid(const TextTable& table, StringGrid& grid, QProgressBar* bar, bool numberRows,
                 bool numberColumns, std::vector<std::string>& columnNames,
                 std::vector<std::string>& rowNames) {
  FillGridFromTable(table, nullptr, grid, bar, numberRows, numberColumns, columnNames, rowNames);
}

void TableToGrid(TextTable&& table, StringGrid& grid, QProgressBar* bar, bool numberRows,
                 bool numberColumns, std::vector<std::string>& columnNames,
                 std::vector<std::string>& rowNames) {
  FillGridFromTable(table, &table, grid, bar, numberRows, numberColumns, columnNames, rowNames);
}

void SetControlText(QWidget* control, const std::string& text) {
  if (!control) return;
  if (auto* w = qobject_cast<QLabel*>(control)) {
    w->setTextFormat(Qt::PlainText);  // never read as markup
    w->setText(WithLineBreaks(text, false));
  } else if (auto* w = qobject_cast<QLineEdit*>(control)) {
    w->setText(ToQ(text));
  } else if (auto* w = qobject_cast<QPlainTextEdit*>(control)) {
    w->setPlainText(WithLineBreaks(text, true));
  } else if (auto* w = qobject_cast<QTextEdit*>(control)) {
    w->setPlainText(WithLineBreaks(text, true));
  } else if (auto* w = qobject_cast<QAbstractButton*>(control)) {
    w->setText(ToQ(text));
  } else if (auto* w = qobject_cast<QStatusBar*>(control)) {
    w->showMessage(ToQ(text));
  } else if (auto* w = qobject_cast<QGroupBox*>(control)) {
    w->setTitle(ToQ(text));
  } else {
    control->setWindowTitle(ToQ(text));
  }
}

void LinesToControlText(const std::vector<std::string>& lines, QWidget* control) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  SetControlText(control, text);
}

void ShowControlText(QWidget* control, const std::string& text) {
  if (!control) return;
  SetControlText(control, text);
  control->setVisible(true);
  control->repaint();
}

void SetBorderlessSize(QWidget* form, int width, int height) {
  if (!form) return;
  form->setWindowFlag(Qt::FramelessWindowHint, true);
  form->resize(width, height);
}

void ScrollToTop(QAbstractScrollArea* area) {
  if (area) area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
}
void ScrollToRightEnd(QAbstractScrollArea* area) {
  if (area) area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
}
void ScrollToLeftEnd(QAbstractScrollArea* area) {
  if (area) area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
}
void ScrollPageUp(QAbstractScrollArea* area) {
  if (area) area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
}
void ScrollPageDown(QAbstractScrollArea* area) {
  if (area) area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
}

void FlashGridFixedColor(StringGrid& grid, const QColor& normal, const QColor& flash) {
  grid.SetFixedColor(flash);
  grid.repaint();
  QThread::msleep(10);
  grid.SetFixedColor(normal);
}

void UpdateColumnSelection(int column, Qt::KeyboardModifiers modifiers, std::vector<int>& selection) {
  if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) {
    if (std::find(selection.begin(), selection.end(), column) == selection.end())
      selection.push_back(column);
  } else {
    selection.assign(1, column);
  }
}

bool CheckHalfWidthDigits(const std::string& text) {
  for (char ch : text) {
    if (ch < '0' || ch > '9') {
      ShowPopMessage(CP932("数字を半角文字で入力して下さい。"), 1000, 9, 3, TextAlignment::Center,
                     false);
      return false;
    }
  }
  return true;
}

void LoadRadioChoice(RadioGroup& group, const std::string& settingsFile, const std::string& key,
                     const std::vector<std::string>& names, bool& found) {
  std::string value;
  ReadSetting(settingsFile, key, value);
  const int n = std::min(group.Count(), static_cast<int>(names.size()));
  for (int i = 0; i < n; ++i) {
    if (names[static_cast<std::size_t>(i)] == value) {
      group.SetItemIndex(i);
      found = true;
      return;
    }
  }
}

bool SaveRadioChoice(const RadioGroup& group, const std::string& settingsFile,
                     const std::string& key, const std::vector<std::string>& names) {
  const int i = group.ItemIndex();
  if (i < 0 || i >= static_cast<int>(names.size())) return true;
  return WriteSetting(settingsFile, key, names[static_cast<std::size_t>(i)]);
}

}  // namespace orvex
