// The longest time the windows could not repaint, in what a user does on the
// installation's draw histories (data/OL5.dat, data/OL6.dat): start-up, the
// main window's game switch, the analysis window's game switch (called, and
// clicked in the window as large as the screen: both directions, with and
// without the almanac factors), a Loto6 [B] run, a Loto6 store extension by one window ([FFM], the store made in the
// set-up from the history without its last draw) and an [FFM] run on the
// store then up to date. Sleeps, pop-ups and the busy animation run for real.
//
// The probe needs none of the program's timers: a thread of its own posts a
// paint request to a small window of its own, waits until the GUI thread has
// served it, and posts the next one 2 ms later. gap_ms is the longest wait
// (the longest interval in which an uncovered window would have stayed
// blank); total_ms the whole step. A click is timed until the window's
// picture last changed (settle_ms). ORVEX_BENCH_SCREEN=1920x1080 runs the
// whole program on that screen (640x480 unless given).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QToolButton>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../tests/engine/draw_fixture.h"
#include "../tests/recording_message_sink.h"
#include "../tests/test_support.h"
#include "core/files/file_routines.h"
#include "engine/analysis/analysis_run.h"
#include "engine/context/analysis_host.h"
#include "engine/factors/factor_screen.h"
#include "platform/qt/sound_player.h"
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

// A small window that notes when a paint request reaches it.
class ProbeWindow : public QWidget {
 public:
  std::atomic<bool> served{true};

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) served.store(true);
    return QWidget::event(e);
  }
};

