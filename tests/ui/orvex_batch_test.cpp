// The analysis window's batch run, its probe, the clipboard copy, the hidden
// CSV file and the hidden continuous test, on short real histories.
#include "engine/regression/stepwise_regression.h"
#include "ui/orvex_batch.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <regex>

#include "core/batch/batch_session.h"
#include "core/batch/run_locks.h"
#include "engine/analysis/batch_run.h"
#include "engine/factors/factor_export.h"
#include "orvex_form_fixture.h"
#include "platform/qt/qt_text.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using testing::OrvexFormFixture;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

std::vector<std::string> FileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The result file's lines: 1..8 distinct, in byte order, each "N,y/m/d," and
// the game's count of "%2d" numbers, ended by CR LF.
void ExpectResultFile(const std::string& file, const lottbl& next, int numbers) {
  const std::string bytes = ReadFileBytes(file);
  const std::vector<std::string> lines = FileLines(bytes);
  EXPECT_GE(lines.size(), 1u) << file;
  EXPECT_LE(lines.size(), 8u) << file;
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << bytes;
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << bytes;
  const std::regex shape("^" + std::to_string(next.drawNo) + "," + std::to_string(next.year) + "/" +
                         std::to_string(next.month) + "/" + std::to_string(next.day) +
                         R"(,( \d|\d\d)(,( \d|\d\d)){)" + std::to_string(numbers - 1) + "}\r$");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << file << ": " << line;
}

struct BatchFixture : OrvexFormFixture {
  explicit BatchFixture(int miniLotoDraws = 48, int loto6Draws = 42) {
    mainWindow.tables[0].resize(miniLotoDraws);
    mainWindow.tables[1].resize(loto6Draws);
    CurrentBatchReport() = {};
    MulRegErrorSuppressed = false;  // a batch's answer switches it off for the process
    form = std::make_unique<ui::TOrvexForm>(mainWindow);
    form->SetSleeper([this](int ms) { sleeps.push_back(ms); });
    form->BatchProbe = [this] { ui::OrvexBatchProbe(*form); };
  }
  ~BatchFixture() {
    CurrentBatchReport() = {};
    MulRegErrorSuppressed = false;
  }
};

TEST(OrvexBatch, ProbeWithTheLockHeldRunsEveryMethodAndCloses) {
  BatchFixture f;
  HeldFileLock scheduler;  // as "flock kv_auto.lock ./orvex-loto Nerk"
  ASSERT_EQ(scheduler.Acquire("kv_auto.lock"), HeldFileLock::Result::Held);
  f.form->SetBatchMode(true);
  f.Show();
  for (int i = 0; i < 5 && f.form->isVisible(); ++i) QApplication::processEvents();
  EXPECT_FALSE(f.form->isVisible());
  EXPECT_FALSE(f.form->BatchMode());
  EXPECT_TRUE(CurrentBatchReport().batchRan);
  EXPECT_EQ(BatchExitCode(CurrentBatchReport()), 0);
  const AnalysisState& s = f.form->Context().state;
  ExpectResultFile("miniloto.csv", s.NextDraw[0], 5);
  ExpectResultFile("loto6.csv", s.NextDraw[1], 6);
  // The short Loto6 history makes fits of its store builds fail: the
  // regression's box and its question reach the batch's sink once for the
  // whole run (the question answered Yes); a window without a record is no
  // failed analysis, so the exit code stays 0.
  ASSERT_EQ(f.sink.shown.size(), 2u);
  EXPECT_EQ(f.sink.shown[0], "MULREG ERROR(insufficient data or some exception)");
  EXPECT_EQ(cp932::ToUtf8(f.sink.shown[1]).substr(0, 15), "この起動中");
  EXPECT_TRUE(fs::exists("bf5n.dat") && fs::exists("bf6y.dat"));
}

TEST(OrvexBatch, TooFewDrawsGiveEmptyFilesAndOneGameOnlyItsFile) {
  {
    BatchFixture f(40, 42);  // 23 usable MiniLoto draws: every analysis fails
    f.form->BatchGame = 5;
    f.Show();
    f.form->SetBatchMode(true);
    ui::RunOrvexBatch(*f.form);
    QApplication::processEvents();
    EXPECT_FALSE(f.form->isVisible());
    ASSERT_TRUE(fs::exists("miniloto.csv"));
    EXPECT_EQ(fs::file_size("miniloto.csv"), 0u);
    EXPECT_FALSE(fs::exists("loto6.csv"));
    // The messages of the failed analyses went to the sink, none to a box.
    EXPECT_EQ(f.sink.shown.size(), 8u);
  }
  fs::remove("miniloto.csv");
  {
    BatchFixture f(40, 42);
    f.form->BatchGame = 6;
    f.Show();
    ui::RunOrvexBatch(*f.form);
    EXPECT_FALSE(fs::exists("miniloto.csv"));
    ExpectResultFile("loto6.csv", f.form->Context().state.NextDraw[1], 6);
  }
}

