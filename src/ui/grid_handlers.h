// The mouse and key handling of the analysis window's two grids: status-bar
// texts, the random verse or tip line, heading sorts and the factor charts.
// The window creates one handler object per grid after building the grid; the
// objects connect themselves to the grid's signals and report through hooks,
// so they need nothing of the window but the engine context.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <string>
#include <vector>

#include "engine/context/analysis_state.h"
#include "platform/qt/string_grid.h"
#include "ui/grid_paint.h"
#include "ui/help_texts.h"

namespace orvex::ui {

class TChartViewForm;

struct GridHooks {
  std::function<void(const StatusTexts&)> showStatus;   // StatusBar1 and StatusBar2
  std::function<void(const std::string&)> showResultLine;  // stResult
  // ShowFactorChart: the chart of these grid columns (already cut to the
  // current factor count).
  std::function<void(const std::vector<int>&)> showChart;
  // The random source of one verse or tip choice.
  std::function<RandomDraw()> makeRandom = TickSeededRandom;
};

// StringGrid1: the factor grid.
class FactorGridHandlers : public QObject {
  Q_OBJECT

 public:
  // summaries: the window's RowSummaries, refilled with the grid.
  FactorGridHandlers(StringGrid& grid, AnalysisContext& ctx, const std::vector<RowSummary>& summaries,
                     GridHooks hooks, QObject* parent = nullptr);

  int MouseCol = -1;  // the cell under the mouse at its last move (-1 outside)
  int MouseRow = -1;
  std::vector<int> SelectedColumns;      // chart columns, in the order chosen
  ColumnSortOrder FactorColumnSortOrder;  // per column, for the whole run

  // StringGrid1MouseMove, StringGrid1MouseDown, StringGrid1KeyUp.
  void MouseMove(int col, int row, QPoint pos);
  void MouseDown(int col, int row, Qt::KeyboardModifiers modifiers);
  void KeyUp(int key, Qt::KeyboardModifiers modifiers);
  // The chart of the chosen columns that the current factor count has.
  void ShowFactorChart(const std::vector<int>& columns);

 private:
  StringGrid& grid_;
  AnalysisContext& ctx_;
  const std::vector<RowSummary>& summaries_;
  GridHooks hooks_;
};

// StringGrid2: the results grid.
class ResultGridHandlers : public QObject {
  Q_OBJECT

 public:
  ResultGridHandlers(StringGrid& grid, AnalysisContext& ctx, GridHooks hooks, QObject* parent = nullptr);

  // StringGrid2MouseMove.
  void MouseMove(int col, int row, QPoint pos);

 private:
  StringGrid& grid_;
  AnalysisContext& ctx_;
  GridHooks hooks_;
};

// The chart hook of the analysis window: the chart window's whole time-series
// showing with the factor notes of the shown game and the chart copy of the
// factor table, the focus given back to `caller`.
void ShowFactorChartIn(TChartViewForm& chart, QWidget* caller, const AnalysisContext& ctx,
                       const std::vector<int>& columns);

}  // namespace orvex::ui
