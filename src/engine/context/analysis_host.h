// What the engine asks of the analysis window and the main window.
//
// The engine never touches a widget: it sets texts, moves the progress bar,
// shows messages and pop-ups, fills and reads the grids, switches screens,
// animates, plays sounds and reads the main window's draw tables through this
// interface. The Qt analysis window implements it; tests use a recording host;
// `QuietAnalysisHost` serves tools and benchmarks without windows.
//
// Texts are CP932. Calls happen on the GUI thread, in the order the engine
// makes them; none of them calls back into the engine except the message loop
// turn of `ProcessMessages` (a click handled there may start engine work).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/draws/lottery.h"
#include "core/messages/message_sink.h"

namespace orvex {

// Text controls of the analysis window that the engine writes.
enum class WindowText {
  StatusBar1,     // StatusBar1 (simple text)
  StatusBar2,     // StatusBar2
  Result,         // stResult: line under the grids
  ForecastTitle,  // stTitle
  Forecast,       // stFcst
  Msg1,           // stMsg1: factor counts on the factor screen
  Msg2,           // stMsg2: caption over the results
  Msg3,           // stMsg3: caption beside the forecast
  Caption,        // the window caption
  FormulaChoice,  // stTop: "Ｎｏ.1".."Ｎｏ.3"
};
inline constexpr int kWindowTextCount = 10;

enum class ScreenCursor { Default, HourGlass, MultiDrag };

// The main window's in-memory sounds that the engine plays (asynchronously).
enum class AnalysisSound { AnalysisStart, Gain, Loss };

// The timed pop-up message window, owned by the analysis window, shown
// modally until its time is up.
struct PopupRequest {
  std::string caption;
  std::string text;
  int margin = 10;
  int milliseconds = 3000;
};

// The long-text window in a fixed font.
struct FixedFontRequest {
  std::string text;
  std::string caption;
  int placement = 0;     // 0 centred, 1 at the mouse cursor
  bool keepOpen = false;  // the window is modal either way; set, the focus stays in its text
  int pointSize = 9;
};

class AnalysisHost {
 public:
  virtual ~AnalysisHost() = default;

  // --- texts and cursor
  virtual void SetText(WindowText which, const std::string& text) = 0;
  virtual std::string Text(WindowText which) const = 0;
  virtual ScreenCursor Cursor() const = 0;
  virtual void SetCursor(ScreenCursor cursor) = 0;

  // --- progress bar ProgressBar1
  virtual void SetProgressMax(int max) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual int ProgressPosition() const = 0;

  // --- messages: plain boxes and questions. A host that cannot ask (batch,
  // no windows) returns the request's non-interactive answer.
  virtual MsgAnswer ShowMessage(const MessageRequest& request) = 0;
  virtual void ShowPopup(const PopupRequest& request) = 0;
  virtual void ShowFixedFontMessage(const FixedFontRequest& request) = 0;

  // --- grids
  // Fills the factor grid StringGrid1 from the context's state (the window's
  // own grid fill; it advances the progress bar itself).
  virtual void FillFactorGrid() = 0;
  // The factor grid's cell texts, row by row, title row included.
  virtual std::vector<std::vector<std::string>> FactorGridCells() const = 0;
  // Fills the results grid StringGrid2: numbered row headers, the column
  // headings ResultHeadings, the given rows (7 texts each) in the given order.
  virtual void FillResultGrid(const std::vector<std::vector<std::string>>& rows) = 0;
  // Sorts the results grid's data rows as whole rows (row headers included)
  // by their first column, the draw number.
  virtual void SortResultGrid(bool ascending) = 0;
  // Text of a results-grid cell (column and row as the grid counts them,
  // headers included); nothing when the cell does not exist.
  virtual std::optional<std::string> ResultGridCell(int column, int row) const = 0;
  virtual void ScrollResultGridToRightEnd() = 0;

  // --- screens and controls
  // Heights of the factor screen's bar pnl1 and the results screen's bar pnl2.
  virtual void SetPanelHeights(int factorPanel, int resultPanel) = 0;
  // Shows the factor grid (true) or the results grid (false), the other hidden.
  virtual void ShowFactorGrid(bool factorGrid) = 0;
  virtual void EnableFormulaChoice(bool enabled) = 0;  // btTop
  // Visibility of the game switch buttons sbOpn5 and sbOpn6.
  virtual void ShowGameButtons(bool miniLoto, bool loto6) = 0;
  // Shows the stake box cbMny at this item (no change event; the engine has
  // already written the index into its inputs).
  virtual void SelectStake(int index) = 0;

  // --- animation and enlarged forecast
  virtual void AnimateBusy() = 0;           // busy animation of the run button
  virtual void ShowForecastEnlarged() = 0;  // enlarged forecast window
  virtual void BlinkForecast() = 0;         // blink of stFcst (about 1.8 s)
  // Hands the message queue to the application once (clicks and timers are
  // served in the middle of long computations).
  virtual void ProcessMessages() = 0;
  // True once the analysis window was closed during a long computation (a
  // back/forward-test store build then stops and writes nothing). Default:
  // never.
  virtual bool CancelRequested() const { return false; }

  // --- the main window
  virtual const DrawTable& MainTable(int game) const = 0;  // TMainForm::Tables
  virtual bool SoundsLoaded() const = 0;                   // TMainForm::SoundsLoaded
  virtual void PlaySound(AnalysisSound sound) = 0;
};

// A host without windows: texts, cursor and progress are kept but shown
// nowhere, grids are empty, messages go to the installed message sink (which
// answers non-interactively when no one can be asked), no sounds are loaded.
// The main window's tables are the member `tables`.
class QuietAnalysisHost : public AnalysisHost {
 public:
  std::array<DrawTable, 2> tables;

  void SetText(WindowText which, const std::string& text) override;
  std::string Text(WindowText which) const override;
  ScreenCursor Cursor() const override { return cursor_; }
  void SetCursor(ScreenCursor cursor) override { cursor_ = cursor; }
  void SetProgressMax(int max) override { progressMax_ = max; }
  void SetProgressPosition(int position) override { progress_ = position; }
  int ProgressPosition() const override { return progress_; }
  MsgAnswer ShowMessage(const MessageRequest& request) override;
  void ShowPopup(const PopupRequest& request) override;
  void ShowFixedFontMessage(const FixedFontRequest& request) override;
  void FillFactorGrid() override {}
  std::vector<std::vector<std::string>> FactorGridCells() const override { return {}; }
  void FillResultGrid(const std::vector<std::vector<std::string>>& rows) override;
  void SortResultGrid(bool ascending) override;
  std::optional<std::string> ResultGridCell(int column, int row) const override;
  void ScrollResultGridToRightEnd() override {}
  void SetPanelHeights(int factorPanel, int resultPanel) override {}
  void ShowFactorGrid(bool factorGrid) override {}
  void EnableFormulaChoice(bool enabled) override {}
  void ShowGameButtons(bool miniLoto, bool loto6) override {}
  void SelectStake(int index) override {}
  void AnimateBusy() override {}
  void ShowForecastEnlarged() override {}
  void BlinkForecast() override {}
  void ProcessMessages() override {}
  const DrawTable& MainTable(int game) const override;
  bool SoundsLoaded() const override { return false; }
  void PlaySound(AnalysisSound sound) override {}

 protected:
  std::array<std::string, kWindowTextCount> texts_;
  ScreenCursor cursor_ = ScreenCursor::Default;
  int progressMax_ = 100;
  int progress_ = 0;
  // The results grid as the engine filled it: row 0 the headings.
  std::vector<std::vector<std::string>> resultGrid_;
};

}  // namespace orvex
