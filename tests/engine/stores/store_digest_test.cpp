// The bytes of whole back/forward-test stores, pinned by their SHA-256: every
// store of a 120-draw prefix of the shipped histories (both games, almanac
// factors off and on), built as `orvex_analyze --build --draws 120` builds it.
// Speed work on the fit, the picks or the tests must leave them unchanged; a
// changed digest means changed results (the first window of each also goes
// through the regression's failure report).
#include <gtest/gtest.h>

#include <string>

#include "core/files/atomic_file.h"
#include "engine/context/analysis_host.h"
#include "engine/draw_fixture.h"
#include "engine/factors/factor_screen.h"
#include "engine/factors/factor_tables.h"
#include "engine/methods/ffm_method.h"
#include "engine/regression/stepwise_regression.h"
#include "engine/stores/bf_store.h"
#include "sha256.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(StoreDigest, Sha256IsBuiltIn) {
  EXPECT_EQ(testing::Sha256Hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(testing::Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(testing::Sha256Hex(std::string(56, 'a')),  // the length spills into a second block
            "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
}

TEST(StoreDigest, StoresOfAShortHistoryKeepTheirBytes) {
  struct Case {
    int game;
    bool divine;
    const char* sha256;
  };
  const Case cases[] = {
      {0, false, "b3c4f5972f4374da9c39d740d5f75c65743261618167c0259bfdc9777daca800"},
      {0, true, "e2611485829ba3939c7b7c617c8cd05fc7f654a2c0bcd576d94cbf7cacd90b6c"},
      {1, false, "610ddba863468b90b05fc48cbd82da40cd3ac4cf369eb56acb2bd1277c300fb3"},
      {1, true, "901b344c7c5783a2e5883d0c3d4d813ab40360653cdce753c0344ada17406be9"},
  };
  testing::TempDir dir(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(BfFileName(c.game, c.divine));
    MulRegErrorSuppressed = false;
    QuietAnalysisHost host;
    host.tables = testing::ShippedDrawTables();
    host.tables[c.game].resize(120);
    AnalysisContext ctx;
    ctx.host = &host;
    ctx.inputs.game = c.game;
    ctx.inputs.ffm = true;
    ctx.inputs.divine = c.divine;
    ctx.inputs.batchMode = true;
    testing::SetDrawHistories(ctx.state, host.tables);
    BuildFactorScreen(ctx, c.game);
    ctx.state.DrawHistory[c.game] = host.tables[c.game];
    ComputeFactorTables(ctx);
    DropIncompleteRows(ctx);
    BfStore store;
    std::string name;
    BfRanking ranking;
    ASSERT_GT(LoadUpdateBfFile(ctx, store, name, ranking), 0);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(name, bytes));
    EXPECT_EQ(testing::Sha256Hex(bytes), c.sha256);
  }
  MulRegErrorSuppressed = false;
}

}  // namespace
}  // namespace orvex
