#include "engine/analysis/batch_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/draws/lottery.h"
#include "core/text/cp932.h"
#include "engine/draw_fixture.h"
#include "engine/ffm_fixture.h"
#include "engine/recording_host.h"
#include "recording_message_sink.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

TEST(BatchRun, GamesAndResultFileBytes) {
  EXPECT_EQ(BatchGames(5), (std::vector<int>{0}));
  EXPECT_EQ(BatchGames(6), (std::vector<int>{1}));
  EXPECT_EQ(BatchGames(0), (std::vector<int>{0, 1}));
  EXPECT_EQ(BatchGames(7), (std::vector<int>{0, 1}));
  EXPECT_EQ(BatchResultFileName(0), "miniloto.csv");
  EXPECT_EQ(BatchResultFileName(1), "loto6.csv");

  // Distinct lines in byte order: a one-digit first number (leading blank)
  // before every two-digit one, a prefix before its extensions; CR LF after
  // every line, the last one included.
  const std::set<std::string> lines = {"1332,2025/4/29,10,12,20,25,31",
                                       "1332,2025/4/29, 3, 7,12,21,30",
                                       "1332,2025/4/29,10,12,20,25,31",
                                       "1332,2025/4/29, 3, 7,12,21,30,"};
  EXPECT_EQ(BatchResultBytes(lines),
            "1332,2025/4/29, 3, 7,12,21,30\r\n"
            "1332,2025/4/29, 3, 7,12,21,30,\r\n"
            "1332,2025/4/29,10,12,20,25,31\r\n");
  EXPECT_EQ(BatchResultBytes({}), "");
}

// An [FFM] step without a store (the formula store has tests of its own):
// the [B] fit of the whole history as all three formulas; No.3 forecasts
// other numbers, so a game's file gets two distinct lines from FFM.
void ThreeFormulas(AnalysisContext& ctx) {
  const int g = ctx.Game();
  const int last = ctx.state.DrawHistory[g][10].drawNo;
  testing::FitBAsEveryFfmFormula(ctx, g, {last, last, last});
  std::vector<int>& third = ctx.state.FfmPicks[g][2].back();
  for (std::size_t n = 0; n < third.size(); ++n) third[n] = static_cast<int>(n) + 1;
}

// The analysis window after it was shown, on the first draws of the shipped
// histories.
struct BatchFixture {
  testing::RecordingHost host;
  AnalysisContext ctx;
  BatchFixture(int miniLotoDraws, int loto6Draws) {
    host.tables = testing::ShippedDrawTables();
    host.tables[0].resize(miniLotoDraws);
    host.tables[1].resize(loto6Draws);
    ctx.host = &host;
    testing::SetDrawHistories(ctx.state, host.tables);
  }
};

// Counts the runs and the control changes the batch makes.
class CountingControls : public EngineBatchControls {
 public:
  using EngineBatchControls::EngineBatchControls;
  std::vector<std::string> steps;
  AnalysisContext* ctx = nullptr;
  void CheckFfm(bool on) override {
    EngineBatchControls::CheckFfm(on);
    steps.push_back(on ? "FFM" : "B");
  }
  void CheckDivine(bool on) override {
    EngineBatchControls::CheckDivine(on);
    steps.push_back(on ? "divine" : "plain");
  }
  AnalysisRunStatus ClickRun() override {
    steps.push_back("run" + std::to_string(ctx->state.FormulaNo) + (ctx->inputs.batchMode ? "" : "!"));
    return EngineBatchControls::ClickRun();
  }
};

std::vector<std::string> FileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find('\n', at);
    lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

TEST(BatchRun, EveryMethodOfBothGamesWritesDistinctForecastLines) {
  testing::TempDir dir(true);
  testing::RecordingMessageSink sink;
  BatchFixture f(60, 60);
  CountingControls controls(f.ctx, ThreeFormulas);
  controls.ctx = &f.ctx;
  const BatchRunOutcome outcome = RunBatchGames(f.ctx, 0, controls);
  EXPECT_EQ(outcome.games, (std::vector<int>{0, 1}));
  EXPECT_TRUE(outcome.filesNotWritten.empty());
  EXPECT_FALSE(f.ctx.inputs.batchMode);
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_TRUE(f.host.fixedFontMessages.empty());  // no formula windows in batch mode

  std::vector<std::string> expected;
  for (int game = 0; game < 2; ++game)
    for (const char* calendar : {"plain", "divine"})
      expected.insert(expected.end(), {"FFM", calendar, "run0", "run1", "run2", "B", "run2"});
  EXPECT_EQ(controls.steps, expected);

  struct Game {
    std::string file;
    std::string pattern;
  };
  std::vector<Game> games;
  for (int g = 0; g < 2; ++g) {
    const lottbl& next = f.ctx.state.NextDraw[g];
    games.push_back({BatchResultFileName(g),
                     "^" + std::to_string(next.drawNo) + "," + std::to_string(next.year) + "/" +
                         std::to_string(next.month) + "/" + std::to_string(next.day) +
                         R"(,( \d|\d\d)(,( \d|\d\d)){)" + std::to_string(g + 4) + "}\r$"});
  }
  for (const auto& game : games) {
    const std::string bytes = testing::ReadFileBytes(game.file);
    const std::vector<std::string> lines = FileLines(bytes);
    // FFM No.1 and No.2 agree, No.3 differs: at least two lines, at most eight.
    EXPECT_GE(lines.size(), 2u) << game.file;
    EXPECT_LE(lines.size(), 8u) << game.file;
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << bytes;
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << bytes;
    for (const std::string& line : lines)
      EXPECT_TRUE(std::regex_match(line, std::regex(game.pattern))) << game.file << ": " << line;
  }
}

