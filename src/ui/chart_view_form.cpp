#include "ui/chart_view_form.h"

#include <QChart>
#include <QCloseEvent>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPointer>
#include <QRubberBand>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/files/file_routines.h"
#include "core/text/cp932.h"
#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"

namespace orvex::ui {
namespace {

constexpr int kDefaultHeight = 480;
constexpr int kDefaultWidth = 640;
constexpr int kMinDrag = 3;  // pixels a drag must cover to count

QValueAxis* FirstValueAxis(QChart* chart, Qt::Orientation o) {
  if (!chart) return nullptr;
  for (QAbstractAxis* a : chart->axes(o))
    if (auto* v = qobject_cast<QValueAxis*>(a)) return v;
  return nullptr;
}

Qt::Alignment LegendAlignment(const std::string& position) {
  if (position == "Bottom") return Qt::AlignBottom;
  if (position == "Right") return Qt::AlignRight;
  if (position == "Left") return Qt::AlignLeft;
  return Qt::AlignTop;
}

// Grid lines and labels of an axis showing lo..hi: at the multiples of a
// round step (1, 2 or 5 times a power of ten; 3 to 8 steps over the range),
// each labelled with the decimals the step needs, so every label is the value
// at its line, also in a zoomed range.
void SetRoundTicks(QValueAxis* axis, double lo, double hi) {
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span)) return;
  const double least = span / 8;
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  double step = 10 * power;
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= least) {
      step = m * power;
      break;
    }
  }
  int decimals = 0;
  if (step < 1) decimals = std::min(12, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  axis->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));
}

}  // namespace

// ---- ZoomChartView ----------------------------------------------------------

ZoomChartView::ZoomChartView(QWidget* parent)
    : QChartView(parent), band_(new QRubberBand(QRubberBand::Rectangle, viewport())) {
  setRubberBand(QChartView::NoRubberBand);
  setRenderHint(QPainter::Antialiasing, false);
  band_->hide();
}

void ZoomChartView::SetWholeView(double xMin, double xMax, double yMin, double yMax) {
  whole_[0] = xMin;
  whole_[1] = xMax;
  whole_[2] = yMin;
  whole_[3] = yMax;
}

void ZoomChartView::mousePressEvent(QMouseEvent* e) {
  if (zoomAllowed && e->button() == Qt::LeftButton) {
    origin_ = e->position().toPoint();
    dragging_ = true;
    band_->setGeometry(QRect(origin_, QSize()));
    band_->show();
    e->accept();
    return;
  }
  QChartView::mousePressEvent(e);
}

void ZoomChartView::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) {
    band_->setGeometry(QRect(origin_, e->position().toPoint()).normalized());
    e->accept();
    return;
  }
  QChartView::mouseMoveEvent(e);
}

void ZoomChartView::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragging_ || e->button() != Qt::LeftButton) {
    QChartView::mouseReleaseEvent(e);
    return;
  }
  dragging_ = false;
  band_->hide();
  e->accept();
  QChart* c = chart();
  QValueAxis* ax = FirstValueAxis(c, Qt::Horizontal);
  QValueAxis* ay = FirstValueAxis(c, Qt::Vertical);
  if (!zoomAllowed || !ax || !ay) return;
  const QPoint end = e->position().toPoint();
  const int dx = end.x() - origin_.x();
  if (dx <= -kMinDrag) {  // leftward: the whole view again
    ax->setRange(whole_[0], whole_[1]);
    ay->setRange(whole_[2], whole_[3]);
    return;
  }
  if (dx < kMinDrag || std::abs(end.y() - origin_.y()) < kMinDrag) return;
  // Rightward: the dragged rectangle, clipped to the plot area, fills the chart.
  const QRectF plot = c->plotArea();
  if (plot.width() <= 0 || plot.height() <= 0) return;
  auto toChart = [&](QPoint p) { return c->mapFromScene(mapToScene(p)); };
  QRectF r = QRectF(toChart(origin_), toChart(end)).normalized().intersected(plot);
  if (r.width() <= 0 || r.height() <= 0) return;
  const double x0 = ax->min(), xs = (ax->max() - ax->min()) / plot.width();
  const double y1 = ay->max(), ys = (ay->max() - ay->min()) / plot.height();
  const double nx0 = x0 + (r.left() - plot.left()) * xs, nx1 = x0 + (r.right() - plot.left()) * xs;
  const double ny1 = y1 - (r.top() - plot.top()) * ys, ny0 = y1 - (r.bottom() - plot.top()) * ys;
  ax->setRange(nx0, nx1);
  ay->setRange(ny0, ny1);
}

