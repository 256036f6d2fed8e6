// TOrvexForm: the analysis window. One instance lives for the whole run and
// the main window shows it modally at the end of the road "データ収集→分析予想".
//
// Two screens share the window: the factor screen (bar pnl1, grid StringGrid1)
// and the results screen (bar pnl2, grid StringGrid2). The window owns the
// engine's AnalysisContext and is its AnalysisHost: every number shown comes
// from the engine (factor screen, analysis run, results, stake re-pricing);
// the window only keeps the inputs current and shows what it is handed.
//
// While an engine call that serves events is in progress (a run, a factor
// screen build, a stake re-pricing) the controls that would change what the
// call works on are disabled. Closing the window meanwhile asks the engine to
// stop (CancelRequested), waits until the call has unwound and then closes;
// from that moment the window shows nothing more.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_run.h"
#include "engine/context/analysis_host.h"
#include "engine/context/analysis_state.h"
#include "ui/grid_paint.h"
#include "ui/main_window_link.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QTimer;
class QToolButton;

namespace orvex {

class RadioGroup;
class StringGrid;

namespace ui {

class TOrvexForm : public QDialog, public AnalysisHost {
  Q_OBJECT

 public:
  // The main window must outlive the analysis window.
  TOrvexForm(MainWindowLink& mainWindow, QWidget* owner = nullptr);
  ~TOrvexForm() override;

  // ---- window members
  std::vector<std::string> VerseLines;
  std::vector<std::string> TipLines;
  std::vector<RowSummary> RowSummaries;
  int BatchGame = 0;
  // The batch probe (the last step of showing); set by the batch start.
  std::function<void()> BatchProbe;
  // The program was started for a batch run: the window saves no settings
  // when it closes (BatchMode is cleared by then).
  bool BatchStarted = false;
  // The chart window, closed with this window when it is visible; empty
  // once that window is destroyed.
  QPointer<QWidget> ChartWindow;

  AnalysisContext& Context() { return ctx_; }
  const AnalysisContext& Context() const { return ctx_; }
  int Game() const { return ctx_.inputs.game; }
  // The batch and continuous-test flags live in the engine's inputs.
  bool BatchMode() const { return ctx_.inputs.batchMode; }
  void SetBatchMode(bool on) { ctx_.inputs.batchMode = on; }
  bool Busy() const { return ctx_.inputs.busy; }
  void SetBusy(bool on) { ctx_.inputs.busy = on; }

  // Every sleep of the window (busy animation, blink) and the timed wait of
  // its pop-ups go through this; without one the window sleeps for real and a
  // pop-up waits its time. Tests record the times and wait for nothing.
  using Sleeper = std::function<void(int ms)>;
  void SetSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
  // The formula choice: given the current choice, the new one or -1 when
  // cancelled. Without one, the choice dialog TRadioGroupMenuForm is shown
  // with the caption "最適予想式選択".
  using FormulaChooser = std::function<int(int current)>;
  void SetFormulaChooser(FormulaChooser chooser) { chooser_ = std::move(chooser); }

  // The requests the window showed last (for callers and tests).
  const std::vector<PopupRequest>& Popups() const { return popups_; }
  const std::optional<FixedFontRequest>& LastFixedFont() const { return lastFixedFont_; }
  // True while an engine call that serves events is in progress.
  bool EngineBusy() const { return engineDepth_ > 0; }
  // The long part of a control's hint (what StatusBar1 shows over it).
  std::string LongHint(const QWidget* control) const;

  // ---- handlers and methods
  void FormShow();
  void FormClose();
  AnalysisRunStatus sbOrvex3Click();
  void sbOpnClick(int game);
  void cbBFClick();
  void cbBClick();
  void cbDivineClick();
  void ResetOnFactorChange();
  void cbMnyChange(int index);
  void btTopClick();
  void sbToFactorClick();
  void sbNextFactorClick();
  void stFcstClick();
  void pnlTopClick();
  void pnlPageupClick();
  void pnlPagedownClick();
  void pnlBottomClick();
  void ClearGameResults(int game);
  void LoadAnalysisSettings();
  void SaveAnalysisSettings();
  void SwapGlyph(QToolButton* hide, QToolButton* show, int ms);

