// Time of the grid fills a user waits for, on the installation's draw
// histories (data/OL5.dat, data/OL6.dat), with the windows shown on Qt's
// offscreen platform (or the display QT_QPA_PLATFORM names):
// - the main window's game switch to Loto6 (ShowDrawTable, then the events
//   it left pending, the repaint among them);
// - the analysis window's fills of its factor grid (Loto6, with and without
//   the almanac factors) and of its results grid (after a Loto6 [B] run);
// - the analysis window's game switch to Loto6 (factor tables built again,
//   grid filled and sorted, the main window following);
// - the same switch as the user makes it in the shown window, at the size of
//   the screen: a click on a ball button, timed until the window's picture
//   last changed (both directions, with and without the almanac factors).
//   ORVEX_BENCH_SCREEN=1920x1080 runs the whole program on that screen
//   (640x480 unless given).
// Each figure is one call; the switch back to the other game between
// iterations is not timed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QScreen>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/recording_message_sink.h"
#include "../tests/test_support.h"
#include "core/files/file_routines.h"
#include "platform/qt/sound_player.h"
#include "platform/qt/string_grid.h"
#include "ui/main_form.h"
#include "ui/orvex_form.h"
#include "widgets/long_text_window.h"
#include "window_switch.h"

namespace {

using namespace orvex;
namespace fs = std::filesystem;

struct SilentPlayer : SoundPlayer {
  void Play(const std::string&, bool) override {}
  void Stop() override {}
};

// The main window in a fresh program folder made from data/, and the
// analysis window on it, both shown. Made once for the whole program.
struct Windows {
  testing::TempDir dir{true};
  testing::RecordingMessageSink sink;
  SilentPlayer player;
  std::unique_ptr<ui::TMainForm> main;
  std::unique_ptr<ui::TOrvexForm> analysis;

  Windows() {
    SetUnattendedWindows(true);
    for (const char* name : {"OL5.dat", "OL6.dat", "wav"})
      fs::copy_file(fs::path(ORVEX_SOURCE_DIR) / "data" / name, dir.path() / name);
    // No chart hint a second after the start, [B] and no almanac factors.
    WriteSetting(dir.file("set.ini"), "Info_Chart", "NotForMe");
    WriteSetting(dir.file("set.ini"), "isFFM", "0");
    WriteSetting(dir.file("set.ini"), "LstLoto", "0");
    ui::MainFormServices services;
    services.programFolder = dir.path().string();
    services.player = &player;
    services.openUrl = [](const QUrl&) { return true; };
    services.quit = [] {};
    services.splashWait = [](int) {};
    main = std::make_unique<ui::TMainForm>(services);
    main->show();
    Settle();
    analysis = std::make_unique<ui::TOrvexForm>(*main, main.get());
    analysis->SetSleeper([](int) {});
    analysis->show();
    Settle();
  }

  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

Windows& TheWindows() {
  static Windows* w = new Windows();  // lives until the process ends
  return *w;
}

void BM_MainWindowGameSwitchToLoto6(benchmark::State& state) {
  Windows& w = TheWindows();
  for (auto _ : state) {
    state.PauseTiming();
    w.main->ShowDrawTable(0);
    Windows::Settle();
    state.ResumeTiming();
    w.main->ShowDrawTable(1);
    QApplication::processEvents();
  }
  state.counters["rows"] = w.main->StringGrid1->RowCount() - 1;
}
BENCHMARK(BM_MainWindowGameSwitchToLoto6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalysisFactorGridFillLoto6(benchmark::State& state) {
  Windows& w = TheWindows();
  ui::TOrvexForm& a = *w.analysis;
  const bool divine = state.range(0) != 0;
  if (a.cbDivine->isChecked() != divine) a.cbDivine->click();
  if (a.Game() != 1) a.sbOpnClick(1);
  Windows::Settle();
  for (auto _ : state) {
    a.FillFactorGrid();
    QApplication::processEvents();
  }
  state.counters["rows"] = a.StringGrid1->RowCount() - 1;
  state.counters["cols"] = a.StringGrid1->ColCount() - 1;
}
BENCHMARK(BM_AnalysisFactorGridFillLoto6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalysisResultGridFillLoto6(benchmark::State& state) {
  Windows& w = TheWindows();
  ui::TOrvexForm& a = *w.analysis;
  if (a.cbDivine->isChecked()) a.cbDivine->click();
  if (a.Game() != 1) a.sbOpnClick(1);
  if (!a.cbB->isChecked()) a.cbB->click();
  a.sbOrvex3Click();
  Windows::Settle();
  // The rows the run handed to the grid, read back from it.
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r < a.StringGrid2->RowCount(); ++r) {
    std::vector<std::string> cells = a.StringGrid2->RowTexts(r);
    cells.erase(cells.begin());
    rows.push_back(std::move(cells));
  }
  if (rows.size() < 100) state.SkipWithError("the run showed no results");
  for (auto _ : state) {
    a.FillResultGrid(rows);
    QApplication::processEvents();
  }
  state.counters["rows"] = static_cast<double>(rows.size());
  a.sbToFactorClick();
}
BENCHMARK(BM_AnalysisResultGridFillLoto6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalysisGameSwitchToLoto6(benchmark::State& state) {
  Windows& w = TheWindows();
  ui::TOrvexForm& a = *w.analysis;
  if (a.cbDivine->isChecked()) a.cbDivine->click();
  for (auto _ : state) {
    state.PauseTiming();
    a.sbOpnClick(0);
    Windows::Settle();
    state.ResumeTiming();
    a.sbOpnClick(1);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_AnalysisGameSwitchToLoto6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The click on a ball button of the analysis window as large as the screen's
// free area, timed until its picture last changed. Arguments: the game
// switched to (0 MiniLoto, 1 Loto6), the almanac factors (0 without, 1 with).
void BM_AnalysisWindowBallButtonClick(benchmark::State& state) {
  Windows& w = TheWindows();
  ui::TOrvexForm& a = *w.analysis;
  const int game = static_cast<int>(state.range(0));
  const bool divine = state.range(1) != 0;
  if (a.cbDivine->isChecked() != divine) a.cbDivine->click();
  const QRect area = a.screen()->availableGeometry();
  a.move(area.topLeft());
  a.resize(area.size());
  QToolButton* to = game == 1 ? a.sbOpn6 : a.sbOpn5;
  QToolButton* back = game == 1 ? a.sbOpn5 : a.sbOpn6;
  double call = 0.0, paints = 0.0;
  for (auto _ : state) {
    if (a.Game() == game) back->click();
    bench::ServeFor(100);
    const bench::ClickFigures f = bench::TimedClick(to);
    state.SetIterationTime(f.settleMs / 1000.0);
    call += f.callMs;
    paints += f.paints;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["call_ms"] = call / n;
  state.counters["paints"] = paints / n;
  state.counters["window_w"] = a.width();
  state.counters["window_h"] = a.height();
  state.SetLabel(bench::ScreenLabel());
}
BENCHMARK(BM_AnalysisWindowBallButtonClick)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"game", "almanac"})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const QString screenConfig = bench::UseBenchScreen();
  bench::PaintClockApplication app(argc, argv);
  if (!screenConfig.isEmpty()) QFile::remove(screenConfig);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