void ZoomChartView::wheelEvent(QWheelEvent* e) { e->ignore(); }

// ---- TChartViewForm ---------------------------------------------------------

TChartViewForm::TChartViewForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      Palette{QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x00, 0xFF), QColor(0x00, 0x80, 0x00),
              QColor(0x00, 0x00, 0x00), QColor(0xFF, 0x00, 0xFF), QColor(0xA6, 0xCA, 0xF0),
              QColor(0x80, 0x00, 0x00), QColor(0x00, 0x00, 0x80), QColor(0x80, 0x80, 0x00),
              QColor(0x80, 0x00, 0x80)},
      view_(new ZoomChartView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFont(JapaneseFont(FontPitch::Proportional, PointsToPixels(9, ScreenPixelsPerInch())));
  // Shown beside the window that asked for it, which keeps the focus.
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(kDefaultWidth, kDefaultHeight);
}

TChartViewForm::~TChartViewForm() { ReleaseCaller(); }

void TChartViewForm::SetData(std::vector<int> columns, std::vector<std::string> names,
                             std::vector<std::vector<double>> table) {
  std::vector<int> usable;
  for (int c : columns) {
    bool fits = c >= 1 && static_cast<std::size_t>(c) <= names.size();
    for (std::size_t r = 0; fits && r < table.size(); ++r)
      fits = static_cast<std::size_t>(c) <= table[r].size();
    if (fits) usable.push_back(c);
  }
  const std::size_t n = usable.size();
  XValues.assign(n, {});
  YValues.assign(n, {});
  for (std::size_t i = 0; i < n; ++i) {
    XValues[i].reserve(table.size());
    YValues[i].reserve(table.size());
  }
  for (std::size_t r = 0; r < table.size(); ++r) {
    for (std::size_t i = 0; i < n; ++i) {
      XValues[i].push_back(static_cast<double>(r + 1));
      YValues[i].push_back(table[r][usable[i] - 1]);
    }
  }
  SeriesTitles.clear();
  for (int c : usable) SeriesTitles.push_back(names[c - 1]);
}

Arrangement ArrangeHeights(int screenHeight, int chartHeight, int otherTop, int otherHeight) {
  Arrangement a{chartHeight, otherTop, otherHeight};
  if (screenHeight / 2 < a.chartHeight) a.chartHeight = screenHeight / 2;
  if (a.otherTop < a.chartHeight) a.otherTop = a.chartHeight;
  if (a.chartHeight + a.otherHeight > screenHeight) a.otherHeight = screenHeight - a.chartHeight;
  return a;
}

void TChartViewForm::ArrangeWith(QWidget* other) { ArrangeWith(other, ScreenSize().height()); }

void TChartViewForm::ArrangeWith(QWidget* other, int screenHeight) {
  if (!other) return;
  const QSize outer = OuterSize();
  const QRect otherFrame = other->frameGeometry();
  const Arrangement a =
      ArrangeHeights(screenHeight, outer.height(), otherFrame.top(), otherFrame.height());
  if (a.chartHeight != outer.height()) SetOuterSize(outer.width(), a.chartHeight);
  if (a.otherTop != otherFrame.top()) other->move(other->x(), a.otherTop);
  if (a.otherHeight != otherFrame.height()) {
    const int frameExtra = otherFrame.height() - other->height();
    other->resize(other->width(), std::max(0, a.otherHeight - frameExtra));
  }
  KeepOnScreen(other);  // a window pushed below the chart stays on the screen
  // The chart's own frame comes later under a window manager: the window
  // below is moved down by it then, so that its title bar stays in view.
  WhenFramed(this, [this, below = QPointer<QWidget>(other), screenHeight] {
    if (below && below->isVisible() && isVisible()) ArrangeWith(below, screenHeight);
  });
}

