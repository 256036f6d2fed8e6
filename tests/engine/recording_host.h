// An analysis host for tests: keeps what the engine shows and plays, in the
// order it happened, and answers questions from a queue (or with the
// request's non-interactive answer when the queue is empty).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "engine/context/analysis_host.h"

namespace orvex::testing {

// Stands in for the program's window while the engine runs under test. Overrides whose base class
// version is called pass the call on first and then record it. Most calls end as one string in
// events, so a test can compare a single sequence across different kinds of call, while progress
// values and message pumps go to their own members and leave no event. The answers, factorGrid and
// soundsLoaded members work the other way: a test fills them beforehand and the engine reads them
// back through the overrides.
class RecordingHost : public QuietAnalysisHost {
 public:
  // Every call, as "Name(arguments)" with texts in UTF-8, in call order.
  std::vector<std::string> events;
  // The whole requests, for checks on more than the text or caption that events keeps.
  std::vector<MessageRequest> messages;
  std::vector<PopupRequest> popups;
  std::vector<FixedFontRequest> fixedFontMessages;
  std::vector<AnalysisSound> sounds;
  // Taken from the front, one per ShowMessage call, whether or not that message asks a question. A
  // plain notice shown before a question therefore uses up an answer too.
  std::deque<MsgAnswer> answers;
  // Every progress position set, in order; the maxima likewise.
  std::vector<int> progressTrace;
  std::vector<int> progressMaxima;
  std::vector<std::vector<std::string>> factorGrid;  // served by FactorGridCells
  bool soundsLoaded = false;
  int fillFactorGridCalls = 0;

  // The window text is logged by its enum number, so reordering WindowText changes the strings
  // that tests compare.
  void SetText(WindowText which, const std::string& text) override {
    QuietAnalysisHost::SetText(which, text);
    events.push_back("SetText(" + std::to_string(static_cast<int>(which)) + "," +
                     cp932::ToUtf8(text) + ")");
  }
  void SetCursor(ScreenCursor cursor) override {
    QuietAnalysisHost::SetCursor(cursor);
    events.push_back("SetCursor(" + std::to_string(static_cast<int>(cursor)) + ")");
  }
  void SetProgressMax(int max) override {
    QuietAnalysisHost::SetProgressMax(max);
    progressMaxima.push_back(max);
  }
  // With no entry in events, a position cannot be placed in time against the other calls.
  void SetProgressPosition(int position) override {
    QuietAnalysisHost::SetProgressPosition(position);
    progressTrace.push_back(position);
  }
  MsgAnswer ShowMessage(const MessageRequest& request) override {
    messages.push_back(request);
    events.push_back("ShowMessage(" + cp932::ToUtf8(request.text) + ")");
    if (answers.empty()) return request.nonInteractive;
    // Copied before pop_front, which destroys the front element.
    MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowPopup(const PopupRequest& request) override {
    popups.push_back(request);
    events.push_back("ShowPopup(" + cp932::ToUtf8(request.caption) + ")");
  }
  void ShowFixedFontMessage(const FixedFontRequest& request) override {
    fixedFontMessages.push_back(request);
    events.push_back("ShowFixedFontMessage(" + cp932::ToUtf8(request.caption) + ")");
  }
  void FillFactorGrid() override {
    ++fillFactorGridCalls;
    events.push_back("FillFactorGrid()");
  }
  std::vector<std::vector<std::string>> FactorGridCells() const override { return factorGrid; }
  // The event holds the row count alone: two rows give "FillResultGrid(2)" whatever their cells
  // contain.
  void FillResultGrid(const std::vector<std::vector<std::string>>& rows) override {
    QuietAnalysisHost::FillResultGrid(rows);
    events.push_back("FillResultGrid(" + std::to_string(rows.size()) + ")");
  }
  void SortResultGrid(bool ascending) override {
    QuietAnalysisHost::SortResultGrid(ascending);
    events.push_back(std::string("SortResultGrid(") + (ascending ? "1" : "0") + ")");
  }
  void ScrollResultGridToRightEnd() override { events.push_back("ScrollResultGridToRightEnd()"); }
  void SetPanelHeights(int factorPanel, int resultPanel) override {
    events.push_back("SetPanelHeights(" + std::to_string(factorPanel) + "," +
                     std::to_string(resultPanel) + ")");
  }
  void ShowFactorGrid(bool factorGrid) override {
    events.push_back(std::string("ShowFactorGrid(") + (factorGrid ? "1" : "0") + ")");
  }
  void EnableFormulaChoice(bool enabled) override {
    events.push_back(std::string("EnableFormulaChoice(") + (enabled ? "1" : "0") + ")");
  }
  void ShowGameButtons(bool miniLoto, bool loto6) override {
    events.push_back(std::string("ShowGameButtons(") + (miniLoto ? "1" : "0") + "," +
                     (loto6 ? "1" : "0") + ")");
  }
  void SelectStake(int index) override {
    events.push_back("SelectStake(" + std::to_string(index) + ")");
  }
  void AnimateBusy() override { events.push_back("AnimateBusy()"); }
  void ShowForecastEnlarged() override { events.push_back("ShowForecastEnlarged()"); }
  void BlinkForecast() override { events.push_back("BlinkForecast()"); }
  // Counted without an event, so the number of pumps does not alter the sequence a test compares.
  void ProcessMessages() override { ++processMessagesCalls; }
  bool SoundsLoaded() const override { return soundsLoaded; }
  // Recorded even while soundsLoaded is false; checking SoundsLoaded first is left to the caller.
  void PlaySound(AnalysisSound sound) override {
    sounds.push_back(sound);
    events.push_back("PlaySound(" + std::to_string(static_cast<int>(sound)) + ")");
  }

  long processMessagesCalls = 0;
};

}  // namespace orvex::testing
