#include "ui/orvex_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <cmath>
#include <utility>

#include "core/draws/lottery.h"
#include "core/files/file_routines.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "core/threads/parallel_parts.h"
#include "engine/almanac/qreki.h"
#include "engine/almanac/sexagenary.h"
#include "engine/analysis/analysis_run.h"
#include "engine/factors/factor_export.h"
#include "engine/factors/factor_screen.h"
#include "engine/methods/results.h"
#include "platform/qt/paint_pause.h"
#include "platform/qt/painting_sleep.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/radio_group.h"
#include "platform/qt/screen.h"
#include "platform/qt/string_grid.h"
#include "ui/help_texts.h"
#include "ui/radio_group_menu_form.h"
#include "widgets/control_routines.h"
#include "widgets/eliding_status.h"
#include "widgets/long_text_window.h"
#include "widgets/timed_popup.h"

namespace orvex::ui {

namespace {

const char* const kSettingsFile = "set.ini";

// A caption literal (UTF-8 in the source) as the widget's text.
#define Q(utf8_literal) ToQ(CP932(utf8_literal))

// An integer setting: the value text read as a whole decimal number (blanks
// before it allowed), the default when the key is absent or the text is no
// number.
int IntSetting(const char* key, int fallback) {
  std::string text;
  if (!ReadSetting(kSettingsFile, key, text)) return fallback;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  int value = 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last) return fallback;
  return value;
}

void WriteIntSetting(const char* key, int value) {
  if (!WriteSettingInt(kSettingsFile, key, value))
    Messages().Log(std::string("set.ini: ") + key + " not written");
}

// The long part of a hint "short|long" (the whole hint when it has no "|").
std::string LongPart(const std::string& hint) {
  const auto bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}
std::string ShortPart(const std::string& hint) {
  const auto bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

// The window's own button pictures, drawn here.
enum class Glyph { Orvex, Ball, Back, Clip, Save, Select };

QIcon MakeIcon(Glyph glyph, int step = 0, const QString& label = {}) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  switch (glyph) {
    case Glyph::Orvex: {
      // A ring with a bright sector that turns from picture to picture.
      p.setPen(QPen(QColor(0, 70, 140), 2));
      p.setBrush(QColor(120, 180, 240));
      p.drawEllipse(QRectF(3, 3, 26, 26));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 210, 40));
      p.drawPie(QRectF(3, 3, 26, 26), (90 - step * 90) * 16, 90 * 16);
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(11, 11, 10, 10));
      break;
    }
    case Glyph::Ball: {
      QRadialGradient g(12, 12, 18);
      g.setColorAt(0, Qt::white);
      g.setColorAt(1, step == 0 ? QColor(40, 150, 60) : QColor(200, 60, 40));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawEllipse(QRectF(2, 2, 28, 28));
      p.setPen(Qt::black);
      QFont f = p.font();
      f.setBold(true);
      f.setPixelSize(16);
      p.setFont(f);
      p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, label);
      break;
    }
    case Glyph::Back: {
      QPainterPath path;
      path.moveTo(4, 16);
      path.lineTo(16, 5);
      path.lineTo(16, 11);
      path.lineTo(28, 11);
      path.lineTo(28, 21);
      path.lineTo(16, 21);
      path.lineTo(16, 27);
      path.closeSubpath();
      p.setPen(QPen(QColor(0, 60, 0), 1.5));
      p.setBrush(QColor(90, 190, 90));
      p.drawPath(path);
      break;
    }
    case Glyph::Clip: {
      p.setPen(QPen(Qt::black, 1.5));
      p.setBrush(QColor(210, 160, 90));
      p.drawRoundedRect(QRectF(5, 5, 20, 24), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(9, 10, 12, 15));
      p.setBrush(QColor(120, 120, 120));
      p.drawRect(QRectF(11, 3, 8, 5));
      break;
    }
    case Glyph::Save: {
      p.setPen(QPen(Qt::black, 1.5));
      p.setBrush(QColor(60, 90, 170));
      p.drawRect(QRectF(4, 4, 24, 24));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(9, 4, 14, 9));
      break;
    }
    case Glyph::Select: {
      p.setPen(QPen(Qt::black, 1.5));
      p.setBrush(QColor(230, 230, 120));
      QPainterPath funnel;
      funnel.moveTo(4, 5);
      funnel.lineTo(28, 5);
      funnel.lineTo(18, 17);
      funnel.lineTo(18, 27);
      funnel.lineTo(14, 27);
      funnel.lineTo(14, 17);
      funnel.closeSubpath();
      p.drawPath(funnel);
      break;
    }
  }
  return QIcon(pm);
}

// A bar of fixed height whose captions wrap inside it: the window's layout
// takes its height as set and does not ask the captions for the height they
// would wrap to (which would make the body's height depend on its width).
class FixedHeightBar : public QFrame {
 public:
  explicit FixedHeightBar(QWidget* parent) : QFrame(parent) {}
  bool hasHeightForWidth() const override { return false; }
};

QToolButton* SpeedButton(QWidget* parent, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAutoRaise(true);  // flat
  b->setIconSize(QSize(28, 28));
  b->setFixedSize(36, 36);
  return b;
}

// A label that acts on a click (the panels and static texts that the form
// binds to click handlers).
QLabel* ClickLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setCursor(Qt::PointingHandCursor);
  return l;
}

// A cell text of the factor grid: the value in the column's format; from the
// first per-window column on a missing value gives the empty cell.
// The divination columns show a name; a value that is no valid index (the
// missing-value marker among them) shows the blank alone.
std::string NameCell(double value, int count, bool rokuyo) {
  // The names once: the sexagenary name is looked up by going round the cycle.
  static const std::vector<std::string> kRokuyo = [] {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) names.push_back(" " + RokuyoName(i));
    return names;
  }();
  static const std::vector<std::string> kSexagenary = [] {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back(" " + SexagenaryName(i));
    return names;
  }();
  const std::vector<std::string>& names = rokuyo ? kRokuyo : kSexagenary;
  if (std::isfinite(value) && value >= 0.0 && value < count &&
      static_cast<std::size_t>(value) < names.size())
    return names[static_cast<std::size_t>(value)];
  return " ";
}

// Hides a grid while it is filled row by row: the fill serves the events at
// every row, and a shown grid would lay out its headers and paint again each
// time (seconds for the factor grid's thousands of rows).
class GridFillPause {
 public:
  explicit GridFillPause(QWidget* grid) : grid_(grid), was_(!grid->isHidden()) {
    grid_->setVisible(false);
  }
  ~GridFillPause() { grid_->setVisible(was_); }
  GridFillPause(const GridFillPause&) = delete;
  GridFillPause& operator=(const GridFillPause&) = delete;

 private:
  QWidget* grid_;
  bool was_;
};

}  // namespace