void TChartViewForm::BuildChart(const std::string& seriesType) {
  if (!Chart) return;
  auto* ax = new QValueAxis;
  auto* ay = new QValueAxis;
  Chart->addAxis(ax, Qt::AlignBottom);
  Chart->addAxis(ay, Qt::AlignLeft);
  axisX_ = ax;
  axisY_ = ay;
  for (QValueAxis* a : {ax, ay}) {
    QObject::connect(a, &QValueAxis::rangeChanged, a,
                     [a](double lo, double hi) { SetRoundTicks(a, lo, hi); });
  }
  double xLo = std::numeric_limits<double>::infinity(), xHi = -xLo, yLo = xLo, yHi = -xLo;
  for (std::size_t i = 0; i < XValues.size(); ++i) {
    QXYSeries* s = nullptr;
    if (seriesType == "FastLine") {
      s = new QLineSeries;
    } else if (seriesType == "Line") {
      s = new QLineSeries;
      s->setPointsVisible(true);
    } else if (seriesType == "Point") {
      auto* p = new QScatterSeries;
      p->setMarkerSize(6);
      s = p;
    } else {
      return;  // an unknown type: the chart stays as it is, without the settings
    }
    Series.push_back(s);
    Chart->addSeries(s);
    s->attachAxis(ax);
    s->attachAxis(ay);
    s->setName(i < SeriesTitles.size() ? ToQ(SeriesTitles[i]) : QString());
    const std::vector<double>& xs = XValues[i];
    const std::vector<double>* ys = i < YValues.size() ? &YValues[i] : nullptr;
    QList<QPointF> points;
    const std::size_t count = ys ? std::min(xs.size(), ys->size()) : 0;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t j = 0; j < count; ++j) {
      const double y = (*ys)[j];
      points.append(QPointF(xs[j], y));
      xLo = std::min(xLo, xs[j]);
      xHi = std::max(xHi, xs[j]);
      yLo = std::min(yLo, y);
      yHi = std::max(yHi, y);
    }
    s->replace(points);  // all points in one call
    const QColor colour = Palette.empty() ? QColor(Qt::red) : Palette[i % Palette.size()];
    s->setColor(colour);
    if (auto* p = qobject_cast<QScatterSeries*>(s)) p->setBorderColor(colour);
  }
  Chart->legend()->setShowToolTips(true);
  if (AutoAxes) {
    if (xLo > xHi) {  // no points
      xLo = 0;
      xHi = 1;
      yLo = 0;
      yHi = 1;
    }
    if (xLo == xHi) xLo -= 1, xHi += 1;
    if (yLo == yHi) yLo -= 1, yHi += 1;
    ax->setRange(xLo, xHi);
    ay->setRange(yLo, yHi);
  } else {
    ax->setRange(XMin, XMax);
    ay->setRange(YMin, YMax);
  }
  for (QValueAxis* a : {ax, ay}) SetRoundTicks(a, a->min(), a->max());  // also a range Qt had already
  Chart->setTitle(ToQ(ChartTitle));
  ax->setTitleText(ToQ(XAxisTitle));
  ay->setTitleText(ToQ(YAxisTitle));
  Chart->legend()->setVisible(LegendVisible);
  Chart->legend()->setAlignment(LegendAlignment(LegendPosition));
  view_->SetWholeView(ax->min(), ax->max(), ay->min(), ay->max());
}

