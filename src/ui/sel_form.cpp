/*
 * Narrows the draws by first prize and has the factor screen rebuilt from what is left. On
 * showing, FormActivate turns the largest prize of the main table into a list of thresholds; the
 * button takes the chosen index back to an amount and filters that table. The rebuild takes its
 * draws from the analysis state, so btnSelExeClick puts the filtered table there for that one
 * call. Only the index links list and filter, so FilterThresholds and FilterByFirstPrize must use
 * the same step.
 */
#include "ui/sel_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <cstdint>

#include "core/text/cp932.h"
#include "engine/context/analysis_host.h"
#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"

namespace orvex::ui {

// MiniLoto gives 4 x 0 + 1 = 1, any other game 4 x 1 + 1 = 5.
int FilterStep(int game) { return 4 * (game == kMiniLoto ? 0 : 1) + 1; }

int TopPrizeMillions(const DrawTable& table) {
  int top = 0;
  for (const lottbl& d : table) top = std::max(top, d.prizes[0]);
  // The division drops the remainder: 199,999,999 yen gives 199, so no offered threshold exceeds
  // the largest prize.
  return top / 1000000;
}

std::vector<int> FilterThresholds(int game, int topMillions) {
  std::vector<int> out;
  const int s = FilterStep(game);
  // Loto6 with a top of 23 gives 5, 10, 15, 20; a top below the step gives an empty list.
  for (int v = s; v <= topMillions; v += s) out.push_back(v);
  return out;
}

std::string ThresholdText(int millions) {
  return cp932::Format("%4d", millions) + CP932("百万円以上");
}

DrawTable FilterByFirstPrize(const DrawTable& table, int game, int item) {
  if (item <= 0) return table;
  // Item 3 of Loto6 means 15,000,000 yen. The product is 64 bits wide because item 430 would
  // already make 2,150,000,000, more than a 32-bit int holds.
  const std::int64_t least = std::int64_t{item} * FilterStep(game) * 1000000;
  DrawTable out;
  std::copy_if(table.begin(), table.end(), std::back_inserter(out),
               [&](const lottbl& d) { return d.prizes[0] >= least; });
  return out;
}

namespace {

const DrawTable* MainTableOf(const SelFormLinks& links, int game) {
  if (links.main) return &links.main->Tables(game);
  if (links.analysis && links.analysis->host) return &links.analysis->host->MainTable(game);
  return nullptr;
}

}  // namespace

TSelForm::TSelForm(QWidget* owner, SelFormLinks links)
    : QDialog(owner),
      Label4(new QLabel(ToQ(CP932("１等当せん金：")), this)),
      cbPrz(new QComboBox(this)),
      btnSelExe(new QPushButton(ToQ(CP932("実行")), this)),
      links_(std::move(links)) {
  setWindowTitle(ToQ(CP932("過去データ限定")));
  setFont(JapaneseFont(FontPitch::Proportional, PointsToPixels(9, ScreenPixelsPerInch())));
  cbPrz->setFont(JapaneseFont(FontPitch::Fixed, PointsToPixels(9, ScreenPixelsPerInch())));
  cbPrz->setToolTip(ToQ(CP932("過去データをボックス当せん金で絞り込む")));
  cbPrz->setMaxVisibleItems(20);
  cbPrz->setMinimumContentsLength(14);  // "%4d百万円以上" in the fixed font
  cbPrz->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbPrz->addItem(ToQ(CP932("全て")));
  btnSelExe->setDefault(true);
  connect(btnSelExe, &QPushButton::clicked, this, &TSelForm::btnSelExeClick);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(Label4);
  layout->addWidget(cbPrz, 1);
  layout->addWidget(btnSelExe);
}

TSelForm::~TSelForm() = default;

void TSelForm::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) FormActivate();
  QDialog::showEvent(e);
}

void TSelForm::FormActivate() {
  move(links_.place);
  KeepOnScreen(this);
  // Without an analysis state the game is MiniLoto; every game other than MiniLoto counts as
  // Loto6.
  const int game = links_.analysis && links_.analysis->Game() != kMiniLoto ? kLoto6 : kMiniLoto;
  const DrawTable* table = MainTableOf(links_, game);
  const int top = table ? TopPrizeMillions(*table) : 0;
  OfferedAmounts.clear();
  cbPrz->clear();
  cbPrz->addItem(ToQ(CP932("全部")));
  for (int v : FilterThresholds(game, top)) {
    OfferedAmounts.insert(v);
    cbPrz->addItem(ToQ(ThresholdText(v)));
  }
  // Refilling the list lost the selection; the clamp covers a LastChoice beyond the end of a
  // shorter list.
  cbPrz->setCurrentIndex(std::clamp(LastChoice, 0, cbPrz->count() - 1));
}

void TSelForm::btnSelExeClick() {
  // currentIndex is -1 when nothing is selected, which counts as item 0, all draws.
  LastChoice = std::max(cbPrz->currentIndex(), 0);
  const int game = links_.analysis && links_.analysis->Game() != kMiniLoto ? kLoto6 : kMiniLoto;
  if (const DrawTable* table = MainTableOf(links_, game); table && links_.analysis) {
    AnalysisContext& ctx = *links_.analysis;
    DrawTable filtered = FilterByFirstPrize(*table, game, LastChoice);
    // The analysis window's history is put back whatever the rebuild does, so
    // the filter never changes what the analysis works on.
    struct Restore {
      DrawTable& target;
      DrawTable saved;
      ~Restore() { target = std::move(saved); }
    } restore{ctx.state.DrawHistory[game], ctx.state.DrawHistory[game]};
    // The saved copy was taken just above, before this assignment. It returns at the end of this
    // block, ahead of accept and also on an exception, so the rebuild has to finish reading the
    // history before it returns.
    ctx.state.DrawHistory[game] = std::move(filtered);
    if (links_.rebuildFactorScreen) links_.rebuildFactorScreen(game);
  }
  accept();
}

void ShowSelForm(QWidget* owner, const SelFormLinks& links) {
  TSelForm form(owner, links);
  form.exec();
}

}  // namespace orvex::ui
