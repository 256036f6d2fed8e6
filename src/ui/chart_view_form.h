// TChartViewForm: the chart window. It shows chosen columns of a numeric
// table as time series, one line per column: x is the row number counted
// from 1 (the oldest row), y the column's values, the legend names each line.
//
// One instance lives for the whole run. A caller (the main window's draw grid,
// the analysis window's factor grid) charts its columns with ShowTimeSeries,
// which performs the whole showing: data, settings, placement at the screen's
// top-left corner, the upper half of the screen for the chart and the lower
// part for the caller, and the focus back to the caller.
//
// Sizes: the set.ini keys "C_Height" and "C_Width" hold the window's outer
// height and width in pixels (frame included, as the window manager draws it).
// Every resize writes both; every activation reads them (0 or less, or a
// missing key: 480 and 640; at most the screen's size) and builds a new chart,
// so a zoom is lost when the window is activated again.
//
// Zoom (with AllowZoom): drag with the left button to the right over a region
// and the rectangle fills the chart (both axes); drag to the left anywhere and
// the whole view comes back. Nothing else zooms (no wheel, no right click).
//
// Modal callers: a window shown by ShowFor/ShowTimeSeries becomes a transient
// window of its caller, so the caller's modal loop does not block its mouse
// input; it is given back to no parent when the caller closes or hides.
#pragma once

#include <QChartView>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
class QRubberBand;
class QXYSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace orvex::ui {

// The chart window's view: the left button's drag to the right zooms both
// axes to the dragged rectangle (clipped to the plot area), a drag to the left
// restores the ranges of the last build. A drag shorter than 3 pixels either
// way does nothing. The chart of the view can be replaced while a drag is on.
class ZoomChartView : public QChartView {
  Q_OBJECT

 public:
  explicit ZoomChartView(QWidget* parent);
  bool zoomAllowed = false;
  // The ranges a leftward drag restores (set by each build).
  void SetWholeView(double xMin, double xMax, double yMin, double yMax);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  QRubberBand* band_;
  QPoint origin_;
  bool dragging_ = false;
  double whole_[4] = {0, 0, 0, 0};
};

class TChartViewForm : public QWidget {
  Q_OBJECT

 public:
  explicit TChartViewForm(QWidget* owner = nullptr);
  ~TChartViewForm() override;

  // ---- Members (the defaults are the constructor's) ------------------------
  QChart* Chart = nullptr;               // the chart of the current showing
  std::vector<QXYSeries*> Series;        // its series, owned by Chart
  std::vector<QColor> Palette;           // series i gets Palette[i mod 10]
  std::string SettingsFile = "set.ini";  // file of C_Height and C_Width
  bool ReleaseOnClose = true;            // closing deletes the window (deleteLater)
  std::string SeriesType = "FastLine";   // "FastLine", "Line" or "Point"
  std::string ChartTitle;                // CP932 texts
  std::string XAxisTitle;
  std::string YAxisTitle;
  bool LegendVisible = false;
  std::string LegendPosition = "Top";  // "Top", "Bottom", "Right", "Left"; other: top
  std::vector<std::string> SeriesTitles;  // CP932, one per series
  int SymbolWidth = 12;  // legend symbol width; Qt Charts draws its own markers
  bool AutoAxes = false;  // ranges from the data; otherwise XMin..XMax, YMin..YMax
  bool AllowZoom = false;
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  std::vector<std::vector<double>> XValues, YValues;  // per series

  // One series per chosen column (1-based numbers, in the given order): x the
  // row number from 1, y the row's value in the column; the series title is
  // the column's name. A column that is below 1, beyond the names or beyond
  // any row of the table is skipped (choices of another game or factor set
  // that went stale); the other columns are charted.
  void SetData(std::vector<int> columns, std::vector<std::string> names,
               std::vector<std::vector<double>> table);

  // Shares the screen height H with the other window: the chart window at
  // most H / 2 high; the other window's top at least the chart window's
  // height, and its height at most H minus the chart window's height.
  void ArrangeWith(QWidget* other);
  void ArrangeWith(QWidget* other, int screenHeight);

  // Builds the series of XValues / YValues into Chart with the settings. An
  // unknown series type ends the build at the first series, without the
  // settings (with no series the settings are still applied).
  void BuildChart(const std::string& seriesType);

  // The show request of a caller: the window becomes a transient window of
  // the caller (nullptr: none), is shown and raised, and charts the current
  // data at once (FormActivate), whether it was visible already or not.
  void ShowFor(QWidget* caller);

  // The whole showing a grid asks for: ReleaseOnClose false, SetData,
  // "FastLine", automatic axes, top-left corner of the screen, legend shown,
  // caption "時系列データの推移", zoom allowed, ShowFor, ArrangeWith and the
  // focus back to the caller.
  void ShowTimeSeries(QWidget* caller, std::vector<int> columns, std::vector<std::string> names,
                      std::vector<std::vector<double>> table);

  // ---- Handlers ------------------------------------------------------------
  // Size from the settings, a new chart (the view stays), zoom permission, BuildChart.
  void FormActivate();
  // Writes C_Height and C_Width.
  void FormResize();

  // The view the chart is shown in (one for the window's life) and the axes
  // of the current chart (nullptr before the first build).
  ZoomChartView* View() const { return view_; }
  QValueAxis* AxisX() const { return axisX_; }
  QValueAxis* AxisY() const { return axisY_; }
  // The window's outer size (frame included).
  QSize OuterSize() const;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void SetOuterSize(int width, int height);
  void ReleaseCaller();

  ZoomChartView* view_;
  QValueAxis* axisX_ = nullptr;
  QValueAxis* axisY_ = nullptr;
  QPointer<QWidget> caller_;
};

// The height rule of ArrangeWith on plain numbers: the new chart height, the
// other window's new top and new height.
struct Arrangement {
  int chartHeight;
  int otherTop;
  int otherHeight;
};
Arrangement ArrangeHeights(int screenHeight, int chartHeight, int otherTop, int otherHeight);

}  // namespace orvex::ui