void TChartViewForm::FormActivate() {
  int h = 0, w = 0;
  ReadSettingInt(SettingsFile, "C_Height", h);
  ReadSettingInt(SettingsFile, "C_Width", w);
  const QSize screen = ScreenSize();
  h = h > 0 ? std::min(h, screen.height()) : kDefaultHeight;
  w = w > 0 ? std::min(w, screen.width()) : kDefaultWidth;
  SetOuterSize(w, h);
  KeepOnScreen(this);

  // A new chart in the same view, so a drag begun with the activating click
  // goes on over the new chart. The old one (of the last build, or the
  // default chart the view made for itself) comes back to us from setChart.
  QChart* old = view_->chart();
  Series.clear();
  axisX_ = axisY_ = nullptr;
  Chart = new QChart;
  Chart->setFont(font());
  Chart->legend()->setFont(font());
  Chart->setMargins(QMargins(4, 4, 4, 4));
  view_->setChart(Chart);
  delete old;
  view_->zoomAllowed = AllowZoom;
  BuildChart(SeriesType);
  // Lay the new chart out now: a drag that began on the old chart ends on
  // this one and maps its pixels through the new plot area.
  Chart->resize(view_->viewport()->size());
  if (QGraphicsLayout* l = Chart->layout()) l->activate();
}

void TChartViewForm::FormResize() {
  const QSize outer = OuterSize();
  WriteSetting(SettingsFile, "C_Height", std::to_string(outer.height()));
  WriteSetting(SettingsFile, "C_Width", std::to_string(outer.width()));
}

void TChartViewForm::ShowFor(QWidget* caller) {
  if (caller != caller_) {
    ReleaseCaller();
    if (caller && caller->isVisible()) {
      // A transient window of the caller: a modal caller (its exec blocks
      // every other top-level window) leaves the chart usable.
      const QRect g = geometry();
      setParent(caller, Qt::Window);
      setGeometry(g);
      caller_ = caller;
      caller->installEventFilter(this);
    }
  }
  show();
  raise();
  FormActivate();
}

void TChartViewForm::ShowTimeSeries(QWidget* caller, std::vector<int> columns,
                                    std::vector<std::string> names,
                                    std::vector<std::vector<double>> table) {
  ReleaseOnClose = false;
  SetData(std::move(columns), std::move(names), std::move(table));
  SeriesType = "FastLine";
  AutoAxes = true;
  move(0, 0);
  LegendVisible = true;
  setWindowTitle(ToQ(CP932("時系列データの推移")));
  AllowZoom = true;
  ShowFor(caller);
  if (caller) {
    ArrangeWith(caller);
    caller->activateWindow();
  }
}

void TChartViewForm::ReleaseCaller() {
  QWidget* caller = caller_;
  caller_ = nullptr;
  if (!caller) return;
  caller->removeEventFilter(this);
  if (parentWidget() == caller) {
    // Back to a window of its own; reparenting hides it.
    const QRect g = geometry();
    setParent(nullptr, Qt::Window);
    setGeometry(g);
  }
}

bool TChartViewForm::event(QEvent* e) {
  const bool handled = QWidget::event(e);
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return handled;
}

bool TChartViewForm::eventFilter(QObject* watched, QEvent* e) {
  // The caller closes or is hidden by its program (not minimised): the chart
  // window must not go down with it.
  if (watched == caller_ && e->type() == QEvent::Hide && !e->spontaneous()) ReleaseCaller();
  return QWidget::eventFilter(watched, e);
}

void TChartViewForm::closeEvent(QCloseEvent* e) {
  e->accept();  // hides the window; the chart stays until the next activation
  if (ReleaseOnClose) deleteLater();
}

void TChartViewForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The pending resize of a window being shown is the size it had before;
  // the stored sizes are read right after, at the activation.
  if (isVisible()) FormResize();
}

QSize TChartViewForm::OuterSize() const { return FrameSize(this); }

void TChartViewForm::SetOuterSize(int width, int height) { ResizeFrameTo(this, QSize(width, height)); }

}  // namespace orvex::ui