// The real [FFM] step on a short history: both almanac choices build their
// back/forward-test stores in the program folder without a question.
TEST(BatchRun, RealStoresOnAShortMiniLotoHistory) {
  testing::TempDir dir(true);
  testing::RecordingMessageSink sink;
  BatchFixture f(48, 60);  // 31 usable MiniLoto draws: two history windows
  EngineBatchControls controls(f.ctx);
  RunBatchGames(f.ctx, 5, controls);
  EXPECT_TRUE(sink.shown.empty());
  EXPECT_TRUE(fs::exists("bf5n.dat"));
  EXPECT_TRUE(fs::exists("bf5y.dat"));
  EXPECT_FALSE(fs::exists("loto6.csv"));
  const std::vector<std::string> lines = FileLines(testing::ReadFileBytes("miniloto.csv"));
  EXPECT_GE(lines.size(), 1u);
  EXPECT_LE(lines.size(), 8u);
  for (const std::string& line : lines)
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(^49,\d+/\d+/\d+,( \d|\d\d)(,( \d|\d\d)){4}\r$)")))
        << line;
}

// Keeps the forecast lines each analysis adds, by the analysis's name.
class LineRecordingControls : public EngineBatchControls {
 public:
  explicit LineRecordingControls(AnalysisContext& ctx) : EngineBatchControls(ctx), ctx_(ctx) {}
  void CheckFfm(bool on) override {
    ffm_ = on;
    EngineBatchControls::CheckFfm(on);
  }
  void CheckDivine(bool on) override {
    divine_ = on;
    EngineBatchControls::CheckDivine(on);
  }
  AnalysisRunStatus ClickRun() override {
    std::set<std::string> before;
    std::swap(before, ctx_.window.BatchLines);
    const AnalysisRunStatus status = EngineBatchControls::ClickRun();
    const MissingAnalysis run{ctx_.Game(), divine_, ffm_, ffm_ ? ctx_.state.FormulaNo : 0, {}};
    linesOf[cp932::ToUtf8(MissingAnalysisName(run))] = ctx_.window.BatchLines;
    ctx_.window.BatchLines.insert(before.begin(), before.end());
    return status;
  }
  std::map<std::string, std::set<std::string>> linesOf;

 private:
  AnalysisContext& ctx_;
  bool ffm_ = false, divine_ = false;
};

// A store that is a folder: its three [FFM] analyses give no forecast; the
// store's box goes to the host and one error box names each of them with its
// reason. The almanac store and [B] still give their lines.
TEST(BatchRun, AnalysesWithoutTheirForecastAreNamedWithTheirReason) {
  testing::TempDir dir(true);
  testing::RecordingMessageSink sink;
  fs::create_directories("bf5n.dat/inside");
  BatchFixture f(48, 60);
  LineRecordingControls controls(f.ctx);
  const BatchRunOutcome outcome = RunBatchGames(f.ctx, 5, controls);
  // The store's box (with the cause the system gave on its second line), and
  // the same text on one line as the reason of each analysis.
  const std::string failure = "バック＆フォワードテストファイル(bf5n.dat)の更新に失敗しました。";
  ASSERT_EQ(outcome.missing.size(), 3u);
  const std::string reason = cp932::ToUtf8(outcome.missing[0].reason);
  EXPECT_EQ(reason.rfind(failure, 0), 0u) << reason;
  EXPECT_EQ(reason.find('\n'), std::string::npos);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(outcome.missing[k].game, 0);
    EXPECT_FALSE(outcome.missing[k].divine);
    EXPECT_TRUE(outcome.missing[k].ffm);
    EXPECT_EQ(outcome.missing[k].formulaNo, k);
    EXPECT_EQ(cp932::ToUtf8(outcome.missing[k].reason), reason);
  }
  int storeBoxes = 0;
  for (const MessageRequest& m : f.host.messages) storeBoxes += cp932::ToUtf8(m.text).rfind(failure, 0) == 0;
  EXPECT_EQ(storeBoxes, 3);
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(cp932::ToUtf8(sink.shown[0]),
            "ミニロトの次の分析は予想を出せませんでした(miniloto.csvにその行はありません):\n"
            "  [FFM] No.1 (暦占なし): " + reason + "\n  [FFM] No.2 (暦占なし): " + reason +
                "\n  [FFM] No.3 (暦占なし): " + reason);
  // miniloto.csv holds exactly the lines of the other five analyses: the
  // three [FFM] formulas with the almanac and [B] both ways, one line each.
  std::set<std::string> given;
  ASSERT_EQ(controls.linesOf.size(), 8u);
  for (const auto& [name, lines] : controls.linesOf) {
    const bool withoutStore = name.rfind("[FFM]", 0) == 0 && name.find("暦占なし") != std::string::npos;
    EXPECT_EQ(lines.size(), withoutStore ? 0u : 1u) << name;
    given.insert(lines.begin(), lines.end());
  }
  EXPECT_GE(given.size(), 2u);
  EXPECT_EQ(testing::ReadFileBytes("miniloto.csv"), BatchResultBytes(given));
}