  // ---- AnalysisHost
  void SetText(WindowText which, const std::string& text) override;
  std::string Text(WindowText which) const override;
  ScreenCursor Cursor() const override { return cursor_; }
  void SetCursor(ScreenCursor cursor) override;
  void SetProgressMax(int max) override;
  void SetProgressPosition(int position) override;
  int ProgressPosition() const override;
  MsgAnswer ShowMessage(const MessageRequest& request) override;
  void ShowPopup(const PopupRequest& request) override;
  void ShowFixedFontMessage(const FixedFontRequest& request) override;
  void FillFactorGrid() override;
  std::vector<std::vector<std::string>> FactorGridCells() const override;
  void FillResultGrid(const std::vector<std::vector<std::string>>& rows) override;
  void SortResultGrid(bool ascending) override;
  std::optional<std::string> ResultGridCell(int column, int row) const override;
  void ScrollResultGridToRightEnd() override;
  void SetPanelHeights(int factorPanel, int resultPanel) override;
  void ShowFactorGrid(bool factorGrid) override;
  void EnableFormulaChoice(bool enabled) override;
  void ShowGameButtons(bool miniLoto, bool loto6) override;
  void SelectStake(int index) override;
  void AnimateBusy() override;
  void ShowForecastEnlarged() override;
  void BlinkForecast() override;
  void ProcessMessages() override;
  bool CancelRequested() const override { return cancel_; }
  const DrawTable& MainTable(int game) const override;
  bool SoundsLoaded() const override;
  void PlaySound(AnalysisSound sound) override;

  // ---- components
  QFrame* pnl1;
  QToolButton* sbOrvex0;
  QToolButton* sbOrvex1;
  QToolButton* sbOrvex2;
  QToolButton* sbOrvex3;
  QCheckBox* cbBF;
  QCheckBox* cbB;
  QToolButton* sbOpn5;
  QToolButton* sbOpn6;
  QCheckBox* cbDivine;
  QLabel* stMsg1;
  QPushButton* btWord;
  QToolButton* spClipCopy;
  QToolButton* sbSave;
  QToolButton* sbSelect;
  QPushButton* btTest;
  QFrame* pnl2;
  QToolButton* sbToFactor;
  QPushButton* btTop;
  QLabel* stTop;
  QLabel* Label4;
  QComboBox* cbMny;
  QLabel* stTitle;
  QLabel* stFcst;
  QPushButton* sbNextFactor;
  QLabel* stMsg2;
  QLabel* stMsg3;
  StringGrid* StringGrid1;
  StringGrid* StringGrid2;
  QFrame* Panel2;
  QLabel* pnlTop;
  QLabel* pnlPageup;
  QLabel* pnlPagedown;
  QLabel* pnlBottom;
  QLabel* stResult;
  QProgressBar* ProgressBar1;
  QLabel* StatusBar1;
  QLabel* StatusBar2;
  RadioGroup* IoMode;
  QMenu* pmClipCopy;
  QAction* CSV1;
  QAction* TSV1;
  QMenu* pmWord;
  QAction* N3;
  QAction* FFM1;
  QAction* N1;
  QAction* N2;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape and the dialog's other ways out do not end the window: only a
  // close does, so that FormClose always runs.
  void reject() override {}

 private:
  class EngineCall;
  friend class EngineCall;

  void BuildComponents();
  void MethodBoxClicked(QCheckBox* clicked, QCheckBox* other);
  void SetHint(QWidget* control, const std::string& hint);
  void FormResize();
  // The size the controls need: below it the body scrolls.
  QSize ContentNeed() const;
  // Grows the window to the size its controls need, as far as the available
  // area allows; never shrinks it.
  void GrowToContent();
  void Sleep(int ms);
  QLabel* TextControl(WindowText which) const;
  void ApplyEngineLock();
  void SortFactorGridByDrawOrder();
  void ShowBarPosition();
  // Shows a position held back at once.
  void SettleBar();
  int ChooseFormula(int current);
  void SetFactorCsvTarget();

  MainWindowLink& main_;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  QSize contentNeed_;  // what the controls needed when last laid out
  AnalysisContext ctx_;
  std::array<std::string, kWindowTextCount> texts_;
  std::vector<std::pair<const QWidget*, std::string>> hints_;
  ScreenCursor cursor_ = ScreenCursor::Default;
  bool overrideCursor_ = false;
  Sleeper sleeper_;
  FormulaChooser chooser_;
  std::vector<PopupRequest> popups_;
  std::optional<FixedFontRequest> lastFixedFont_;
  QDialog* popup_ = nullptr;  // the timed pop-up while it waits
  int engineDepth_ = 0;
  bool cancel_ = false;
  bool closePending_ = false;
  bool formulaChoiceEnabled_ = false;
  bool shown_ = false;       // FormShow ran for the current showing
  bool switching_ = false;   // a method box is setting the other one
  // The progress bar's steps: the last position handed, when the bar last
  // showed one, and the timer that shows one held back.
  static constexpr int kBarStepMs = 25;
  int barPosition_ = 0;
  QElapsedTimer barShown_;
  QTimer* barTimer_ = nullptr;
};

}  // namespace ui
}  // namespace orvex
