/*
 * Covers running a child process, reading nmcli's terse output and exit codes, and the dial-up
 * backend built on them. The backend tests hand in a runner that records each argument vector and
 * returns canned results, so neither NetworkManager nor a modem is needed. Handles tie the calls
 * together: ActiveConnections or Dial gives one out, HangUp takes it back, and the recorded
 * vectors show which connection name it led to.
 */
#include "platform/dialup.h"

#include <gtest/gtest.h>

#include "core/text/cp932.h"

#include <chrono>
#include <map>

namespace orvex {
namespace {

TEST(RunProcess, PassesArgumentsWithoutAShellAndCanBeStopped) {
  // printf reuses its format for each remaining argument, so the bars mark the argument borders.
  // "a b" stays one argument, and $(id) and the backquotes come out as plain text because no shell
  // has expanded them.
  ProcessResult r = RunProcess({"printf", "%s|", "a b", "$(id);`id`", "-x"}, nullptr, 5000);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "a b|$(id);`id`|-x|");

  // A program that cannot be found is told by started being false, not by an exit code.
  EXPECT_FALSE(RunProcess({"no-such-program-orvex"}, nullptr, 5000).started);

  auto start = std::chrono::steady_clock::now();
  int asked = 0;
  // The callback answers true twice and false at the third call, which has to end the sleep. The 5
  // second bound below tells a real stop from a sleep that simply ran its 10 seconds.
  ProcessResult s = RunProcess({"sleep", "10"}, [&] { return ++asked < 3; }, 60000);
  EXPECT_TRUE(s.cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Nmcli, TerseLinesTypesAndErrorCodes) {
  // After C++ unescaping the input is My\:ISP:gsm. The escaped colon belongs to the name; the bare
  // one separates the fields.
  EXPECT_EQ(SplitNmcliTerse("My\\:ISP:gsm"), (std::vector<std::string>{"My:ISP", "gsm"}));
  // Two trailing colons mean two empty fields, which are kept so that field positions stay fixed.
  EXPECT_EQ(SplitNmcliTerse("a\\\\b::"), (std::vector<std::string>{"a\\b", "", ""}));
  EXPECT_TRUE(IsDialupConnectionType("gsm"));
  EXPECT_TRUE(IsDialupConnectionType("pppoe"));
  EXPECT_FALSE(IsDialupConnectionType("802-11-wireless"));
  EXPECT_FALSE(IsDialupConnectionType("vpn"));

  struct Case {
    ProcessResult r;
    int code;
  };
  // The values are started, cancelled, exit code and output. Exit code 4 stands here with three
  // different results, so the message text has to decide between them.
  for (const Case& c : std::vector<Case>{
           {{true, false, 0, ""}, 0},
           {{false, false, -1, ""}, kDialServiceDown},
           {{true, true, -1, ""}, kDialCancelled},
           {{true, false, 4, "Error: device ttyUSB0 is busy"}, kDialBusy},
           {{true, false, 3, "Error: Timeout expired"}, kDialNoAnswer},
           {{true, false, 8, "Error: NetworkManager is not running."}, kDialServiceDown},
           {{true, false, 10, "Error: unknown connection 'x'."}, kDialNoEntry},
           {{true, false, 4, "Error: no suitable device found"}, kDialNoDevice},
           {{true, false, 4, "Error: activation failed"}, kDialActivationFailed}}) {
    EXPECT_EQ(DialErrorFromNmcli(c.r), c.code) << c.r.output;
  }
}

TEST(Nmcli, BackendListsOnlyDialupConnectionsAndDialsByArgumentVector) {
  std::vector<std::vector<std::string>> calls;
  std::map<std::string, ProcessResult> replies = {
      {"general", {true, false, 0, "running\n"}},
      {"show", {true, false, 0, "Home WiFi:802-11-wireless\nMobile\\: docomo:gsm\nDSL;rm -rf:pppoe\n"}},
      {"--active", {true, false, 0, "Home WiFi:802-11-wireless\nMobile\\: docomo:gsm\n"}},
      {"IP4.ADDRESS", {true, false, 0, "10.20.30.40/32\n"}},
      {"up", {true, false, 0, ""}},
      {"down", {true, false, 0, ""}},
  };
  NmcliDialupBackend nm([&](const std::vector<std::string>& argv, const DialupBackend::KeepGoing&,
                            int) {
    calls.push_back(argv);
    // "show" is passed over in the search so that a more telling word in the same vector, such as
    // "--active", can win. A vector with no other known word gets the full listing.
    for (const auto& a : argv) {
      if (replies.count(a) && a != "show") return replies[a];
    }
    return replies["show"];
  });
  EXPECT_TRUE(nm.Available());
  // The Wi-Fi entry is dropped by its type, and the escaped colon in the other name is unescaped.
  EXPECT_EQ(nm.EntryNames(), (std::vector<std::string>{"Mobile: docomo", "DSL;rm -rf"}));
  std::uint64_t handle = 0;
  std::string ip;
  EXPECT_EQ(nm.ActiveConnections(handle, ip), 1);
  EXPECT_EQ(ip, "10.20.30.40");
  EXPECT_NE(handle, 0u);
  std::uint64_t dialled = 0;
  // The name holds a blank and a semicolon and still has to travel as one argument.
  EXPECT_EQ(nm.Dial("DSL;rm -rf", dialled, nullptr), 0);
  EXPECT_EQ(calls.back(),
            (std::vector<std::string>{"nmcli", "--wait", "90", "connection", "up", "id", "DSL;rm -rf"}));
  nm.HangUp(dialled);
  EXPECT_EQ(calls.back(),
            (std::vector<std::string>{"nmcli", "connection", "down", "id", "DSL;rm -rf"}));
  // The handle from ActiveConnections still leads to its own name after another connection was
  // dialled and hung up.
  nm.HangUp(handle);
  EXPECT_EQ(calls.back().back(), "Mobile: docomo");
}

// nmcli speaks UTF-8, the program CP932: names are converted both ways at the
// backend, and a name that does not come back unchanged from CP932 is not
// offered (it could be neither stored nor dialled by that name).
TEST(Nmcli, ConnectionNamesAreCp932InsideAndUtf8TowardsNmcli) {
  struct Case {
    std::string utf8;  // as nmcli lists it
    bool listed;
  };
  for (const Case& c : std::vector<Case>{
           {"ISP\\~1", true},
           {"モバイル接続", true},
           {"ﾓﾊﾞｲﾙ", true},
           {"phone 📱", false},                 // an emoji: no CP932 character
           {"あ\xE3\x80\x9Cい", false},         // U+301C comes back as U+FF5E
       }) {
    SCOPED_TRACE(c.utf8);
    std::string terse;
    // Escapes the name as nmcli's terse output does: ISP\~1 is listed as ISP\\~1.
    for (char ch : c.utf8) {
      if (ch == '\\' || ch == ':') terse += '\\';
      terse += ch;
    }
    const std::string listing = "Home WiFi:802-11-wireless\n" + terse + ":gsm\n";
    std::vector<std::vector<std::string>> calls;
    NmcliDialupBackend nm([&](const std::vector<std::string>& argv,
                              const DialupBackend::KeepGoing&, int) {
      calls.push_back(argv);
      if (argv.back() == "show" || argv.back() == "--active") {
        return ProcessResult{true, false, 0, listing};
      }
      // A vector with -g as its first option is the address query; dialling and hanging up get an
      // empty success.
      return ProcessResult{true, false, 0, argv[1] == "-g" ? "10.0.0.1/32\n" : ""};
    });
    const std::string name = cp932::FromUtf8(c.utf8);
    EXPECT_EQ(nm.EntryNames(),
              c.listed ? std::vector<std::string>{name} : std::vector<std::string>{});

    // The active one is counted and asked for its address by nmcli's own name.
    std::uint64_t active = 0;
    std::string ip;
    EXPECT_EQ(nm.ActiveConnections(active, ip), 1);
    // The address query comes last and ends with the connection's name, which must be the UTF-8
    // original. For the unlisted names a way back from CP932 would give a different name and miss
    // the connection.
    EXPECT_EQ(calls.back().back(), c.utf8);
    EXPECT_EQ(ip, "10.0.0.1");
    nm.HangUp(active);
    EXPECT_EQ(calls.back(),
              (std::vector<std::string>{"nmcli", "connection", "down", "id", c.utf8}));
    // An unlisted name can be active and be hung up through its handle, but there is no CP932 name
    // to dial it by.
    if (!c.listed) continue;

    std::uint64_t dialled = 0;
    EXPECT_EQ(nm.Dial(name, dialled, nullptr), 0);
    EXPECT_EQ(calls.back(),
              (std::vector<std::string>{"nmcli", "--wait", "90", "connection", "up", "id", c.utf8}));
    EXPECT_EQ(dialled, active);  // the same connection, the same handle
    nm.HangUp(dialled);
    EXPECT_EQ(calls.back().back(), c.utf8);
  }
}

}  // namespace
}  // namespace orvex
