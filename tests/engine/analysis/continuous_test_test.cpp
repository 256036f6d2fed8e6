#include "engine/analysis/continuous_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw_fixture.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_screen.h"
#include "engine/recording_host.h"
#include "engine/stores/store_sums.h"
#include "recording_message_sink.h"
#include "test_support.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The window closed from the test's hook: cancellation asked once the given
// number of runs has been made.
class ClosableHost : public testing::RecordingHost {
 public:
  int closeAfterRuns = -1;
  int runs = 0;
  bool CancelRequested() const override { return closeAfterRuns >= 0 && runs >= closeAfterRuns; }
};

// Records the windows and the tag of every run, and counts them for the host.
class RecordingControls : public EngineBatchControls {
 public:
  RecordingControls(AnalysisContext& ctx, ClosableHost& host) : EngineBatchControls(ctx), ctx_(ctx), host_(host) {}
  std::vector<std::string> runs;
  AnalysisRunStatus ClickRun() override {
    std::string windows;
    for (int n : ctx_.state.FactorWindows) windows += std::to_string(n) + " ";
    runs.push_back(ctx_.inputs.testTag + ": " + windows + (ctx_.inputs.busy ? "" : "not busy"));
    const AnalysisRunStatus status = EngineBatchControls::ClickRun();
    ++host_.runs;
    return status;
  }

 private:
  AnalysisContext& ctx_;
  ClosableHost& host_;
};

// [FFM] on the first 48 MiniLoto draws, the user's stores in the folder.
struct TestFixture {
  testing::TempDir dir{true};
  testing::RecordingMessageSink sink;
  ClosableHost host;
  AnalysisContext ctx;
  TestFixture() {
    host.tables = testing::ShippedDrawTables();
    host.tables[0].resize(48);
    ctx.host = &host;
    ctx.inputs.ffm = true;
    testing::SetDrawHistories(ctx.state, host.tables);
    BuildFactorScreen(ctx, 0);
    WriteFileBytes("bf5n.dat", "user store n");
    WriteFileBytes("bf5y.dat", "user store y");
  }
};

TEST(ContinuousTest, RunsEverySetAndLeavesTheUserStoresByteIdentical) {
  TestFixture f;
  WriteFileBytes("bf5n.dat.sum", "user sums n");
  RecordingControls controls(f.ctx, f.host);
  ASSERT_TRUE(RunContinuousTest(f.ctx, controls));
  ASSERT_EQ(controls.runs.size(), 24u);
  // Each set's first pass uses its windows; the second pass, after the
  // almanac toggle rebuilt the factor screen, the game's own.
  EXPECT_EQ(controls.runs[0], "n0L0: 2 4 8 ");
  EXPECT_EQ(controls.runs[3], "y0L0: 2 4 8 16 ");
  EXPECT_EQ(controls.runs[6], "n1L0: 2 8 32 ");
  EXPECT_EQ(controls.runs[9], "y1L0: 2 4 8 16 ");
  EXPECT_EQ(controls.runs[23], "y3L2: 2 4 8 16 ");
  EXPECT_FALSE(f.ctx.inputs.divine);  // toggled an even number of times
  EXPECT_FALSE(f.ctx.inputs.busy);

  EXPECT_EQ(ReadFileBytes("bf5n.dat"), "user store n");
  EXPECT_EQ(ReadFileBytes("bf5y.dat"), "user store y");
  EXPECT_FALSE(fs::exists("bf5n.dat.keep"));
  // Each checksum file went with its store: the user's back, the test's own
  // removed where the user had none.
  EXPECT_EQ(ReadFileBytes("bf5n.dat.sum"), "user sums n");
  EXPECT_FALSE(fs::exists("bf5y.dat.sum"));
  EXPECT_FALSE(fs::exists("bf5n.dat.keep.sum"));
  // The runs' stores kept under the set number with their checksum files,
  // and the result cells.
  for (const char* kept : {"bf5n.dat0", "bf5y.dat0", "bf5n.dat2"}) {
    const auto sums = ReadStoreSums(kept);
    ASSERT_TRUE(sums) << kept;
    EXPECT_EQ(sums->back().store, Checksum64(ReadFileBytes(kept))) << kept;
  }
  EXPECT_FALSE(ReadFileBytes("n0L0").empty());
  EXPECT_TRUE(fs::exists("y3L2"));
}

TEST(ContinuousTest, WindowClosedAfterTheFirstAnalysisAndALeftOverBackup) {
  {
    TestFixture f;
    f.host.closeAfterRuns = 1;
    RecordingControls controls(f.ctx, f.host);
    EXPECT_TRUE(RunContinuousTest(f.ctx, controls));
    EXPECT_EQ(controls.runs.size(), 1u);
    EXPECT_EQ(ReadFileBytes("bf5n.dat"), "user store n");
    EXPECT_EQ(ReadFileBytes("bf5y.dat"), "user store y");
    EXPECT_FALSE(f.ctx.inputs.busy);
  }
  {
    TestFixture f;
    WriteFileBytes("bf5y.dat.keep", "earlier");
    RecordingControls controls(f.ctx, f.host);
    EXPECT_FALSE(RunContinuousTest(f.ctx, controls));
    EXPECT_TRUE(controls.runs.empty());
    EXPECT_EQ(f.sink.shown.size(), 1u);
    EXPECT_EQ(ReadFileBytes("bf5n.dat"), "user store n");
  }
}

}  // namespace
}  // namespace orvex