// Runs a step under the probe; gives the longest wait of a paint request.
double LongestGapMs(ProbeWindow& probe, const std::function<void()>& step, double& totalMs) {
  std::atomic<bool> stop{false};
  std::atomic<long long> longestUs{0};
  probe.served.store(true);
  std::thread poster([&] {
    using Clock = std::chrono::steady_clock;
    while (!stop.load()) {
      probe.served.store(false);
      const auto posted = Clock::now();
      QCoreApplication::postEvent(&probe, new QEvent(QEvent::UpdateRequest));
      while (!probe.served.load() && !stop.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
      const long long us =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - posted).count();
      if (probe.served.load() && us > longestUs.load()) longestUs.store(us);
      if (!probe.served.load()) {  // the step ended first: its wait counts too
        if (us > longestUs.load()) longestUs.store(us);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  QElapsedTimer clock;
  clock.start();
  step();
  totalMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  stop.store(true);
  poster.join();
  QCoreApplication::sendPostedEvents(&probe, QEvent::UpdateRequest);
  return static_cast<double>(longestUs.load()) / 1000.0;
}

struct Session {
  testing::TempDir dir{true};
  testing::RecordingMessageSink sink;
  SilentPlayer player;
  ProbeWindow probe;
  std::unique_ptr<ui::TMainForm> main;
  std::unique_ptr<ui::TOrvexForm> analysis;
  ui::MainFormServices services;

  Session() {
    SetUnattendedWindows(true);
    for (const char* name : {"OL5.dat", "OL6.dat", "wav"})
      fs::copy_file(fs::path(ORVEX_SOURCE_DIR) / "data" / name, dir.path() / name);
    WriteSetting(dir.file("set.ini"), "Info_Chart", "NotForMe");
    WriteSetting(dir.file("set.ini"), "isFFM", "0");
    WriteSetting(dir.file("set.ini"), "LstLoto", "0");
    services.programFolder = dir.path().string();
    services.player = &player;
    services.openUrl = [](const QUrl&) { return true; };
    services.quit = [] {};
    services.splashWait = [](int) {};
    probe.resize(8, 8);
    probe.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

Session& TheSession() {
  static Session* s = new Session();  // lives until the process ends
  return *s;
}

void Report(benchmark::State& state, const std::function<void()>& step) {
  Session& s = TheSession();
  double total = 0.0, gap = 0.0;
  for (auto _ : state) gap = LongestGapMs(s.probe, step, total);
  state.counters["gap_ms"] = gap;
  state.counters["total_ms"] = total;
}

void BM_StartUp(benchmark::State& state) {
  Session& s = TheSession();
  Report(state, [&] {
    s.main = std::make_unique<ui::TMainForm>(s.services);
    s.main->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  });
  s.analysis = std::make_unique<ui::TOrvexForm>(*s.main, s.main.get());
}
BENCHMARK(BM_StartUp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainGameSwitchToLoto6(benchmark::State& state) {
  Session& s = TheSession();
  Report(state, [&] {
    s.main->ShowDrawTable(1);
    QApplication::processEvents();
  });
}
BENCHMARK(BM_MainGameSwitchToLoto6)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalysisShowAndGameSwitchToMiniLoto(benchmark::State& state) {
  Session& s = TheSession();
  s.analysis->show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  Report(state, [&] {
    s.analysis->sbOpnClick(0);
    QApplication::processEvents();
  });
  s.analysis->sbOpnClick(1);
}
BENCHMARK(BM_AnalysisShowAndGameSwitchToMiniLoto)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click on a ball button of the analysis window as large as the screen's
// free area. Arguments: the game switched to (0 MiniLoto, 1 Loto6), the
// almanac factors (0 without, 1 with).
void BM_AnalysisBallButtonClick(benchmark::State& state) {
  Session& s = TheSession();
  ui::TOrvexForm& a = *s.analysis;
  const int game = static_cast<int>(state.range(0));
  if (a.cbDivine->isChecked() != (state.range(1) != 0)) a.cbDivine->click();
  const QRect area = a.screen()->availableGeometry();
  a.move(area.topLeft());
  a.resize(area.size());
  if (a.Game() == game) (game == 1 ? a.sbOpn5 : a.sbOpn6)->click();
  bench::ServeFor(100);
  bench::ClickFigures f;
  double total = 0.0, gap = 0.0;
  for (auto _ : state)
    gap = LongestGapMs(s.probe, [&] { f = bench::TimedClick(game == 1 ? a.sbOpn6 : a.sbOpn5); }, total);
  state.counters["gap_ms"] = gap;
  state.counters["settle_ms"] = f.settleMs;
  state.SetLabel(bench::ScreenLabel());
  // The runs below start from Loto6 without the almanac factors.
  if (a.cbDivine->isChecked()) a.cbDivine->click();
  if (a.Game() != 1) a.sbOpnClick(1);
}
BENCHMARK(BM_AnalysisBallButtonClick)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"game", "almanac"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BRunLoto6(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.analysis->cbB->isChecked()) s.analysis->cbB->click();
  Report(state, [&] {
    s.analysis->sbOrvex3Click();
    QApplication::processEvents();
  });
  s.analysis->sbToFactorClick();
}
BENCHMARK(BM_BRunLoto6)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Loto6 store without almanac factors of the history without its last
// draw, written into the program folder.
void BuildStoreOneBehind() {
  QuietAnalysisHost quiet;
  quiet.tables = testing::ShippedDrawTables();
  quiet.tables[1].pop_back();
  AnalysisContext ctx;
  ctx.host = &quiet;
  ctx.inputs.game = 1;
  ctx.inputs.ffm = true;
  ctx.inputs.batchMode = true;
  testing::SetDrawHistories(ctx.state, quiet.tables);
  BuildFactorScreen(ctx, 1);
  RunAnalysis(ctx);
}

void BM_StoreExtensionByOneWindowLoto6(benchmark::State& state) {
  Session& s = TheSession();
  BuildStoreOneBehind();
  if (!s.analysis->cbBF->isChecked()) s.analysis->cbBF->click();
  Report(state, [&] {
    s.analysis->sbOrvex3Click();
    QApplication::processEvents();
  });
  s.analysis->sbToFactorClick();
}
BENCHMARK(BM_StoreExtensionByOneWindowLoto6)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmRunLoto6(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.analysis->cbBF->isChecked()) s.analysis->cbBF->click();
  Report(state, [&] {
    s.analysis->sbOrvex3Click();
    QApplication::processEvents();
  });
  s.analysis->sbToFactorClick();
}
BENCHMARK(BM_FfmRunLoto6)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
