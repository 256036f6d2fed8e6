#include "core/batch/batch_start.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvex {
namespace {

TEST(BatchStart, CommandLines) {
  struct Case {
    std::vector<const char*> args;  // after the program name
    int current;                    // BatchGame before the start
    bool batch;
    int batchGame;
  };
  const Case cases[] = {
      {{}, 0, false, 0},
      {{"Nerk"}, 0, true, 0},
      {{"Nerk", "5"}, 0, true, 5},
      {{"Nerk", "6"}, 0, true, 6},
      {{"Nerk", "7"}, 0, true, 0},   // both games
      {{"Nerk", "7"}, 6, true, 6},   // any other word keeps the value
      {{"Nerk", " 5"}, 0, true, 0},  // exactly "5"
      {{"nerk", "5"}, 0, false, 0},  // another letter case starts normally
      {{"NERK"}, 0, false, 0},
      {{"Nerkx"}, 0, false, 0},
      {{"5", "Nerk"}, 0, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"orvex-loto"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const BatchStart s = ParseBatchStart(static_cast<int>(argv.size()), argv.data(), c.current);
    std::string shown;
    for (const char* a : c.args) shown += std::string(" ") + a;
    EXPECT_EQ(s.batch, c.batch) << shown;
    EXPECT_EQ(s.batchGame, c.batchGame) << shown;
  }
}

TEST(BatchStart, OffscreenOnlyForABatchWithoutAnyDisplay) {
  struct Case {
    bool batch;
    std::map<std::string, std::string> env;
    bool offscreen;
  };
  const Case cases[] = {
      {true, {}, true},
      {true, {{"DISPLAY", ":0"}}, false},
      {true, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
      {true, {{"QT_QPA_PLATFORM", "xcb"}}, false},
      {true, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},  // set but empty names nothing
      {false, {}, false},
  };
  for (const Case& c : cases) {
    const EnvLookup env = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(BatchNeedsOffscreenPlatform(c.batch, env), c.offscreen)
        << c.batch << " " << c.env.size();
  }
  EXPECT_TRUE(NobodyCanAnswer("offscreen"));
  EXPECT_TRUE(NobodyCanAnswer("minimal"));
  EXPECT_FALSE(NobodyCanAnswer("xcb"));
  EXPECT_FALSE(NobodyCanAnswer("wayland"));
}

TEST(BatchStart, ExitCodes) {
  struct Case {
    BatchReport report;
    int code;
  };
  const Case cases[] = {
      {{false, false, 0, true}, 0},
      {{false, false, 0, false}, 2},   // batch condition not met
      {{false, false, -1, true}, 4},   // results from the data at hand
      {{false, false, -2, true}, 4},
      {{false, false, -3, true}, 4},
      {{false, false, -3, false}, 2},  // no result file written
      {{false, false, 1, true}, 1},    // a data file missing
      {{false, true, -3, true}, 1},    // 1 wins over 4
      {{false, true, 0, false}, 1},    // and over 2
      {{true, true, 1, false}, 3},     // another run holds the folder
  };
  for (const Case& c : cases)
    EXPECT_EQ(BatchExitCode(c.report), c.code)
        << c.report.otherBatchRunning << c.report.failed << " " << c.report.collectionResult << " "
        << c.report.batchRan;
}

}  // namespace
}  // namespace orvex