TEST(BatchRun, OneGameTooFewDrawsAndAFileThatCannotBeWritten) {
  testing::TempDir dir(true);
  {
    // BatchGame 6: only loto6.csv. Too few usable draws: an empty file; the
    // message goes to the host, which in batch mode shows nothing.
    BatchFixture f(60, 30);
    EngineBatchControls controls(f.ctx, ThreeFormulas);
    const BatchRunOutcome outcome = RunBatchGames(f.ctx, 6, controls);
    EXPECT_EQ(outcome.games, (std::vector<int>{1}));
    EXPECT_FALSE(fs::exists("miniloto.csv"));
    ASSERT_TRUE(fs::exists("loto6.csv"));
    EXPECT_EQ(fs::file_size("loto6.csv"), 0u);
    EXPECT_EQ(f.host.messages.size(), 8u);
    EXPECT_TRUE(outcome.missing.empty());  // too few draws is no failure
  }
  {
    // A folder in the way of miniloto.csv: reported, and Loto6 still runs.
    fs::create_directories("miniloto.csv/inside");
    testing::RecordingMessageSink sink;
    BatchFixture f(60, 60);
    EngineBatchControls controls(f.ctx, ThreeFormulas);
    const BatchRunOutcome outcome = RunBatchGames(f.ctx, 0, controls);
    EXPECT_EQ(outcome.filesNotWritten, (std::vector<int>{0}));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(cp932::ToUtf8(sink.shown[0]),
              "予想結果ファイル miniloto.csv を保存できませんでした。\n通常のファイルではありません");
    EXPECT_GT(fs::file_size("loto6.csv"), 0u);
    EXPECT_FALSE(f.ctx.inputs.batchMode);
  }
}

// The window closed during the first game's runs: no file for it or after it.
TEST(BatchRun, AClosedWindowStopsTheBatch) {
  testing::TempDir dir(true);
  struct ClosingHost : testing::RecordingHost {
    bool closed = false;
    bool CancelRequested() const override { return closed; }
  };
  struct ClosingControls : EngineBatchControls {
    using EngineBatchControls::EngineBatchControls;
    ClosingHost* host = nullptr;
    int runs = 0;
    AnalysisRunStatus ClickRun() override {
      const AnalysisRunStatus status = EngineBatchControls::ClickRun();
      if (++runs == 3) host->closed = true;
      return status;
    }
  };
  ClosingHost host;
  host.tables = testing::ShippedDrawTables();
  host.tables[0].resize(60);
  host.tables[1].resize(60);
  AnalysisContext ctx;
  ctx.host = &host;
  testing::SetDrawHistories(ctx.state, host.tables);
  ClosingControls controls(ctx, ThreeFormulas);
  controls.host = &host;
  const BatchRunOutcome outcome = RunBatchGames(ctx, 0, controls);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.games, (std::vector<int>{0}));
  EXPECT_FALSE(fs::exists("miniloto.csv"));
  EXPECT_FALSE(fs::exists("loto6.csv"));
  EXPECT_FALSE(ctx.inputs.batchMode);

  // Closed before the batch began: a stop too, not a batch that ran.
  host.closed = true;
  const BatchRunOutcome early = RunBatchGames(ctx, 6, controls);
  EXPECT_TRUE(early.cancelled);
  EXPECT_EQ(early.games, (std::vector<int>{1}));
  EXPECT_FALSE(fs::exists("loto6.csv"));
}

}  // namespace
}  // namespace orvex