// While one is alive the engine works and serves events: the controls that
// would change what it works on are disabled. The last one to go closes the
// window when a close was asked for meanwhile.
class TOrvexForm::EngineCall {
 public:
  explicit EngineCall(TOrvexForm& form) : form_(form) {
    if (form_.engineDepth_++ == 0) form_.ApplyEngineLock();
  }
  ~EngineCall() {
    if (--form_.engineDepth_ == 0) {
      form_.ApplyEngineLock();
      if (form_.closePending_) {
        form_.closePending_ = false;
        QTimer::singleShot(0, &form_, [f = &form_] { f->close(); });
      }
    }
  }
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;

 private:
  TOrvexForm& form_;
};

TOrvexForm::TOrvexForm(MainWindowLink& mainWindow, QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      main_(mainWindow) {
  // 1.
  setObjectName("OrvexForm");
  ctx_.host = this;
  ctx_.inputs = AnalysisInputs{};
  ctx_.inputs.busy = false;
  ctx_.inputs.testTag.clear();
  BuildComponents();
  // 2.
  btTest->hide();
  sbSelect->hide();
  sbSave->hide();
  SetText(WindowText::FormulaChoice, CP932("Ｎｏ.1"));
  // 3.
  ctx_.window = AnalysisWindowData::Defaults();
  ctx_.state.BackWeight = 0.0;
  ctx_.state.ForwardWeight = 1.0;
  SetText(WindowText::Caption, ctx_.window.ScreenTitles[0] + ctx_.window.FfmTitle);
  ctx_.state.MinRows = 30;
  // 4.
  VerseLines = ui::VerseLines();
  TipLines = ui::TipLines();
  // 5.
  ctx_.window.FactorPanelHeight = 44;
  ctx_.window.ResultPanelHeight = 61;
  // 6. The stake box's items from the stakes (thousand yen per draw).
  ctx_.state.Stakes = {0.2, 1.0, 5.0, 10.0};
  for (double x : ctx_.state.Stakes) {
    std::string item;
    if (x >= 10.0)
      item = cp932::Format("%1.0f", x * 0.1) + CP932("万円");
    else if (x >= 1.0)
      item = cp932::Format("%1.0f", x) + CP932("千円");
    else
      item = cp932::Format("%1.0f", x * 10.0) + CP932("百円");
    cbMny->addItem(ToQ(item));
  }
  cbMny->setCurrentIndex(0);
  ctx_.inputs.stakeIndex = 0;
  // 7.
  StringGrid1->SetCell(0, 0, CP932("↑ ↓"));
  // 8.
  ctx_.state.FormulaNo = 0;
  ctx_.state.ReferenceCount = 2;
  ctx_.inputs.batchMode = false;
  BatchGame = 0;
  resize(753, 498);
}

TOrvexForm::~TOrvexForm() {
  if (overrideCursor_) QApplication::restoreOverrideCursor();
}

void TOrvexForm::BuildComponents() {
  // The controls sit in a scroll area: on a screen narrower or lower than
  // they need, the window stays on the screen and every control remains
  // within reach through its scroll bars. Where the screen has the room, the
  // window opens as large as the controls need and grows when they come to
  // need more (the results bar with its forecast); it never shrinks on its
  // own.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll_ = scroll;
  scroll->setObjectName("scrollBody");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* body = new QWidget;
  body_ = body;
  body->setObjectName("body");
  body->installEventFilter(this);  // its layout requests: GrowToContent
  auto* root = new QVBoxLayout(body);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // ---- pnl1: the factor screen's bar
  pnl1 = new QFrame(this);
  pnl1->setObjectName("pnl1");
  pnl1->setFrameShape(QFrame::StyledPanel);
  pnl1->setFixedHeight(44);
  auto* bar1 = new QHBoxLayout(pnl1);
  bar1->setContentsMargins(4, 2, 4, 2);
  bar1->setSpacing(6);
  sbOrvex0 = SpeedButton(pnl1, "sbOrvex0");
  sbOrvex1 = SpeedButton(pnl1, "sbOrvex1");
  sbOrvex2 = SpeedButton(pnl1, "sbOrvex2");
  sbOrvex3 = SpeedButton(pnl1, "sbOrvex3");
  QToolButton* glyphs[4] = {sbOrvex0, sbOrvex1, sbOrvex2, sbOrvex3};
  for (int i = 0; i < 4; ++i) {
    glyphs[i]->setIcon(MakeIcon(Glyph::Orvex, i));
    bar1->addWidget(glyphs[i]);  // one place: only one of them is visible
    if (i < 3) SetHint(glyphs[i], CP932("オルベクス"));
  }
  cbBF = new QCheckBox(Q("[FFM]方式"), pnl1);
  cbBF->setObjectName("cbBF");
  cbBF->setChecked(true);
  cbB = new QCheckBox(Q("[B]方式"), pnl1);
  cbB->setObjectName("cbB");
  sbOpn5 = SpeedButton(pnl1, "sbOpn5");
  sbOpn5->setIcon(MakeIcon(Glyph::Ball, 0, "5"));
  sbOpn6 = SpeedButton(pnl1, "sbOpn6");
  sbOpn6->setIcon(MakeIcon(Glyph::Ball, 1, "6"));
  cbDivine = new QCheckBox(Q("暦占"), pnl1);
  cbDivine->setObjectName("cbDivine");
  stMsg1 = new QLabel(pnl1);
  stMsg1->setObjectName("stMsg1");
  btWord = new QPushButton(Q("用語の説明"), pnl1);
  btWord->setObjectName("btWord");
  spClipCopy = SpeedButton(pnl1, "spClipCopy");
  spClipCopy->setIcon(MakeIcon(Glyph::Clip));
  sbSave = SpeedButton(pnl1, "sbSave");
  sbSave->setIcon(MakeIcon(Glyph::Save));
  sbSelect = SpeedButton(pnl1, "sbSelect");
  sbSelect->setIcon(MakeIcon(Glyph::Select));
  btTest = new QPushButton(Q("連続試験"), pnl1);
  btTest->setObjectName("btTest");
  for (QWidget* w : std::initializer_list<QWidget*>{cbBF, cbB, sbOpn5, sbOpn6, cbDivine, stMsg1})
    bar1->addWidget(w);
  bar1->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{btWord, spClipCopy, sbSave, sbSelect, btTest})
    bar1->addWidget(w);
  root->addWidget(pnl1);

  // ---- pnl2: the results screen's bar
  pnl2 = new FixedHeightBar(this);
  pnl2->setObjectName("pnl2");
  pnl2->setFrameShape(QFrame::StyledPanel);
  pnl2->setFixedHeight(61);
  auto* bar2 = new QGridLayout(pnl2);
  bar2->setContentsMargins(2, 0, 2, 0);
  bar2->setHorizontalSpacing(6);
  bar2->setVerticalSpacing(0);
  sbToFactor = SpeedButton(pnl2, "sbToFactor");
  sbToFactor->setIcon(MakeIcon(Glyph::Back));
  btTop = new QPushButton(Q("最適予想式選択"), pnl2);
  btTop->setObjectName("btTop");
  stTop = ClickLabel(pnl2, "stTop", {});
  Label4 = new QLabel(Q("購入額／回："), pnl2);
  Label4->setObjectName("Label4");
  cbMny = new QComboBox(pnl2);
  cbMny->setObjectName("cbMny");
  stTitle = ClickLabel(pnl2, "stTitle", {});
  stFcst = ClickLabel(pnl2, "stFcst", {});
  QFont fcstFont = stFcst->font();
  fcstFont.setBold(true);
  stFcst->setFont(fcstFont);
  sbNextFactor = new QPushButton(Q("最新仮予測因子ﾃﾞｰﾀ"), pnl2);
  sbNextFactor->setObjectName("sbNextFactor");
  stMsg2 = new QLabel(pnl2);
  stMsg2->setObjectName("stMsg2");
  stMsg3 = new QLabel(pnl2);
  stMsg3->setObjectName("stMsg3");
  auto* row1 = new QHBoxLayout;
  row1->setSpacing(4);
  for (QWidget* w : std::initializer_list<QWidget*>{sbToFactor, btTop, stTop, Label4, cbMny})
    row1->addWidget(w);
  row1->addStretch(1);
  auto* row2 = new QHBoxLayout;
  row2->setSpacing(4);
  row2->addWidget(stMsg2, 1);
  row2->addWidget(sbNextFactor);
  // Left: the controls over stMsg2; then the forecast title and its three
  // lines, and stMsg3 beside them. The captions stMsg2 and stMsg3 give way
  // when the window is narrow; the forecast does not.
  bar2->addLayout(row1, 0, 0);
  bar2->addLayout(row2, 1, 0);
  bar2->addWidget(stTitle, 0, 1, 2, 1);
  bar2->addWidget(stFcst, 0, 2, 2, 1);
  bar2->addWidget(stMsg3, 0, 3, 2, 1);
  for (QLabel* l : {stMsg2, stMsg3}) {
    l->setMinimumWidth(1);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setWordWrap(true);  // a narrow window wraps them; SetText keeps them whole
  }
  // The forecast keeps its place while a run has emptied it.
  stTitle->setMinimumWidth(100);
  stFcst->setMinimumWidth(180);
  stTitle->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  stFcst->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  stMsg3->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  bar2->setColumnStretch(0, 1);
  bar2->setColumnStretch(3, 1);
  root->addWidget(pnl2);

  // ---- the grids and the scroll panels
  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  StringGrid1 = new StringGrid(this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid2 = new StringGrid(this);
  StringGrid2->setObjectName("StringGrid2");
  middle->addWidget(StringGrid1, 1);
  middle->addWidget(StringGrid2, 1);
  StringGrid2->hide();
  Panel2 = new QFrame(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedWidth(17);
  Panel2->setFrameShape(QFrame::Panel);
  // The strip takes the height the grid row has; its panels follow it
  // (FormResize, on each resize of the strip) and never hold the row up.
  Panel2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  Panel2->installEventFilter(this);
  auto* scrolls = new QVBoxLayout(Panel2);
  scrolls->setContentsMargins(0, 0, 0, 0);
  scrolls->setSpacing(0);
  pnlTop = ClickLabel(Panel2, "pnlTop", Q("▲"));
  pnlPageup = ClickLabel(Panel2, "pnlPageup", Q("∧"));
  pnlPagedown = ClickLabel(Panel2, "pnlPagedown", Q("∨"));
  pnlBottom = ClickLabel(Panel2, "pnlBottom", Q("▼"));
  for (QLabel* l : {pnlTop, pnlPageup, pnlPagedown, pnlBottom}) {
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    scrolls->addWidget(l);
  }
  scrolls->setStretchFactor(pnlBottom, 1);
  middle->addWidget(Panel2);
  root->addLayout(middle, 1);

  // ---- the bottom lines
  stResult = new QLabel(this);
  stResult->setObjectName("stResult");
  QPalette green = stResult->palette();
  green.setColor(QPalette::WindowText, QColor(0, 128, 0));
  stResult->setPalette(green);
  root->addWidget(stResult);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFixedHeight(12);
  root->addWidget(ProgressBar1);
  barTimer_ = new QTimer(this);
  barTimer_->setSingleShot(true);
  barTimer_->setInterval(kBarStepMs);
  connect(barTimer_, &QTimer::timeout, this, [this] { ShowBarPosition(); });
  auto* status = new QHBoxLayout;
  status->setSpacing(2);
  StatusBar1 = new ElidingPanel(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar2 = new QLabel(this);
  StatusBar2->setObjectName("StatusBar2");
  for (QLabel* l : {StatusBar1, StatusBar2}) {
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(1);
  }
  // The hints take the width the row panel leaves free; the row panel is as
  // wide as its text.
  StatusBar1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status->addWidget(StatusBar1, 1);
  status->addWidget(StatusBar2, 0);
  root->addLayout(status);
  scroll->setWidget(body);
  outer->addWidget(scroll);

  // ---- hidden parts and menus
  IoMode = new RadioGroup(this);
  IoMode->setObjectName("IoMode");
  IoMode->setTitle(Q("BFDatFile入出力ﾓｰﾄﾞ"));
  IoMode->SetItems({CP932("通常入力->通常出力"), CP932("通常入力->暗号出力"),
                    CP932("暗号入力->通常出力"), CP932("暗号入力->暗号出力")});
  IoMode->SetItemIndex(0);
  IoMode->hide();
  pmClipCopy = new QMenu(this);
  CSV1 = pmClipCopy->addAction(Q("CSV"));
  TSV1 = pmClipCopy->addAction(Q("TSV"));
  // The items' hints: as tool tips in the menu and in StatusBar1 while the
  // mouse is over the item.
  pmClipCopy->setToolTipsVisible(true);
  for (auto [item, hint] : {std::pair{CSV1, CP932("CSV形式(カンマ区切り)")},
                            std::pair{TSV1, CP932("TSV形式(TAB区切り) ※Excelなどに直接貼り付けることが可能。")}}) {
    item->setToolTip(ToQ(hint));
    item->setStatusTip(ToQ(hint));
    connect(item, &QAction::hovered, this, [this, hint] { SetText(WindowText::StatusBar1, hint); });
  }
  pmWord = new QMenu(this);
  N3 = pmWord->addAction(Q("重回帰分析とは？"));
  FFM1 = pmWord->addAction(Q("FFMとは？"));
  N1 = pmWord->addAction(Q("理論当せん金額とは？"));
  N2 = pmWord->addAction(Q("当せん確立は？"));

  // ---- hints
  SetHint(cbBF, CP932("重回帰分析＋フォワードテスト・フィードバック方式で分析・予想"));
  SetHint(cbB, CP932("重回帰分析＋バックテスト方式で分析・予想"));
  SetHint(cbDivine, CP932("暦注と占数を仮予測因子に追加する場合はここにチェックを入れる"));
  SetHint(sbOpn5, CP932("MiniLotoを表示 |MiniLotoに表示を切り替える。 "));
  SetHint(sbOpn6, CP932("Loto6を表示 |Loto6に表示を切り替える。 "));
  SetHint(spClipCopy,
          CP932("クリップボードにコピー|現在表示中の表データをクリップボードにコピーします。"
                "「貼り付け」機能を持つ他のアプリケーション（Excel等）に転送できます。"));
  SetHint(sbSelect, CP932("データ抽出表示|過去データを抽出し表示する。 ※ これを実行しても分析、予想には影響しない。"));
  SetHint(sbToFactor, CP932("仮予測因子画面を表示|＜仮予測因子 画面＞に切り替えます。"));
  SetHint(sbNextFactor, CP932("次回予想で予想式（回帰式）に代入される仮予測因子データを表示"));
  SetHint(stFcst, CP932("Click -> 拡大表示"));
  SetHint(stTitle, CP932("Click -> 拡大表示"));
  SetHint(cbMny, CP932("１回に投資する金額|１回に投資する金額を指定する。変更すると即座に収支が再計算される。"));
  SetHint(btTop, CP932("最適予想式を変更し、フォワードテスト結果と次回予想番号を再計算します。"));
  SetHint(stTop, CP932("最適予想式を変更し、フォワードテスト結果と次回予想番号を再計算します。"));

  // ---- events. A check box changed by code runs its handler too; the stake
  // box re-prices only on the user's choice.
  connect(sbOrvex3, &QToolButton::clicked, this, [this] { sbOrvex3Click(); });
  connect(cbBF, &QCheckBox::toggled, this, [this] { cbBFClick(); });
  connect(cbB, &QCheckBox::toggled, this, [this] { cbBClick(); });
  connect(cbDivine, &QCheckBox::toggled, this, [this] { cbDivineClick(); });
  connect(sbOpn5, &QToolButton::clicked, this, [this] { sbOpnClick(0); });
  connect(sbOpn6, &QToolButton::clicked, this, [this] { sbOpnClick(1); });
  connect(cbMny, &QComboBox::activated, this, [this](int index) { cbMnyChange(index); });
  connect(btTop, &QPushButton::clicked, this, [this] { btTopClick(); });
  connect(sbToFactor, &QToolButton::clicked, this, [this] { sbToFactorClick(); });
  connect(sbNextFactor, &QPushButton::clicked, this, [this] { sbNextFactorClick(); });
  connect(btWord, &QPushButton::clicked, this, [this] { pmWord->popup(QCursor::pos()); });
  connect(spClipCopy, &QToolButton::clicked, this,
          [this] { pmClipCopy->popup(spClipCopy->mapToGlobal(QPoint(0, spClipCopy->height()))); });
  for (QWidget* w : std::initializer_list<QWidget*>{stTop, stTitle, stFcst, pnlTop, pnlPageup,
                                                      pnlPagedown, pnlBottom})
    w->installEventFilter(this);
}

void TOrvexForm::SetHint(QWidget* control, const std::string& hint) {
  control->setToolTip(ToQ(ShortPart(hint)));
  for (auto& entry : hints_) {
    if (entry.first == control) {
      entry.second = hint;
      return;
    }
  }
  hints_.emplace_back(control, hint);
  control->installEventFilter(this);
}

std::string TOrvexForm::LongHint(const QWidget* control) const {
  for (const auto& [w, hint] : hints_)
    if (w == control) return LongPart(hint);
  return {};
}

bool TOrvexForm::eventFilter(QObject* watched, QEvent* event) {
  // The strip is laid out once it has its final size (its resize comes after
  // the window's and the scroll area's), the body's need once its layout has
  // been done.
  if (watched == Panel2 && event->type() == QEvent::Resize) FormResize();
  if (watched == body_ && event->type() == QEvent::LayoutRequest) GrowToContent();
  auto* w = qobject_cast<QWidget*>(watched);
  if (w != nullptr && event->type() == QEvent::Enter) {
    // The application's hint handler while the window is up: the long part
    // of the control's hint in StatusBar1.
    for (const auto& [control, hint] : hints_)
      if (control == w) SetText(WindowText::StatusBar1, LongPart(hint));
  } else if (w != nullptr && event->type() == QEvent::Leave) {
    for (const auto& [control, hint] : hints_)
      if (control == w) SetText(WindowText::StatusBar1, "");
  } else if (w != nullptr && event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && w->isEnabled()) {
    if (w == stTop) btTopClick();
    else if (w == stTitle || w == stFcst) stFcstClick();
    else if (w == pnlTop) pnlTopClick();
    else if (w == pnlPageup) pnlPageupClick();
    else if (w == pnlPagedown) pnlPagedownClick();
    else if (w == pnlBottom) pnlBottomClick();
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Showing and closing

void TOrvexForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once per showing: a restore from minimised shows the window again
  // without a new showing.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TOrvexForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous() && !isMinimized()) shown_ = false;
}

void TOrvexForm::FormShow() {
  cancel_ = false;
  closePending_ = false;
  popups_.clear();
  lastFixedFont_.reset();
  EngineCall call(*this);
  // 1.
  cbBF->setChecked(true);
  // 2.
  ClearGameResults(0);
  ClearGameResults(1);
  // 3.
  StringGrid1->show();
  StringGrid2->hide();
  SetPanelHeights(ctx_.window.FactorPanelHeight, 0);
  sbOrvex0->hide();
  sbOrvex1->hide();
  sbOrvex2->hide();
  sbOrvex3->show();
  // 4. The hint handler is the window's event filter (installed with the
  // hints).
  // 5.
  ctx_.inputs.game = main_.Game() == 1 ? 1 : 0;
  ctx_.state.DrawHistory[0] = main_.Tables(0);
  ctx_.state.DrawHistory[1] = main_.Tables(1);
  // 6. An empty history has no last draw to make an upcoming one from.
  for (int g = 0; g < kGameCount; ++g) {
    const DrawTable& table = ctx_.state.DrawHistory[g];
    if (table.empty()) {
      ctx_.state.NextDraw[g] = lottbl{};
      ctx_.state.NextDraw[g].game = g;
    } else {
      ctx_.state.NextDraw[g] = MakeNextDrawRecord(table.back(), DrawWeekdays(g, table.back().drawNo));
    }
  }
  // 7.
  const bool divine = cbDivine->isChecked();
  LoadAnalysisSettings();
  if (cbDivine->isChecked() == divine) BuildFactorScreen(ctx_, Game());
  // Closed while the factor screen was built: the window closes once this
  // returns, and the batch probe does not run.
  if (cancel_) return;
  // The factor screen's texts are in: their bars are laid out now, and the
  // window takes the size they need before it is first painted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  GrowToContent();
  // 8.
  SortGridByColumn(*StringGrid1, 0, false);
  ctx_.window.SortAscending = false;
  // 9.
  SetHint(sbOrvex3,
          cbBF->isChecked()
              ? CP932("重回帰分析＆ＦＦＭの計算実行|重回帰分析＆ＦＦＭにより最適予想式を作成し、"
                      "フォワードテストと次回予想番号を出力する。")
              : CP932("重回帰分析の計算実行|重回帰分析により最適予想式を作成し、"
                      "過去への当てはまり（バックテスト）と次回予想番号を出力する。"));
  // 10. The batch probe.
  if (BatchProbe) BatchProbe();
}

void TOrvexForm::closeEvent(QCloseEvent* event) {
  if (engineDepth_ > 0) {
    // The engine is working: ask it to stop and close once it has unwound.
    cancel_ = true;
    closePending_ = true;
    if (popup_ != nullptr) popup_->done(0);
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  done(QDialog::Rejected);
}

void TOrvexForm::FormClose() {
  if (ChartWindow != nullptr && ChartWindow->isVisible()) ChartWindow->close();
  // A batch run leaves the user's method, calendar box and window as they were.
  if (!BatchStarted && !BatchMode()) SaveAnalysisSettings();
  if (overrideCursor_) {
    QApplication::restoreOverrideCursor();
    overrideCursor_ = false;
    cursor_ = ScreenCursor::Default;
  }
}

void TOrvexForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TOrvexForm::FormResize() {
  const int h = Panel2->contentsRect().height() / 4;
  pnlTop->setFixedHeight(h);
  pnlPageup->setFixedHeight(h);
  pnlPagedown->setFixedHeight(h);
  pnlBottom->setMinimumHeight(0);
  // The fourth takes the rest now, not one round of events later.
  Panel2->layout()->activate();
}

QSize TOrvexForm::ContentNeed() const {
  // What the scroll area keeps the body at, at least (below it, it scrolls),
  // with the scroll area's frame and the window's margins around it.
  QSize need = body_->minimumSizeHint().expandedTo(body_->minimumSize());
  const int frame = 2 * scroll_->frameWidth();
  const QMargins m = layout()->contentsMargins();
  return need + QSize(frame + m.left() + m.right(), frame + m.top() + m.bottom());
}

void TOrvexForm::GrowToContent() {
  const QSize need = ContentNeed();
  const bool grew = !contentNeed_.isValid() || need.width() > contentNeed_.width() ||
                    need.height() > contentNeed_.height();
  contentNeed_ = need;
  // Only a need that has grown moves the window: a size the user chose
  // stays until the controls need more.
  if (!grew || !isVisible() ||
      (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
    return;
  QRect area = AvailableArea();
  if (const QScreen* s = screen(); s && !s->availableGeometry().isEmpty()) area = s->availableGeometry();
  // The frame's share, once the window manager has framed the window.
  const QSize frame = frameGeometry().size() - size();
  const QSize room = area.size() - frame;
  const QSize target = size().expandedTo(need.boundedTo(room));
  if (target == size()) return;
  resize(target);
  KeepOnScreen(this);
}

// ---------------------------------------------------------------------------
// Settings

void TOrvexForm::LoadAnalysisSettings() {
  if (IntSetting("O_State", 0) != 0) {
    setWindowState(Qt::WindowMaximized);
  } else {
    setWindowState(Qt::WindowNoState);
    const int top = IntSetting("O_Top", 0);
    const int left = IntSetting("O_Left", 0);
    const int width = IntSetting("O_Width", 640);
    const int height = IntSetting("O_Height", 480);
    // The place is the frame's corner, as the window manager and the user
    // see the window, and as it is saved.
    resize(width, height);
    PlaceFrameAt(this, QPoint(left, top));
    // A size saved smaller than the controls need opens as large as they
    // need where the screen has the room.
    contentNeed_ = QSize();
    GrowToContent();
    // A position saved on a larger screen (or pushed down by the chart
    // window) must not open the modal window out of reach.
    KeepOnScreen(this);
  }
  const int divine = IntSetting("Divine", 0);
  cbDivine->setChecked(divine == 1);
  int ffm = 0;
  ReadSettingInt(kSettingsFile, "isFFM", ffm);
  if (ffm != 0 && ffm != 1) ffm = 1;
  if (ffm == 1)
    cbBF->setChecked(true);
  else
    cbB->setChecked(true);
}

void TOrvexForm::SaveAnalysisSettings() {
  const bool maximised = isMaximized();
  WriteIntSetting("O_State", maximised ? 1 : 0);
  const QPoint place = FrameTopLeft(this);
  WriteIntSetting("O_Top", place.y());
  WriteIntSetting("O_Left", place.x());
  WriteIntSetting("O_Width", width());
  WriteIntSetting("O_Height", height());
  WriteIntSetting("Divine", cbDivine->isChecked() ? 1 : 0);
  WriteIntSetting("isFFM", cbBF->isChecked() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Controls

void TOrvexForm::ApplyEngineLock() {
  const bool free = engineDepth_ == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{sbOrvex3, cbBF, cbB, cbDivine, sbOpn5, sbOpn6,
                                                      cbMny, sbToFactor, sbSelect})
    w->setEnabled(free);
  btTop->setEnabled(free && formulaChoiceEnabled_);
  stTop->setEnabled(free && formulaChoiceEnabled_);
}

void TOrvexForm::ClearGameResults(int game) { orvex::ClearGameResults(ctx_.state, game); }

AnalysisRunStatus TOrvexForm::sbOrvex3Click() {
  if (engineDepth_ > 0 || cancel_) return AnalysisRunStatus::Refused;
  // The store files' mode is the hidden IoMode group's item (0 unless code
  // chose another).
  if (IoMode->ItemIndex() >= 0) ctx_.inputs.ioMode = IoMode->ItemIndex();
  EngineCall call(*this);
  return RunAnalysis(ctx_).status;
}

void TOrvexForm::SortFactorGridByDrawOrder() {
  SortGridByColumn(*StringGrid1, 0, ctx_.window.SortAscending);
}

void TOrvexForm::sbOpnClick(int game) {
  if (engineDepth_ > 0) return;
  {
    EngineCall call(*this);
    ctx_.inputs.game = game == 1 ? 1 : 0;
    BuildFactorScreen(ctx_, Game());
    SortFactorGridByDrawOrder();
  }
  // The prize counts and the row shown on the right belonged to the other
  // game's screen.
  SetText(WindowText::Result, "");
  SetText(WindowText::StatusBar2, "");
  main_.ShowDrawTable(Game());
}

void TOrvexForm::cbBFClick() { MethodBoxClicked(cbBF, cbB); }

void TOrvexForm::cbBClick() { MethodBoxClicked(cbB, cbBF); }

// The two method boxes are exclusive: the other one takes the opposite state
// (without running its own handler), both games' results go, and the caption
// names the method now chosen.
void TOrvexForm::MethodBoxClicked(QCheckBox* clicked, QCheckBox* other) {
  if (switching_) return;
  switching_ = true;
  other->setChecked(!clicked->isChecked());
  switching_ = false;
  ctx_.inputs.ffm = cbBF->isChecked();
  ClearGameResults(0);
  ClearGameResults(1);
  SetText(WindowText::Caption, ctx_.window.ScreenTitles[0] +
                                   (cbBF->isChecked() ? ctx_.window.FfmTitle : ctx_.window.BTitle));
}

void TOrvexForm::cbDivineClick() {
  ctx_.inputs.divine = cbDivine->isChecked();
  ResetOnFactorChange();
}

void TOrvexForm::ResetOnFactorChange() {
  {
    EngineCall call(*this);
    BuildFactorScreen(ctx_, Game());
    SortFactorGridByDrawOrder();
  }
  if (ctx_.state.Picks[0].empty() && ctx_.state.Picks[1].empty()) return;
  ClearGameResults(0);
  ClearGameResults(1);
  if (Busy() || BatchMode()) return;
  PopupRequest popup;
  popup.caption = CP932("分析結果初期化");
  popup.text = CP932("重回帰分析で使用する仮予測因子が") +
               (cbDivine->isChecked() ? CP932("増加") : CP932("減少")) +
               CP932("したため、分析結果を初期化しました。");
  popup.margin = 10;
  ShowPopup(popup);
}

void TOrvexForm::cbMnyChange(int index) {
  if (engineDepth_ > 0) return;
  ctx_.inputs.stakeIndex = index;
  EngineCall call(*this);
  ShowResultsForStake(ctx_);
}

int TOrvexForm::ChooseFormula(int current) {
  if (chooser_) return chooser_(current);
  int choice = current;
  TRadioGroupMenuForm menu(this, &choice);
  menu.resize(100, menu.height());
  menu.setWindowTitle(Q("最適予想式選択"));
  for (int i = 1; i <= kFfmFormulaCount; ++i)
    menu.Items.push_back(CP932("[収支累計] Ｎｏ．") + std::to_string(i));
  menu.exec();
  return choice;
}

void TOrvexForm::btTopClick() {
  if (engineDepth_ > 0 || !btTop->isEnabled()) return;
  const int choice = ChooseFormula(ctx_.state.FormulaNo);
  if (choice < 0 || choice >= kFfmFormulaCount) return;
  ctx_.state.FormulaNo = choice;
  SetText(WindowText::FormulaChoice, CP932("Ｎｏ.") + std::to_string(choice + 1));
  sbOrvex3Click();
}

void TOrvexForm::sbToFactorClick() {
  if (engineDepth_ > 0) return;
  SetText(WindowText::Caption, ctx_.window.ScreenTitles[0] +
                                   (cbBF->isChecked() ? ctx_.window.FfmTitle : ctx_.window.BTitle));
  ctx_.state.DrawHistory[Game()] = main_.Tables(Game());
  SetPanelHeights(ctx_.window.FactorPanelHeight, 0);
  ShowFactorGrid(true);
  ctx_.state.FormulaNo = 0;
  SetText(WindowText::FormulaChoice, CP932("Ｎｏ.1"));
  ScrollToLeftEnd(StringGrid1);
}

void TOrvexForm::sbNextFactorClick() {
  FixedFontRequest request;
  request.text = ctx_.state.NextFactorText;
  request.caption = CP932("次回予想で予想式（回帰式）に代入される仮予測因子データ");
  request.placement = 1;
  request.keepOpen = false;
  request.pointSize = 9;
  ShowFixedFontMessage(request);
}

void TOrvexForm::stFcstClick() { ShowForecastEnlarged(); }

void TOrvexForm::pnlTopClick() {
  ScrollToTop(StringGrid1);
  ScrollToTop(StringGrid2);
}
void TOrvexForm::pnlPageupClick() {
  ScrollPageUp(StringGrid1);
  ScrollPageUp(StringGrid2);
}
void TOrvexForm::pnlPagedownClick() {
  ScrollPageDown(StringGrid1);
  ScrollPageDown(StringGrid2);
}
void TOrvexForm::pnlBottomClick() {
  // The last page of rows in view.
  for (StringGrid* grid : {StringGrid1, StringGrid2})
    grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
}

void TOrvexForm::Sleep(int ms) {
  // Nobody watches a batch run or a continuous test: no pauses.
  if (BatchMode() || Busy()) return;
  if (sleeper_) {
    sleeper_(ms);
    return;
  }
  // A blocking pause: nothing of the program runs in it, but an uncovered
  // window is put back on the screen at once.
  PaintingSleep(ms);
}

void TOrvexForm::SwapGlyph(QToolButton* hide, QToolButton* show, int ms) {
  hide->hide();
  show->show();
  show->repaint();
  Sleep(ms);
}

// ---------------------------------------------------------------------------
// AnalysisHost

QLabel* TOrvexForm::TextControl(WindowText which) const {
  switch (which) {
    case WindowText::StatusBar1: return StatusBar1;
    case WindowText::StatusBar2: return StatusBar2;
    case WindowText::Result: return stResult;
    case WindowText::ForecastTitle: return stTitle;
    case WindowText::Forecast: return stFcst;
    case WindowText::Msg1: return stMsg1;
    case WindowText::Msg2: return stMsg2;
    case WindowText::Msg3: return stMsg3;
    case WindowText::FormulaChoice: return stTop;
    case WindowText::Caption: return nullptr;
  }
  return nullptr;
}

void TOrvexForm::SetText(WindowText which, const std::string& text) {
  const int i = static_cast<int>(which);
  if (i < 0 || i >= kWindowTextCount) return;
  texts_[i] = text;
  if (which == WindowText::Caption) {
    setWindowTitle(ToQ(text));
    return;
  }
  QLabel* label = TextControl(which);
  if (!label) return;
  SetControlText(label, text);
  if (label == stMsg2 || label == stMsg3) {
    // The captions over and beside the results wrap where the window is
    // narrow, but are never cut: each keeps the width that shows it in the
    // lines the bar has room for (two under the buttons, three beside the
    // forecast).
    const int lines = label == stMsg2 ? 2 : 3;
    const int whole = label->fontMetrics().horizontalAdvance(label->text());
    label->setMinimumWidth(std::max(1, whole / lines + label->fontMetrics().averageCharWidth() * 4));
  } else if (label == stTitle || label == stFcst) {
    // The forecast keeps its place while a run has emptied it, and is never
    // cut when it is there.
    label->setMinimumWidth(std::max(label == stTitle ? 100 : 180, label->sizeHint().width()));
  }
}

std::string TOrvexForm::Text(WindowText which) const {
  const int i = static_cast<int>(which);
  return i >= 0 && i < kWindowTextCount ? texts_[i] : std::string();
}

void TOrvexForm::SetCursor(ScreenCursor cursor) {
  cursor_ = cursor;
  if (cursor == ScreenCursor::Default) {
    if (overrideCursor_) QApplication::restoreOverrideCursor();
    overrideCursor_ = false;
    return;
  }
  const QCursor shape(cursor == ScreenCursor::HourGlass ? Qt::WaitCursor : Qt::DragCopyCursor);
  if (overrideCursor_)
    QApplication::changeOverrideCursor(shape);
  else
    QApplication::setOverrideCursor(shape);
  overrideCursor_ = true;
}

void TOrvexForm::SetProgressMax(int max) {
  SettleBar();
  ProgressBar1->setMaximum(std::max(1, max));
}

// A bar paints itself at once, all the way to the screen, at each step it
// shows, and the factor tables step it at every draw: on a wide bar that is
// hundreds of paints in one build. The window keeps every position it is
// handed but shows them a few dozen times a second, the first and the last
// always; a position held back is shown with the next events or the next
// step, whichever comes first.
void TOrvexForm::SetProgressPosition(int position) {
  barPosition_ = position;
  const bool end = position <= ProgressBar1->minimum() || position >= ProgressBar1->maximum();
  if (end || !barShown_.isValid() || barShown_.elapsed() >= kBarStepMs)
    ShowBarPosition();
  else if (!barTimer_->isActive())
    barTimer_->start();
}

int TOrvexForm::ProgressPosition() const {
  return barTimer_->isActive() ? barPosition_ : ProgressBar1->value();
}

void TOrvexForm::ShowBarPosition() {
  barTimer_->stop();
  ProgressBar1->setValue(barPosition_);
  barShown_.start();
}

void TOrvexForm::SettleBar() {
  if (barTimer_->isActive()) ShowBarPosition();
}

MsgAnswer TOrvexForm::ShowMessage(const MessageRequest& request) {
  if (cancel_) {
    Messages().Log(request.text);
    return request.nonInteractive;
  }
  return Messages().Show(request);
}

void TOrvexForm::ShowPopup(const PopupRequest& request) {
  if (cancel_) return;
  popups_.push_back(request);
  auto* pop = new TMsgPopForm(this);
  pop->SetCaption(request.caption);
  pop->Msg = request.text;
  pop->Margin = request.margin;
  pop->ShowTimeMs = sleeper_ ? 0 : request.milliseconds;
  // Not modal: the pop-ups come during long engine work (one per store
  // window, most of its time), and a modal one would keep the window's close
  // from reaching it. The controls that could disturb the work are disabled
  // meanwhile; a close ends the wait at once.
  QEventLoop wait;
  connect(pop, &QDialog::finished, &wait, &QEventLoop::quit);
  popup_ = pop;
  pop->show();
  if (sleeper_) sleeper_(request.milliseconds);
  wait.exec();
  popup_ = nullptr;
  delete pop;
}

void TOrvexForm::ShowFixedFontMessage(const FixedFontRequest& request) {
  if (cancel_) return;
  lastFixedFont_ = request;
  orvex::ShowFixedFontMessage(request.text, request.caption, request.placement, request.keepOpen,
                              request.pointSize);
}

void TOrvexForm::FillFactorGrid() {
  const int g = Game();
  const AnalysisState& s = ctx_.state;
  const FactorMatrix& table = s.FactorTable[g];
  const DrawTable& draws = s.DrawHistory[g];
  const std::vector<std::string>& headings = s.FactorHeadings[g];
  // 1.
  const int r = static_cast<int>(table.size());
  const int c = static_cast<int>(headings.size());
  RowSummaries.clear();
  // The bar steps once per row here and twice more in the fill: painted once
  // at the end, not at every percent.
  SettleBar();
  const PaintPause barPause(ProgressBar1);
  SetProgressMax(r);
  SetProgressPosition(0);
  // Column layout: nine almanac columns, the three divination ones when
  // chosen, then the per-window families; the mean sums are the fourth (with
  // carry-overs, Loto6) or third of those families.
  const bool divine = ctx_.inputs.divine;
  const int windows = static_cast<int>(s.FactorWindows.size());
  const int firstWindowColumn = 9 + (divine ? 3 : 0);
  const int meanSumsFrom = firstWindowColumn + windows * (g == 1 ? 3 : 2);
  const int meanSumsTo = meanSumsFrom + windows;
  // Width and decimals of the nine almanac columns.
  static const int kAlmanac[9][2] = {{4, 0}, {2, 0}, {2, 0}, {4, 1}, {8, 0},
                                     {7, 1}, {7, 1}, {8, 1}, {7, 1}};
  // 2. The rows are formatted on a few threads at once, each into its own
  // rows.
  TextTable rows(static_cast<std::size_t>(r));
  std::vector<RowSummary> summaries(static_cast<std::size_t>(r));
  const int drawCount = static_cast<int>(draws.size());
  InParallelParts(r, 64, [&](int, int from, int to) {
    for (int i = from; i < to; ++i) {
      RowSummary& summary = summaries[static_cast<std::size_t>(i)];
      if (i < drawCount) {
        summary.ymd = draws[i].ymd;
        summary.drawNo = draws[i].drawNo;
        summary.text = DrawHintText(draws[i]);
      }
      const FactorRow& values = table[i];
      std::vector<std::string>& cells = rows[static_cast<std::size_t>(i)];
      cells.reserve(c);
      for (int k = 0; k < c && k < static_cast<int>(values.size()); ++k) {
        const double v = values[k];
        if (k < 9) {
          cells.push_back(cp932::FormatFixed(v, kAlmanac[k][0], kAlmanac[k][1]));
        } else if (divine && k == 9) {
          cells.push_back(NameCell(v, 6, true));
        } else if (divine && k == 10) {
          cells.push_back(NameCell(v, 60, false));
        } else if (divine && k == 11) {
          cells.push_back(cp932::FormatFixed(v, 3, 0));
        } else if (v == MissingFactorValue) {
          cells.emplace_back();
        } else {
          const bool meanSum = k >= meanSumsFrom && k < meanSumsTo;
          cells.push_back(meanSum ? cp932::FormatFixed(v, 6, 1) : cp932::FormatFixed(v, 4, 0));
        }
      }
    }
  });
  RowSummaries = std::move(summaries);
  SetProgressPosition(r);  // the bar is not painted meanwhile: its last step
  // 3-4.
  SetProgressPosition(0);
  try {
    std::vector<std::string> columnNames = headings;
    std::vector<std::string> rowNames;
    // The grid keeps its place and its last picture while it is filled (the
    // fill serves the events at every row) and is painted once, at its end:
    // a grid hidden meanwhile would lay the window out twice at every game
    // switch, the scroll strip moved beside an empty place in between.
    const PaintPause pause(StringGrid1);
    TableToGrid(std::move(rows), *StringGrid1, ProgressBar1, true, false, columnNames, rowNames);
    StringGrid1->SetCell(0, 0, CP932("↑ ↓"));
  } catch (...) {
  }
  SetFactorCsvTarget();
  // The transfer has ended: its notice no longer holds.
  if (Text(WindowText::StatusBar1) == CP932("仮予測因子を画面に転送中．．．"))
    SetText(WindowText::StatusBar1, "");
}

void TOrvexForm::SetFactorCsvTarget() {
  // Only while the hidden CSV button is shown: the shown game's file in the
  // program folder (the working folder), its folder "Text" made.
  if (sbSave->isHidden()) return;
  std::error_code ec;
  ctx_.window.CsvPath = MakeFactorCsvPath(std::filesystem::current_path(ec).string(), Game());
  SetHint(sbSave, FactorCsvHint(ctx_.window.CsvPath));
}

std::vector<std::vector<std::string>> TOrvexForm::FactorGridCells() const {
  std::vector<std::vector<std::string>> cells;
  for (int row = 0; row < StringGrid1->RowCount(); ++row) cells.push_back(StringGrid1->RowTexts(row));
  return cells;
}

void TOrvexForm::FillResultGrid(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> columnNames = ctx_.window.ResultHeadings;
  std::vector<std::string> rowNames;
  SettleBar();  // the fill steps the bar itself
  const GridFillPause pause(StringGrid2);
  TableToGrid(rows, *StringGrid2, ProgressBar1, true, false, columnNames, rowNames);
}

void TOrvexForm::SortResultGrid(bool ascending) { SortGridByColumn(*StringGrid2, 1, ascending); }

std::optional<std::string> TOrvexForm::ResultGridCell(int column, int row) const {
  if (column < 0 || row < 0 || column >= StringGrid2->ColCount() || row >= StringGrid2->RowCount())
    return std::nullopt;
  return StringGrid2->Cell(column, row);
}

void TOrvexForm::ScrollResultGridToRightEnd() { ScrollToRightEnd(StringGrid2); }

void TOrvexForm::SetPanelHeights(int factorPanel, int resultPanel) {
  pnl1->setFixedHeight(std::max(0, factorPanel));
  pnl1->setVisible(factorPanel > 0);
  pnl2->setFixedHeight(std::max(0, resultPanel));
  pnl2->setVisible(resultPanel > 0);
}

void TOrvexForm::ShowFactorGrid(bool factorGrid) {
  StringGrid1->setVisible(factorGrid);
  StringGrid2->setVisible(!factorGrid);
}

void TOrvexForm::EnableFormulaChoice(bool enabled) {
  formulaChoiceEnabled_ = enabled;
  ApplyEngineLock();
}

void TOrvexForm::ShowGameButtons(bool miniLoto, bool loto6) {
  // The two buttons share one place: the one that goes is hidden first, so
  // that the bar never needs the room of both (the window would grow to it).
  if (!miniLoto) sbOpn5->hide();
  if (!loto6) sbOpn6->hide();
  sbOpn5->setVisible(miniLoto);
  sbOpn6->setVisible(loto6);
}

void TOrvexForm::SelectStake(int index) {
  // No change event: the engine has written the index into its inputs.
  const QSignalBlocker block(cbMny);
  cbMny->setCurrentIndex(index);
}

void TOrvexForm::AnimateBusy() {
  // The animation blocks the event loop: what changed before it (the result
  // screen, the texts) is painted now, not after it.
  repaint();
  for (int i = 1; i <= 3; ++i) {
    const int t1 = 100 / i, t2 = 50 / i, t3 = 25 / i;
    SwapGlyph(sbOrvex3, sbOrvex2, t1);
    SwapGlyph(sbOrvex2, sbOrvex1, t2);
    SwapGlyph(sbOrvex1, sbOrvex0, t3);
    SwapGlyph(sbOrvex0, sbOrvex1, t3);
    SwapGlyph(sbOrvex1, sbOrvex2, t2);
    SwapGlyph(sbOrvex2, sbOrvex3, 0);
    Sleep(t1);
  }
}

void TOrvexForm::ShowForecastEnlarged() {
  const bool ffm = cbBF->isChecked();
  std::string text = CP932("暦占:") + (cbDivine->isChecked() ? CP932("有り") : CP932("無し")) + "\n" +
                     CP932("方式:") + (ffm ? "[FFM]" : "[B]") + "\n";
  if (ffm) text += CP932("最適予想式選択:") + Text(WindowText::FormulaChoice) + "\n";
  text += "\n" + CP932(" ↓  ↓  ↓  ↓  ↓  ↓  ↓\n\n") + ctx_.window.ForecastText;
  FixedFontRequest request;
  request.text = text;
  request.caption = ctx_.window.ForecastTitle;
  request.placement = 0;
  request.keepOpen = true;
  request.pointSize = 15;
  ShowFixedFontMessage(request);
}

void TOrvexForm::BlinkForecast() {
  if (cancel_) return;
  repaint();
  const QColor colours[3] = {Qt::red, Qt::blue, Qt::black};
  for (int round = 0; round < 6; ++round) {
    for (const QColor& colour : colours) {
      QPalette p = stFcst->palette();
      p.setColor(QPalette::WindowText, colour);
      stFcst->setPalette(p);
      stFcst->repaint();
      Sleep(100);
    }
  }
}

void TOrvexForm::ProcessMessages() { QApplication::processEvents(); }

const DrawTable& TOrvexForm::MainTable(int game) const { return main_.Tables(game == 1 ? 1 : 0); }

bool TOrvexForm::SoundsLoaded() const { return main_.SoundsLoaded(); }

void TOrvexForm::PlaySound(AnalysisSound sound) {
  if (cancel_) return;
  SoundSlot slot = SoundSlot::AnalysisStart;
  switch (sound) {
    case AnalysisSound::AnalysisStart: slot = SoundSlot::AnalysisStart; break;
    case AnalysisSound::Loss: slot = SoundSlot::Loss; break;
    case AnalysisSound::Gain: slot = SoundSlot::Gain; break;
  }
  main_.PlaySound(slot);
}

}  // namespace orvex::ui
