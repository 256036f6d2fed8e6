// TSelForm "過去データ限定": the past-data filter window. It shows the analysis
// window's factor screen for the draws of the shown game whose first prize
// reached a chosen threshold, and leaves the analysis window's draw history
// as it was. Created by its caller for one use, shown modally, destroyed:
//
//   SelFormLinks links{&ctx, &mainWindow, [&](int g) { BuildFactorScreen(g); },
//                      sbSelect->mapToGlobal(QPoint(0, 0))};
//   TSelForm f(this, links);
//   f.exec();
//
// The thresholds are whole millions of yen: steps of 1 million for MiniLoto
// and 5 million for Loto6, up to the largest first prize of the main
// window's table of the game.
#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/draws/lottery.h"
#include "engine/context/analysis_state.h"
#include "ui/main_window_link.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace orvex::ui {

// What the filter window reaches of the other windows.
struct SelFormLinks {
  AnalysisContext* analysis = nullptr;  // the analysis window's state: game, DrawHistory
  // The main window's draw tables; without it, the analysis window's host
  // gives them (AnalysisHost::MainTable).
  const MainWindowLink* main = nullptr;
  // The analysis window's factor-screen rebuild of a game from its
  // DrawHistory (BuildFactorScreen with the window's own follow-up).
  std::function<void(int game)> rebuildFactorScreen;
  QPoint place;  // screen position of the filter button; the window opens there
};

// The step of the thresholds in millions of yen: 1 MiniLoto, 5 Loto6.
int FilterStep(int game);
// The largest first prize of the table divided by 1 000 000 (0 without draws).
int TopPrizeMillions(const DrawTable& table);
// The offered thresholds in millions: step, 2 x step, ... up to topMillions.
std::vector<int> FilterThresholds(int game, int topMillions);
// The combo box text of a threshold: "%4d" followed by "百万円以上".
std::string ThresholdText(int millions);
// The draws of the table kept by item k of the combo box: all for k = 0
// ("全部"), else those whose first prize is at least k x step x 1 000 000 yen.
DrawTable FilterByFirstPrize(const DrawTable& table, int game, int item);

class TSelForm : public QDialog {
  Q_OBJECT

 public:
  TSelForm(QWidget* owner, SelFormLinks links);
  ~TSelForm() override;

  std::set<int> OfferedAmounts;  // the offered thresholds, millions of yen
  int LastChoice = 0;            // index of the last item applied

  QLabel* Label4;        // "１等当せん金："
  QComboBox* cbPrz;      // "全部" and the thresholds
  QPushButton* btnSelExe;  // "実行"

  // Activation: placement over the filter button and the thresholds offered
  // for the analysis window's game.
  void FormActivate();
  // "実行": the factor screen of the filtered draws, then the window closes.
  void btnSelExeClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  SelFormLinks links_;
};

// The analysis window's sbSelectClick: a filter window owned by `owner`,
// shown modally and destroyed.
void ShowSelForm(QWidget* owner, const SelFormLinks& links);

}  // namespace orvex::ui