// Someone closes the window during the batch (a run with a display): the
// files of the games not finished are missing, so the batch fails (exit 1),
// with a word in the log; it is not "batch condition not met" (2).
TEST(OrvexBatch, AWindowClosedDuringTheBatchFailsIt) {
  BatchFixture f;
  f.Show();
  f.form->SetBatchMode(true);
  QTimer::singleShot(0, f.form.get(), [&] { f.form->close(); });  // served inside the first run
  ui::RunOrvexBatch(*f.form);
  for (int i = 0; i < 5 && f.form->isVisible(); ++i) QApplication::processEvents();
  EXPECT_FALSE(f.form->isVisible());
  EXPECT_FALSE(fs::exists("miniloto.csv"));
  EXPECT_FALSE(fs::exists("loto6.csv"));
  EXPECT_EQ(BatchExitCode(CurrentBatchReport()), 1);
  // Before the close is served a store fit may have reported its failure;
  // the runs refused after the close are no missing analyses.
  ASSERT_FALSE(f.sink.shown.empty());
  EXPECT_NE(f.sink.shown.back().find(" miniloto.csv loto6.csv"), std::string::npos) << f.sink.shown.back();
  for (const std::string& shown : f.sink.shown)
    EXPECT_EQ(cp932::ToUtf8(shown).find("予想を出せませんでした"), std::string::npos);
}

TEST(OrvexBatch, ProbeWithoutTheLockClosesAtOnceWhereNoOneCanAnswer) {
  BatchFixture f;
  f.form->SetBatchMode(true);
  f.Show();
  QApplication::processEvents();
  EXPECT_FALSE(f.form->isVisible());
  EXPECT_FALSE(fs::exists("miniloto.csv"));
  EXPECT_FALSE(CurrentBatchReport().batchRan);
  EXPECT_EQ(BatchExitCode(CurrentBatchReport()), 2);

  // Without the batch flag the window waits for the user, lock or not.
  BatchFixture plain;
  HeldFileLock scheduler;
  ASSERT_EQ(scheduler.Acquire("kv_auto.lock"), HeldFileLock::Result::Held);
  plain.Show();
  QApplication::processEvents();
  EXPECT_TRUE(plain.form->isVisible());
  EXPECT_FALSE(fs::exists("miniloto.csv"));
}

TEST(OrvexBatch, ClipboardCopiesAndTheHiddenCsvFile) {
  BatchFixture f;
  ui::TOrvexForm& w = f.Show();
  ui::AttachOrvexBatch(w);
  const auto& grid = w.Context().window.GridCopy;
  ASSERT_GT(grid.size(), 10u);
  for (const bool csv : {true, false}) {
    (csv ? w.CSV1 : w.TSV1)->trigger();
    const std::string text = FromQ(QGuiApplication::clipboard()->text());
    EXPECT_EQ(text, FactorTableClipboardText(grid, csv));
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find(csv ? ',' : '\t'), std::string::npos);
    ASSERT_FALSE(f.sink.shown.empty());
    EXPECT_EQ(f.sink.shown.back(), ClipboardCopiedMessage(csv));
  }

  w.sbSave->click();  // hidden, clicked by code
  const std::string path = (fs::current_path() / "Text" / "L3Orv.csv").string();
  EXPECT_EQ(w.Context().window.CsvPath, path);
  const std::string bytes = ReadFileBytes(path);
  std::string firstLine;
  for (std::size_t c = 0; c < grid[0].size(); ++c) firstLine += (c ? "," : "") + grid[0][c];
  EXPECT_EQ(bytes.substr(0, firstLine.size() + 2), firstLine + "\r\n");
  EXPECT_EQ(cp932::ToUtf8(f.sink.shown.back()),
            "CSV形式(カンマ区切り)で、次のファイルへ保存しました。\n\n' " + path + " '");
}

// The main window that closes the analysis window when the second analysis
// takes its table: the window closed from the test's hook after the first
// analysis.
class ClosingMainWindow : public testing::FakeMainWindow {
 public:
  ui::TOrvexForm* form = nullptr;
  int closeAtTake = -1;
  mutable int takes = 0;
  const DrawTable& Tables(int g) const override {
    if (form != nullptr && ++takes == closeAtTake) form->close();
    return FakeMainWindow::Tables(g);
  }
};

TEST(OrvexBatch, ContinuousTestLeavesTheUserStoresByteIdentical) {
  for (const int closeAtTake : {-1, 2}) {
    testing::TempDir dir(true);
    testing::RecordingMessageSink sink;
    SetUnattendedWindows(true);
    ClosingMainWindow main;
    main.tables[0].resize(48);
    ASSERT_TRUE(WriteSetting("set.ini", "isFFM", "1"));
    {
      ui::TOrvexForm w(main);
      w.SetSleeper([](int) {});
      ui::AttachOrvexBatch(w);
      w.show();
      QApplication::processEvents();
      ASSERT_TRUE(w.cbBF->isChecked());
      WriteFileBytes("bf5n.dat", "user store n");
      WriteFileBytes("bf5y.dat", "user store y");
      main.form = &w;
      main.takes = 0;
      main.closeAtTake = closeAtTake;
      w.btTest->click();
      QApplication::processEvents();
      EXPECT_EQ(ReadFileBytes("bf5n.dat"), "user store n") << closeAtTake;
      EXPECT_EQ(ReadFileBytes("bf5y.dat"), "user store y") << closeAtTake;
      EXPECT_FALSE(fs::exists("bf5n.dat.keep"));
      EXPECT_FALSE(w.Busy());
      EXPECT_TRUE(fs::exists("n0L0"));
      EXPECT_EQ(fs::exists("y3L2"), closeAtTake < 0) << closeAtTake;
      EXPECT_EQ(w.isVisible(), closeAtTake < 0);
      main.form = nullptr;
      w.close();
    }
    SetUnattendedWindows(false);
  }
}

}  // namespace
}  // namespace orvex
