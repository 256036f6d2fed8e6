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

// A batch never aborts for a display: one named but not there falls back to
// offscreen; an explicit platform and a start without the batch word are
// left to Qt.
TEST(BatchStart, PlatformsOfABatch) {
  struct Case {
    bool batch;
    std::map<std::string, std::string> env;
    std::string platforms;
  };
  const Case cases[] = {
      {true, {}, "offscreen"},
      {true, {{"DISPLAY", ":0"}}, "xcb;offscreen"},
      {true, {{"WAYLAND_DISPLAY", "wayland-0"}}, "wayland;offscreen"},
      {true, {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "xcb;wayland;offscreen"},
      {true,
       {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
       "wayland;xcb;offscreen"},
      {true, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "offscreen"},  // set but empty names nothing
      {true, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":0"}}, ""},
      {false, {}, ""},
      {false, {{"DISPLAY", ":0"}}, ""},
  };
  for (const Case& c : cases) {
    const EnvLookup env = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(BatchPlatforms(c.batch, env), c.platforms) << c.batch << " " << c.env.size();
  }
  const EnvLookup x11 = [](const char* name) -> const char* {
    return std::string(name) == "DISPLAY" ? ":0" : nullptr;
  };
  EXPECT_EQ(NoDisplayNotice(x11),
            "orvex-loto: no display can be opened (DISPLAY=:0, WAYLAND_DISPLAY not set); the windows need a "
            "desktop session, or a virtual display (xvfb-run -a ./orvex-loto); the batch run (Nerk) needs none");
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
