#include "engine/methods/ffm_method.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <set>

#include "child_process.h"
#include "core/draws/draw_file.h"
#include "core/draws/lottery.h"
#include "core/files/atomic_file.h"
#include "core/files/store_lock.h"
#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "engine/analysis/analysis_run.h"
#include "engine/context/analysis_host.h"
#include "engine/draw_fixture.h"
#include "engine/factors/factor_catalogue.h"
#include "engine/factors/factor_screen.h"
#include "engine/factors/factor_tables.h"
#include "engine/ffm_fixture.h"
#include "engine/methods/regression_core.h"
#include "engine/methods/results.h"
#include "engine/recording_host.h"
#include "engine/stores/bf_store.h"
#include "engine/stores/store_checks.h"
#include "engine/stores/store_sums.h"
#include "test_support.h"

namespace orvex {
namespace {

using cp932::ToUtf8;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

constexpr int kFirstDrawNo = 101;

// A host that reports the window closed once `cancelAfterPopups` back-test
// pop-ups were shown.
class ClosingHost : public testing::RecordingHost {
 public:
  int cancelAfterPopups = -1;
  bool CancelRequested() const override {
    return cancelAfterPopups >= 0 && static_cast<int>(popups.size()) >= cancelAfterPopups;
  }
};

// Collects log lines and answers nothing.
class LogSink : public MessageSink {
 public:
  std::vector<std::string> lines;
  std::vector<MessageRequest> shown;
  MsgAnswer Show(const MessageRequest& r) override {
    shown.push_back(r);
    return r.nonInteractive;
  }
  void Log(const std::string& line) override { lines.push_back(ToUtf8(line)); }
  int Count(const std::string& part) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(part) != std::string::npos;
    }));
  }
};

struct SinkScope {
  explicit SinkScope(MessageSink* sink) { SetMessageSink(sink); }
  ~SinkScope() { SetMessageSink(nullptr); }
};

// A folder that whoever runs the test cannot write: mode 0555 for its owner,
// and the code under test runs in a child (RunAsWhoCannotWrite) that drops to
// an unprivileged uid when run as root, which ignores modes. Its files are
// made readable for that uid; the mode is given back for the folder's
// removal.
struct ReadOnlyFolder {
  std::filesystem::path path;
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : path(folder) {
    for (const auto& e : std::filesystem::directory_iterator(path)) ::chmod(e.path().c_str(), 0644);
    ::chmod(path.c_str(), 0555);
  }
  ~ReadOnlyFolder() { ::chmod(path.c_str(), 0755); }
};

// The body's code in a child, as an unprivileged uid when run as root; 9
// when the drop fails.
int RunAsWhoCannotWrite(const std::function<int()>& body) {
  return testing::RunInChild([&] {
    if (::geteuid() == 0 && ::setuid(65534) != 0) return 9;
    return body();
  }, 60);
}

// A synthetic MiniLoto history of `rows` usable draws: random factor rows, the
// hit table of the drawn numbers. A longer history with the same seed starts
// with the rows of a shorter one.
void MakeHistory(AnalysisContext& ctx, int rows, int factors, unsigned seed = 11) {
  const int g = 0;
  const int max = HighestNumber(g);
  const int n = MainNumberCount(g);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto& s = ctx.state;
  s.DrawHistory[g].clear();
  s.FactorTable[g].clear();
  s.HitTable[g].clear();
  for (int r = 0; r < rows; ++r) {
    std::vector<int> numbers(max);
    std::iota(numbers.begin(), numbers.end(), 1);
    for (int i = 0; i <= n; ++i) std::swap(numbers[i], numbers[i + rng() % (max - i)]);
    lottbl d{};
    d.game = g;
    d.drawNo = kFirstDrawNo + r;
    d.year = 2013 + r / 300;
    d.month = 1 + (r / 28) % 12;
    d.day = 1 + r % 28;
    d.ymd = d.year * 10000 + d.month * 100 + d.day;
    for (int i = 0; i < n; ++i) d.numbers[i] = numbers[i];
    d.bonus = numbers[n];
    s.DrawHistory[g].push_back(d);
    FactorRow hits(max, 0.0);
    for (int i = 0; i <= n; ++i) hits[numbers[i] - 1] = 1.0;
    s.HitTable[g].push_back(hits);
    FactorRow f(factors);
    for (double& v : f) v = u(rng);
    s.FactorTable[g].push_back(f);
  }
  std::mt19937 next(seed + 1);
  s.NextFactorRow[g].assign(factors, 0.0);
  for (double& v : s.NextFactorRow[g]) v = u(next);
}

struct Fixture {
  testing::TempDir dir{true};
  ClosingHost host;
  AnalysisContext ctx;
  explicit Fixture(int rows, int factors = 6, unsigned seed = 11) {
    MulRegErrorSuppressed = false;
    ctx.host = &host;
    ctx.inputs.game = 0;
    ctx.inputs.ffm = true;
    MakeHistory(ctx, rows, factors, seed);
  }
  ~Fixture() { MulRegErrorSuppressed = false; }
  std::string Name() const { return BfFileName(0, ctx.inputs.divine); }
  std::string File() const { return ReadFileBytes(dir.file(Name())); }
  int Load(BfStore& store, BfRanking& ranking) {
    std::string name;
    const int r = LoadUpdateBfFile(ctx, store, name, ranking);
    EXPECT_EQ(name, Name());
    return r;
  }
  int Load() {
    BfStore store;
    BfRanking ranking;
    return Load(store, ranking);
  }
  int Questions() const {
    int q = 0;
    for (const auto& m : host.messages) {
      const std::string text = ToUtf8(m.text);
      q += text.find("が有りません") != std::string::npos ||
           text.find("が壊れています") != std::string::npos;
    }
    return q;
  }
  int BackTestPopups() const {
    int p = 0;
    for (const auto& m : host.popups) p += ToUtf8(m.caption) == "重回帰分析でバックテスト中";
    return p;
  }
};

// The tables as a window sees them, for the "left as found" checks.
struct Tables {
  DrawTable draws;
  FactorMatrix factors, hits;
  FactorRow next;
  explicit Tables(const AnalysisState& s)
      : draws(s.DrawHistory[0]), factors(s.FactorTable[0]), hits(s.HitTable[0]),
        next(s.NextFactorRow[0]) {}
  bool operator==(const Tables& o) const {
    return draws.size() == o.draws.size() &&
           std::equal(draws.begin(), draws.end(), o.draws.begin(),
                      [](const lottbl& a, const lottbl& b) {
                        return std::memcmp(&a, &b, sizeof a) == 0;
                      }) &&
           factors == o.factors && hits == o.hits && next == o.next;
  }
};

// The forward totals of a MiniLoto record recomputed by hand from its stored
// formula on the rows from `from` on: the five numbers of highest value
// against each draw, priced with the theoretical prizes.
void ExpectForwardTotals(const AnalysisState& s, const bftest& rec, std::size_t from) {
  const double prize[4] = {10046800, 144400, 10000, 1000};
  double balance = 0;
  std::array<int, 5> hits{};
  for (std::size_t r = from; r < s.FactorTable[0].size(); ++r) {
    std::vector<std::pair<double, int>> v;
    for (int i = 0; i < 31; ++i) {
      double x = rec.intercept[i];
      for (int j = 0; j < rec.coefCount[i]; ++j)
        x += rec.coef[i][j] * s.FactorTable[0][r][rec.factorId[i][j]];
      v.push_back({-x, i + 1});
    }
    std::sort(v.begin(), v.end());
    const lottbl& d = s.DrawHistory[0][r];
    int h = 0;
    bool b = false;
    for (int k = 0; k < 5; ++k) {
      const int num = v[k].second;
      h += std::count(d.numbers, d.numbers + 5, num) > 0;
      b = b || num == d.bonus;
    }
    const int cls = h == 5 ? 1 : h == 4 && b ? 2 : h == 4 ? 3 : h == 3 ? 4 : 0;
    balance += (cls ? prize[cls - 1] : 0) - 200;
    if (cls) ++hits[cls - 1];
  }
  EXPECT_EQ(rec.forwardBalance, balance) << rec.lastDrawNo;
  EXPECT_EQ(rec.forwardHits, hits) << rec.lastDrawNo;
}

std::size_t RowAfter(const AnalysisState& s, const bftest& rec) {
  const auto& d = s.DrawHistory[0];
  for (std::size_t r = 0; r < d.size(); ++r)
    if (d[r].drawNo == rec.lastDrawNo) return r + 1;
  ADD_FAILURE() << "no draw " << rec.lastDrawNo;
  return d.size();
}

// A zero-formula record whose intercepts rank the given numbers first.
bftest FixedPickRecord(int lastDrawNo, std::initializer_list<int> first, int forwardClass4) {
  bftest r;
  r.lastDrawNo = lastDrawNo;
  double v = 100;
  for (int num : first) r.intercept[num - 1] = v--;
  r.forwardHits[3] = forwardClass4;
  r.forwardBalance = forwardClass4 * 800.0;
  return r;
}

// ---------------------------------------------------------------------------

TEST(FfmStore, BuildThenExtendIsByteIdenticalToBuildAtOnceAndKeepsTheTables) {
  Fixture atOnce(34);
  atOnce.ctx.inputs.batchMode = true;
  const Tables before(atOnce.ctx.state);
  BfStore store;
  BfRanking ranking;
  ASSERT_EQ(atOnce.Load(store, ranking), 5);  // windows ending at rows 29..33
  EXPECT_TRUE(Tables(atOnce.ctx.state) == before);
  const std::string image = atOnce.File();
  ASSERT_EQ(image.size(), 4 + 5 * kBfRecordSize);
  EXPECT_EQ(image, EncodeBfStore(store));
  EXPECT_EQ(ranking.indices[0], ranking.indices[1]);  // built anew: no former formula
  for (std::size_t i = 0; i < store.size(); ++i) {
    EXPECT_EQ(store[i].lastDrawNo, kFirstDrawNo + 29 + static_cast<int>(i));
    EXPECT_EQ(store[i].game, 0);
    ExpectForwardTotals(atOnce.ctx.state, store[i], RowAfter(atOnce.ctx.state, store[i]));
  }
  EXPECT_EQ(store.back().forwardHits, (std::array<int, 5>{}));  // the last window has no forward test
  EXPECT_EQ(store.back().forwardBalance, 0.0);

  // 31 draws, then one more, then two more.
  Fixture step(31);
  step.ctx.inputs.batchMode = true;
  ASSERT_EQ(step.Load(), 2);
  MakeHistory(step.ctx, 32, 6);
  const Tables at32(step.ctx.state);
  ASSERT_EQ(step.Load(), 1);
  EXPECT_EQ(step.File().size(), 4 + 3 * kBfRecordSize);
  EXPECT_EQ(step.File()[0], 3);
  EXPECT_TRUE(Tables(step.ctx.state) == at32);
  MakeHistory(step.ctx, 34, 6);
  ASSERT_EQ(step.Load(), 2);
  EXPECT_EQ(step.File(), image);
  EXPECT_EQ(step.BackTestPopups(), 0);  // batch: pop-ups are logged, not shown
}

TEST(FfmStore, WindowCountsAtTheEdges) {
  struct Case {
    int rows;
    int expected;
  };
  for (const Case c : {Case{29, 0}, Case{30, 1}, Case{32, 3}}) {
    SCOPED_TRACE(c.rows);
    Fixture f(c.rows);
    f.ctx.inputs.batchMode = true;
    BfStore store;
    BfRanking ranking;
    ASSERT_EQ(f.Load(store, ranking), c.expected);
    ASSERT_EQ(store.size(), static_cast<std::size_t>(c.expected));
    EXPECT_EQ(f.File().size(), 4 + c.expected * kBfRecordSize);
    for (const auto& r : store) ExpectForwardTotals(f.ctx.state, r, RowAfter(f.ctx.state, r));
    // Fewer than three records: the missing ranks stay at record 0.
    for (int k = c.expected; k < kBfRankCount; ++k) {
      EXPECT_EQ(ranking.indices[1][k], 0);
      EXPECT_EQ(ranking.scores[1][k], 0.0);
    }
  }
  // A stored record older than the whole history: only rows - MinRows + 1
  // windows are built, and the record is forward-tested on their draws only.
  Fixture f(31);
  WriteFileBytes(f.dir.file(f.Name()), EncodeBfStore({FixedPickRecord(5, {1, 2, 3, 4, 5}, 0)}));
  BfStore store;
  BfRanking ranking;
  ASSERT_EQ(f.Load(store, ranking), 2);
  ASSERT_EQ(store.size(), 3u);
  ExpectForwardTotals(f.ctx.state, store[0], 29);
}

TEST(FfmStore, UpToDateStoreIsNotWrittenAndKeepsItsFirstRecords) {
  Fixture f(32);
  f.ctx.inputs.batchMode = true;
  ASSERT_EQ(f.Load(), 3);
  const std::string image = f.File();
  // Trailing bytes after the counted records of a store without a checksum
  // file survive: the store is not rewritten.
  std::filesystem::remove(f.dir.file(f.Name() + ".sum"));
  WriteFileBytes(f.dir.file(f.Name()), image + "tail");
  BfStore store;
  BfRanking ranking;
  EXPECT_EQ(f.Load(store, ranking), 0);
  EXPECT_EQ(store.size(), 3u);
  EXPECT_EQ(ranking.indices[1], ranking.indices[0]);
  EXPECT_EQ(ranking.scores[1], ranking.scores[0]);
  EXPECT_EQ(f.File(), image + "tail");
  // A store ahead of the local history counts as up to date too.
  MakeHistory(f.ctx, 31, 6);
  EXPECT_EQ(f.Load(), 0);
  EXPECT_EQ(f.File(), image + "tail");
  EXPECT_EQ(f.BackTestPopups(), 0);
}

TEST(FfmStore, MissingAndDamagedFilesAskAndCountAsEmpty) {
  std::string twoSaysOne = EncodeBfStore({FixedPickRecord(kFirstDrawNo + 29, {1, 2, 3, 4, 5}, 0)});
  twoSaysOne[0] = 2;
  std::string negative = twoSaysOne;
  negative[0] = negative[1] = negative[2] = negative[3] = '\xFB';  // -5
  struct Case {
    const char* what;
    bool exists;
    std::string bytes;
    const char* question;  // how the question starts
  };
  const char* missing = "バック＆フォワードテストファイル(bf5n.dat)が有りません。\n\n";
  const char* damaged = "バック＆フォワードテストファイル(bf5n.dat)が壊れています。\n";
  const Case cases[] = {
      {"missing", false, "", missing},
      {"one byte", true, std::string(1, '\1'), damaged},
      {"three bytes", true, std::string(3, '\1'), damaged},
      {"shorter than its count", true, twoSaysOne, damaged},
      {"negative count", true, negative, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      Fixture f(31);
      if (c.exists) WriteFileBytes(f.dir.file(f.Name()), c.bytes);
      f.host.answers = {MsgAnswer::No};
      BfStore store{bftest{}};
      BfRanking ranking;
      EXPECT_EQ(f.Load(store, ranking), kBfReadFailed);
      EXPECT_TRUE(store.empty());
      EXPECT_EQ(f.Questions(), 1);
      EXPECT_EQ(ToUtf8(f.host.messages[0].text).rfind(c.question, 0), 0u);
      EXPECT_EQ(f.host.messages[0].buttons, MsgButtons::YesNo);
      EXPECT_EQ(std::filesystem::exists(f.dir.file(f.Name())), c.exists);
      if (c.exists) {
        EXPECT_EQ(f.File(), c.bytes);
      }
      // The formula step turns it into its message and leaves the outputs.
      f.host.answers = {MsgAnswer::No};
      f.ctx.state.FfmLastDraw[0] = {7, 8, 9};
      SelectOptimalFormulas(f.ctx);
      EXPECT_EQ(ToUtf8(f.host.messages.back().text),
                "バック＆フォワードテストファイル(bf5n.dat)の読込みに失敗しました。");
      EXPECT_TRUE(f.ctx.state.FfmPicks[0][0].empty());
      EXPECT_EQ(f.ctx.state.FfmLastDraw[0][0], 7);
    }
    {
      // Yes builds from scratch: every record is new, no former formula.
      Fixture f(31);
      if (c.exists) WriteFileBytes(f.dir.file(f.Name()), c.bytes);
      f.host.answers = {MsgAnswer::Yes};
      BfStore store;
      BfRanking ranking;
      EXPECT_EQ(f.Load(store, ranking), 2);
      EXPECT_EQ(f.Questions(), 1);
      EXPECT_EQ(ranking.indices[0], ranking.indices[1]);
      EXPECT_EQ(f.File(), EncodeBfStore(store));
    }
    {
      // Batch mode: no question; a damaged file is logged.
      Fixture f(31);
      if (c.exists) WriteFileBytes(f.dir.file(f.Name()), c.bytes);
      f.ctx.inputs.batchMode = true;
      LogSink sink;
      SinkScope scope(&sink);
      EXPECT_EQ(f.Load(), 2);
      EXPECT_EQ(f.Questions(), 0);
      EXPECT_EQ(sink.Count("バック＆フォワードテストファイル(bf5n.dat)が壊れています: "),
                c.exists ? 1 : 0);
    }
  }
}

TEST(FfmStore, EmptyFilesAndCountsOfZeroAreBuiltWithoutQuestionOrAnnouncement) {
  for (const std::string& bytes : {std::string(), EncodeBfStore({})}) {
    SCOPED_TRACE(bytes.size());
    Fixture f(31);
    WriteFileBytes(f.dir.file(f.Name()), bytes);
    SelectOptimalFormulas(f.ctx);
    EXPECT_EQ(f.Questions(), 0);
    for (const auto& p : f.host.popups) EXPECT_NE(ToUtf8(p.caption), "最適予想式が変更されました。");
    EXPECT_EQ(f.File().size(), 4 + 2 * kBfRecordSize);
    EXPECT_EQ(f.ctx.state.FfmPicks[0][0].size(), 32u);
  }
}

// Stores that cannot be decoded or contradict the history are damaged: never
// extended, rebuilt byte for byte as from scratch, and the log says so. A store
// with a missing window or ahead of the history is kept.
TEST(FfmStore, DamagedStoresAreRebuiltAndValidOnesKept) {
  constexpr int kRows = 40;  // MinRows + 10
  Fixture scratch(kRows);
  scratch.ctx.inputs.batchMode = true;
  BfStore built;
  BfRanking ranking;
  ASSERT_EQ(scratch.Load(built, ranking), 11);
  const std::string image = scratch.File();

  const auto modified = [&](auto change) {
    BfStore store = built;
    change(store);
    return EncodeBfStore(store);
  };
  std::string random(image.size(), '\0');
  std::mt19937 rng(5);
  for (char& c : random) c = static_cast<char>(rng());
  std::string countHigh = image;
  countHigh[0] ^= 0x10;  // 11 -> 27
  std::string countLowered = image;
  countLowered[0] = 6;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case damaged[] = {
      {"cut by one byte", image.substr(0, image.size() - 1)},
      {"random bytes", random},
      {"flipped bit in the count", countHigh},
      {"count lowered by 5", countLowered},
      {"other game", modified([](BfStore& st) { for (bftest& r : st) r.game = 1; })},
      {"last draw number 100", modified([](BfStore& st) { st.back().lastDrawNo = 100; })},
  };
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.what);
    Fixture f(kRows);
    f.ctx.inputs.batchMode = true;
    WriteFileBytes(f.dir.file(f.Name()), c.bytes);
    LogSink sink;
    SinkScope scope(&sink);
    EXPECT_EQ(f.Load(), 11);
    EXPECT_EQ(f.File(), image);
    EXPECT_EQ(sink.Count("バック＆フォワードテストファイル(bf5n.dat)が壊れています: "), 1);
  }
  {
    // Zero length is an empty store: built without a word.
    Fixture f(kRows);
    f.ctx.inputs.batchMode = true;
    WriteFileBytes(f.dir.file(f.Name()), "");
    LogSink sink;
    SinkScope scope(&sink);
    EXPECT_EQ(f.Load(), 11);
    EXPECT_EQ(f.File(), image);
    EXPECT_EQ(sink.Count("壊れています"), 0);
  }
  const Case kept[] = {
      {"missing window", modified([](BfStore& st) { st.erase(st.begin() + 4); })},
      {"ahead of the history", image},
  };
  for (const Case& c : kept) {
    SCOPED_TRACE(c.what);
    Fixture f(std::string(c.what) == "ahead of the history" ? kRows - 3 : kRows);
    f.ctx.inputs.batchMode = true;
    WriteFileBytes(f.dir.file(f.Name()), c.bytes);
    EXPECT_EQ(f.Load(), 0);
    EXPECT_EQ(f.File(), c.bytes);
  }
}

// A store whose best records' forward results differ from a re-run on the
// history (here two invented first prizes, which make the record No.1) is
// damaged: up to date or one draw behind, it is rebuilt from scratch, the
// extension dropped, and its forecasts are those of a fresh store. A window
// asks first; declined, nothing is written.
TEST(FfmStore, ForwardResultsThatDoNotMatchTheHistoryAreRebuilt) {
  constexpr int kRows = 40;
  Fixture fresh(kRows);
  fresh.ctx.inputs.batchMode = true;
  SelectOptimalFormulas(fresh.ctx);
  const std::string image = fresh.File();
  ASSERT_EQ(image.size(), 4 + 11 * kBfRecordSize);
  const auto freshPicks = fresh.ctx.state.FfmPicks[0];
  const auto freshLast = fresh.ctx.state.FfmLastDraw[0];

  // The third record (window up to draw 132) with two first prizes added.
  const auto altered = [](const std::string& bytes) {
    BfStore store;
    EXPECT_EQ(DecodeBfStore(bytes, store), BfStoreStatus::Ok);
    store[2].forwardHits[0] += 2;
    return EncodeBfStore(store);
  };
  std::string behind;
  {
    Fixture shorter(kRows - 1);
    shorter.ctx.inputs.batchMode = true;
    ASSERT_EQ(shorter.Load(), 10);
    behind = altered(shorter.File());
  }
  const std::string fault =
      "バック＆フォワードテストファイル(bf5n.dat)が壊れています: "
      "第3件(第132回までの予想式): フォワードテストの結果が過去データと一致しません。作り直します。";
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : {Case{"up to date", altered(image)}, Case{"one draw behind", behind}}) {
    SCOPED_TRACE(c.what);
    {
      Fixture f(kRows);
      f.ctx.inputs.batchMode = true;
      WriteFileBytes(f.dir.file(f.Name()), c.bytes);
      std::string checked;
      ASSERT_TRUE(CheckStoreBytes(c.bytes, 0, false, f.ctx.state.DrawHistory[0], checked))
          << ToUtf8(checked);  // the structural check cannot see it
      LogSink sink;
      SinkScope scope(&sink);
      SelectOptimalFormulas(f.ctx);
      EXPECT_EQ(sink.Count(fault), 1);
      EXPECT_EQ(f.File(), image);
      EXPECT_EQ(f.ctx.state.FfmPicks[0], freshPicks);
      EXPECT_EQ(f.ctx.state.FfmLastDraw[0], freshLast);
      EXPECT_EQ(f.Load(), 0);  // the rebuilt store is kept
    }
    {
      // The window asks; No writes nothing and reports the failed read.
      Fixture f(kRows);
      WriteFileBytes(f.dir.file(f.Name()), c.bytes);
      f.host.answers = {MsgAnswer::No};
      SelectOptimalFormulas(f.ctx);
      ASSERT_EQ(f.Questions(), 1);
      EXPECT_EQ(ToUtf8(f.host.messages[0].text)
                    .rfind("バック＆フォワードテストファイル(bf5n.dat)が壊れています。\n"
                           "第3件(第132回までの予想式): フォワードテストの結果が過去データと一致しません\n",
                           0),
                0u);
      EXPECT_EQ(ToUtf8(f.host.messages.back().text),
                "バック＆フォワードテストファイル(bf5n.dat)の読込みに失敗しました。");
      EXPECT_EQ(f.File(), c.bytes);
      EXPECT_TRUE(f.ctx.state.FfmPicks[0][0].empty());
      f.host.answers = {MsgAnswer::Yes};
      SelectOptimalFormulas(f.ctx);
      EXPECT_EQ(f.File(), image);
      EXPECT_EQ(f.ctx.state.FfmPicks[0], freshPicks);
    }
  }
}

// The five numbers a MiniLoto record ranks first at one row.
std::vector<int> TopFive(const AnalysisState& s, const bftest& rec, std::size_t row) {
  std::vector<std::pair<double, int>> v;
  for (int i = 0; i < 31; ++i) {
    double x = rec.intercept[i];
    for (int j = 0; j < rec.coefCount[i]; ++j) x += rec.coef[i][j] * s.FactorTable[0][row][rec.factorId[i][j]];
    v.push_back({-x, i + 1});
  }
  std::sort(v.begin(), v.end());
  std::vector<int> top;
  for (int k = 0; k < 5; ++k) top.push_back(v[k].second);
  return top;
}

// Damage in a store with its checksum file never changes what is shown: the
// store is rebuilt byte for byte as from scratch, with the fresh forecasts.
// Without the checksum file every record's forward test is re-run: damaged
// forward results are caught, and flips that leave every forward result
// equal (a low coefficient bit, a factor id the forecast does not feel) and a
// last draw raised beyond the history are not (the documented limit).
TEST(FfmStoreSums, DamageWithTheChecksumFileIsAlwaysRebuilt) {
  constexpr int kRows = 70;  // enough draws for forward hits
  Fixture fresh(kRows);
  fresh.ctx.inputs.batchMode = true;
  SelectOptimalFormulas(fresh.ctx);
  const std::string image = fresh.File();
  const std::string sums = ReadFileBytes(fresh.dir.file("bf5n.dat.sum"));
  ASSERT_EQ(ParseStoreSums(sums)->size(), 1u);
  const auto freshPicks = fresh.ctx.state.FfmPicks[0];
  const auto freshLast = fresh.ctx.state.FfmLastDraw[0];
  BfStore built;
  ASSERT_EQ(DecodeBfStore(image, built), BfStoreStatus::Ok);
  BfRanking ranking;
  ASSERT_EQ(fresh.Load(built, ranking), 0);
  const std::size_t top = static_cast<std::size_t>(ranking.indices[0][0]);
  ASSERT_LT(top + 1, built.size());  // No.1 has forward results
  int number = 0;                    // a number of No.1 with a formula
  while (built[top].coefCount[number] == 0) ++number;

  const auto damaged = [&](auto change) {
    BfStore store = built;
    change(store[top], store);
    return EncodeBfStore(store);
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool caughtWithout;  // also caught without the checksum file
  };
  const Case cases[] = {
      {"a forward hit lowered", damaged([](bftest& r, BfStore&) {
         for (auto& h : r.forwardHits)
           if (h > 0) return void(h &= h - 1);
       }),
       true},
      {"a forward hit raised", damaged([](bftest& r, BfStore&) { r.forwardHits[3] |= ~r.forwardHits[3] & (r.forwardHits[3] + 1); }),
       true},
      {"a coefficient's lowest bit", damaged([&](bftest& r, BfStore&) {
         r.coef[number][0] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(r.coef[number][0]) ^ 1);
       }),
       false},
      {"a factor id", damaged([&](bftest& r, BfStore&) { r.factorId[number][0] ^= 1; }), false},
      {"the last draw number raised", damaged([](bftest&, BfStore& st) { st.back().lastDrawNo |= 1 << 10; }),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.bytes, image);
    for (const bool withSums : {true, false}) {
      SCOPED_TRACE(withSums ? "with the checksum file" : "without it");
      Fixture f(kRows);
      f.ctx.inputs.batchMode = true;
      WriteFileBytes(f.dir.file(f.Name()), c.bytes);
      if (withSums) WriteFileBytes(f.dir.file("bf5n.dat.sum"), sums);
      LogSink sink;
      SinkScope scope(&sink);
      SelectOptimalFormulas(f.ctx);
      if (withSums || c.caughtWithout) {
        EXPECT_EQ(sink.Count("バック＆フォワードテストファイル(bf5n.dat)が壊れています: "), 1);
        if (withSums)
          EXPECT_EQ(sink.Count("チェックサムファイル bf5n.dat.sum のチェックサムと一致しません"), 1);
        EXPECT_EQ(f.File(), image);
        EXPECT_EQ(ReadFileBytes(f.dir.file("bf5n.dat.sum")), sums);
        EXPECT_EQ(f.ctx.state.FfmPicks[0], freshPicks);
        EXPECT_EQ(f.ctx.state.FfmLastDraw[0], freshLast);
      } else {
        EXPECT_EQ(sink.Count("壊れています"), 0);
        EXPECT_EQ(f.File(), c.bytes);
      }
    }
  }
}

// A draw edited after the build: the draws' checksum no longer matches, so
// every record is re-run as without the checksum file; both are rebuilt on
// the edited draws.
TEST(FfmStoreSums, AnOldDrawEditedAfterTheBuildIsRebuiltEitherWay) {
  constexpr int kRows = 40;
  constexpr std::size_t kEdited = 35;
  Fixture built(kRows);
  built.ctx.inputs.batchMode = true;
  ASSERT_EQ(built.Load(), 11);
  const std::string image = built.File();
  const std::string sums = ReadFileBytes(built.dir.file("bf5n.dat.sum"));
  BfStore store;
  ASSERT_EQ(DecodeBfStore(image, store), BfStoreStatus::Ok);
  // The draw made the first record's first prize.
  const auto edit = [&](AnalysisContext& ctx) {
    const std::vector<int> top = TopFive(ctx.state, store[0], kEdited);
    lottbl& d = ctx.state.DrawHistory[0][kEdited];
    FactorRow& hits = ctx.state.HitTable[0][kEdited];
    std::fill(hits.begin(), hits.end(), 0.0);
    for (int i = 0; i < 5; ++i) {
      d.numbers[i] = top[i];
      hits[top[i] - 1] = 1.0;
    }
    d.bonus = 1;
    while (std::count(top.begin(), top.end(), d.bonus)) ++d.bonus;
    hits[d.bonus - 1] = 1.0;
  };
  Fixture fresh(kRows);
  fresh.ctx.inputs.batchMode = true;
  edit(fresh.ctx);
  SelectOptimalFormulas(fresh.ctx);
  ASSERT_NE(fresh.File(), image);
  for (const bool withSums : {true, false}) {
    SCOPED_TRACE(withSums);
    Fixture f(kRows);
    f.ctx.inputs.batchMode = true;
    edit(f.ctx);
    WriteFileBytes(f.dir.file(f.Name()), image);
    if (withSums) WriteFileBytes(f.dir.file("bf5n.dat.sum"), sums);
    LogSink sink;
    SinkScope scope(&sink);
    SelectOptimalFormulas(f.ctx);
    EXPECT_EQ(sink.Count("第1件(第130回までの予想式): フォワードテストの結果が過去データと一致しません"), 1);
    EXPECT_EQ(f.File(), fresh.File());
    EXPECT_EQ(f.ctx.state.FfmPicks[0], fresh.ctx.state.FfmPicks[0]);
  }
}

// A writer killed while it replaces the store (in a child) leaves a store
// that one entry of the checksum file matches: before the store's rename the
// old one, after it the new one. Neither is taken for damage.
TEST(FfmStoreSums, AKillDuringAReplaceLeavesAMatchingStore) {
  constexpr int kRows = 40;
  Fixture whole(kRows);
  whole.ctx.inputs.batchMode = true;
  ASSERT_EQ(whole.Load(), 11);
  const std::string image = whole.File();
  static int renamed;
  static AtomicWriteStep killAt;
  for (const AtomicWriteStep step : {AtomicWriteStep::TemporaryMade, AtomicWriteStep::Renamed}) {
    Fixture f(kRows - 1);
    f.ctx.inputs.batchMode = true;
    ASSERT_EQ(f.Load(), 10);
    MakeHistory(f.ctx, kRows, 6);
    renamed = 0;
    killAt = step;
    // The checksum file's first write is renamed first; the store's own
    // write comes second.
    const int code = testing::RunInChild([&] {
      SetAtomicWriteProbe([](AtomicWriteStep at) {
        if (at == AtomicWriteStep::Renamed) ++renamed;
        if (at == killAt && renamed == (at == AtomicWriteStep::Renamed ? 2 : 1)) ::_exit(42);
      });
      return f.Load() == 1 ? 0 : 1;
    }, 60);
    ASSERT_EQ(code, 42);
    ASSERT_EQ(ParseStoreSums(ReadFileBytes(f.dir.file("bf5n.dat.sum")))->size(), 2u);
    EXPECT_EQ(f.File() == image, step == AtomicWriteStep::Renamed);
    LogSink sink;
    SinkScope scope(&sink);
    EXPECT_EQ(f.Load(), step == AtomicWriteStep::Renamed ? 0 : 1);
    EXPECT_EQ(sink.Count("壊れています"), 0);
    EXPECT_EQ(f.File(), image);
  }
}

// The other ways a store comes without its own checksum file, and a folder
// where none can be written.
TEST(FfmStoreSums, StoresWithoutAUsableChecksumFile) {
  constexpr int kRows = 40;
  Fixture built(kRows);
  built.ctx.inputs.batchMode = true;
  ASSERT_EQ(built.Load(), 11);
  const std::string image = built.File();
  const std::string sums = ReadFileBytes(built.dir.file("bf5n.dat.sum"));
  {
    // A damaged checksum file: every record re-run, the store kept, the
    // checksum file written anew. So is a store moved back by a continuous
    // test killed before its checksum file followed it (still at the backup
    // name).
    for (const char* junk : {"cut", "bytes", "restore killed"}) {
      SCOPED_TRACE(junk);
      Fixture f(kRows);
      WriteFileBytes(f.dir.file(f.Name()), image);
      if (junk == std::string("cut")) WriteFileBytes(f.dir.file("bf5n.dat.sum"), sums.substr(0, sums.size() - 2));
      if (junk == std::string("bytes")) WriteFileBytes(f.dir.file("bf5n.dat.sum"), "\xFF\x01");
      if (junk == std::string("restore killed")) WriteFileBytes(f.dir.file("bf5n.dat.keep.sum"), sums);
      EXPECT_EQ(f.Load(), 0);
      EXPECT_TRUE(f.host.messages.empty());
      EXPECT_EQ(f.File(), image);
      EXPECT_EQ(ReadFileBytes(f.dir.file("bf5n.dat.sum")), sums);
    }
  }
  {
    // An empty store is built without the question whatever its checksum
    // file says.
    Fixture f(kRows);
    WriteFileBytes(f.dir.file(f.Name()), "");
    WriteFileBytes(f.dir.file("bf5n.dat.sum"), sums);
    EXPECT_EQ(f.Load(), 11);
    EXPECT_EQ(f.Questions(), 0);
    EXPECT_EQ(f.File(), image);
    EXPECT_EQ(ReadFileBytes(f.dir.file("bf5n.dat.sum")), sums);
  }
  {
    // A folder that cannot be written: the store is used after the full
    // re-run, and nothing is reported.
    Fixture f(kRows);
    WriteFileBytes(f.dir.file(f.Name()), image);
    ReadOnlyFolder readOnly(f.dir.path());
    const int code = RunAsWhoCannotWrite([&] {
      LogSink sink;
      SinkScope scope(&sink);
      BfStore store;
      BfRanking ranking;
      std::string name;
      if (LoadUpdateBfFile(f.ctx, store, name, ranking) != 0) return 10;
      if (store.size() != 11 || !f.host.messages.empty() || !sink.lines.empty()) return 11;
      return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("bf5n.dat.sum")));
    EXPECT_EQ(f.File(), image);
  }
}

// A damaged store in a folder that cannot be written, found by its checksum
// file or, without one, by the re-run of every record: no question (it could
// not be rebuilt), one message that names the damage, then why it was not
// rebuilt; the store and its checksum file stay as they were.
TEST(FfmStoreSums, ADamagedStoreThatCannotBeRebuiltIsNamedFirst) {
  constexpr int kRows = 40;
  Fixture built(kRows);
  built.ctx.inputs.batchMode = true;
  ASSERT_EQ(built.Load(), 11);
  const std::string sums = ReadFileBytes(built.dir.file("bf5n.dat.sum"));
  BfStore store;
  ASSERT_EQ(DecodeBfStore(built.File(), store), BfStoreStatus::Ok);
  store[0].forwardBalance += 800;
  const std::string damaged = EncodeBfStore(store);
  const struct {
    bool withSums;
    const char* fault;
  } cases[] = {
      {true, "チェックサムファイル bf5n.dat.sum のチェックサムと一致しません"},
      {false, "第1件(第130回までの予想式): フォワードテストの結果が過去データと一致しません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withSums);
    Fixture f(kRows);
    WriteFileBytes(f.dir.file(f.Name()), damaged);
    if (c.withSums) WriteFileBytes(f.dir.file("bf5n.dat.sum"), sums);
    ReadOnlyFolder readOnly(f.dir.path());
    const std::string expected =
        std::string("バック＆フォワードテストファイル(bf5n.dat)が壊れています。\n") + c.fault +
        "\nこのフォルダでは作り直せないため、バック＆フォワードテストファイル(bf5n.dat)の更新に失敗しました。"
        "\n書き込みが許可されていません(Permission denied)";
    const int code = RunAsWhoCannotWrite([&] {
      SelectOptimalFormulas(f.ctx);  // in the window: a question would be asked
      if (f.host.messages.size() != 1 || ToUtf8(f.host.messages[0].text) != expected) {
        for (const MessageRequest& m : f.host.messages) std::fprintf(stderr, "%s\n", ToUtf8(m.text).c_str());
        return 10;
      }
      return f.BackTestPopups() == 0 ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(f.File(), damaged);
    EXPECT_EQ(ReadFileBytes(f.dir.file("bf5n.dat.sum")), c.withSums ? sums : "");
  }
}

// A folder or FIFO named like the store is reported before any window is
// fitted (in a child under a time-out: a FIFO must not block), and stays.
TEST(FfmStore, StoreThatCannotBeWrittenIsFoundBeforeAnyFit) {
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo);
    Fixture f(31);
    f.ctx.inputs.batchMode = true;
    const std::string path = f.dir.file(f.Name());
    if (fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else {
      std::filesystem::create_directory(path);
    }
    const int code = testing::RunInChild([&] {
      LogSink sink;
      SinkScope scope(&sink);
      BfStore store;
      BfRanking ranking;
      std::string name;
      if (LoadUpdateBfFile(f.ctx, store, name, ranking) != kBfWriteFailed) return 10;
      if (!store.empty() || sink.Count("重回帰分析でバックテスト中") != 0) return 11;
      return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::filesystem::is_fifo(path), fifo);
    EXPECT_EQ(std::filesystem::is_directory(path), !fifo);
  }
}

// A store write that fails at the file size limit (SIGXFSZ ignored, in a
// child) names the system's cause after the failure.
TEST(FfmStore, AFailedStoreWriteNamesTheCause) {
  Fixture f(31);
  f.ctx.inputs.batchMode = true;
  const int code = testing::RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    SelectOptimalFormulas(f.ctx);
    // In a batch the box goes to the host (the batch's sink records it).
    int boxes = 0;
    for (const MessageRequest& m : f.host.messages)
      boxes += ToUtf8(m.text).find("の更新に失敗しました。\nファイルが大きすぎます(File too large)") !=
               std::string::npos;
    return boxes == 1 ? 0 : 1;
  }, 120);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(std::filesystem::exists(f.dir.file(f.Name())));
}

// A window waits for a store another program holds: it serves its events,
// says so in the status bar, and gives up writing nothing when it is closed.
TEST(FfmStore, WindowWaitsForTheStoreLockUntilItIsClosed) {
  class ClosedAfterEvents : public testing::RecordingHost {
   public:
    bool CancelRequested() const override { return processMessagesCalls >= 3; }
  };
  Fixture f(31);
  ClosedAfterEvents host;
  f.ctx.host = &host;
  FileLock other;
  ASSERT_EQ(other.Acquire(f.dir.file(f.Name())), FileLock::Held);
  EXPECT_EQ(f.Load(), kBfCancelled);
  EXPECT_EQ(host.processMessagesCalls, 3);
  EXPECT_EQ(ToUtf8(host.Text(WindowText::StatusBar1)),
            "バック＆フォワードテストファイル(bf5n.dat)を他のプログラムが更新中です。終わるのを待っています．．．");
  EXPECT_FALSE(std::filesystem::exists(f.dir.file(f.Name())));
  // Once the lock is free the store is built.
  other.Release();
  f.ctx.host = &f.host;
  f.ctx.inputs.batchMode = true;
  EXPECT_EQ(f.Load(), 2);
}

// The record-level and history faults the store check finds, each named with
// the record it is in; the valid store passes for both almanac choices.
TEST(StoreCheck, FindsRecordAndHistoryFaults) {
  constexpr int kRows = 40;
  Fixture f(kRows);
  f.ctx.inputs.batchMode = true;
  BfStore built;
  BfRanking ranking;
  ASSERT_EQ(f.Load(built, ranking), 11);
  const DrawTable& history = f.ctx.state.DrawHistory[0];
  std::string reason;
  for (bool calendar : {false, true}) {
    EXPECT_TRUE(CheckStoreBytes(EncodeBfStore(built), 0, calendar, history, reason)) << ToUtf8(reason);
  }
  EXPECT_FALSE(CheckStoreBytes(EncodeBfStore(built), 1, false, history, reason));  // other game
  EXPECT_TRUE(CheckStoreBytes("", 0, false, history, reason));
  EXPECT_TRUE(CheckStoreBytes(EncodeBfStore({}), 0, false, history, reason));

  // The history without the draw the fourth record ends at.
  DrawTable gap = history;
  gap.erase(std::find_if(gap.begin(), gap.end(),
                         [&](const lottbl& d) { return d.drawNo == built[3].lastDrawNo; }));
  struct Case {
    const char* what;
    std::function<void(BfStore&)> change;
    const DrawTable* history;
    const char* reason;
  };
  const Case cases[] = {
      {"factor id beyond the columns", [](BfStore& st) {
         st[1].coefCount[0] = 1;
         st[1].factorId[0][0] = 216;
       }, &history, "第2件: 数字1の要因番号(216)が要因の数(216)を超えています"},
      {"draw number not in the history", [](BfStore&) {}, &gap,
       "第4件: 最終回号(第133回)が過去データにない回です"},
      {"last record with forward results", [](BfStore& st) { st.back().forwardBalance = -200; },
       &history, "第11件: 最後の件にフォワードテストの結果があります"},
      {"more hits than draws", [](BfStore& st) { st[9].forwardHits = {0, 0, 0, 1, 1}; }, &history,
       "第10件: フォワードテストの結果がその後の1回では有り得ません"},
      {"negative hits", [](BfStore& st) { st[0].forwardHits[4] = -1; }, &history,
       "第1件: フォワードテストの結果がその後の10回では有り得ません"},
      {"balance below the stakes", [](BfStore& st) { st[8].forwardBalance = -401; }, &history,
       "第9件: フォワードテストの結果がその後の2回では有り得ません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BfStore store = built;
    c.change(store);
    EXPECT_FALSE(CheckStoreBytes(EncodeBfStore(store), 0, false, *c.history, reason));
    EXPECT_EQ(ToUtf8(reason), c.reason);
  }
  // A coefficient count above 20 (the decoder would clamp it).
  std::string image = EncodeBfStore(built);
  image[4 + 2 * kBfRecordSize + 8] = 21;
  EXPECT_FALSE(CheckStoreBytes(image, 0, false, history, reason));
  EXPECT_EQ(ToUtf8(reason), "第3件: 数字1の係数の数(21)が20を超えています");
  // The almanac columns are there with the calendar choice.
  BfStore almanac = built;
  almanac[1].coefCount[0] = 1;
  almanac[1].factorId[0][0] = 218;
  EXPECT_TRUE(CheckStoreBytes(EncodeBfStore(almanac), 0, true, history, reason)) << ToUtf8(reason);
  // A store ahead of the history: the draws past it count by draw number.
  const DrawTable shorter(history.begin(), history.end() - 5);
  EXPECT_TRUE(CheckStoreBytes(EncodeBfStore(built), 0, false, shorter, reason)) << ToUtf8(reason);
}

TEST(FfmStore, EncipheringModesRewriteAnUpToDateStoreInTheOtherForm) {
  Fixture f(31);
  f.ctx.inputs.batchMode = true;
  ASSERT_EQ(f.Load(), 2);
  const std::string plain = f.File();
  f.ctx.inputs.ioMode = 1;  // plain in, enciphered out
  BfStore store;
  BfRanking ranking;
  EXPECT_EQ(f.Load(store, ranking), 0);
  const std::string enciphered = f.File();
  EXPECT_NE(enciphered, plain);
  std::string bytes;
  ASSERT_TRUE(ReadBfStoreFile(f.Name(), 2, BfFileKey(), bytes));
  EXPECT_EQ(bytes, plain);
  // The checksum is of the enciphered bytes, and vouches for them.
  EXPECT_EQ(ReadStoreSums(f.Name())->back().store, Checksum64(enciphered));
  f.ctx.inputs.ioMode = 3;  // enciphered both ways: up to date, not written
  LogSink sink;
  SinkScope scope(&sink);
  EXPECT_EQ(f.Load(), 0);
  EXPECT_EQ(f.File(), enciphered);
  f.ctx.inputs.ioMode = 2;  // enciphered in, plain out
  EXPECT_EQ(f.Load(), 0);
  EXPECT_EQ(f.File(), plain);
  EXPECT_EQ(ReadStoreSums(f.Name())->back().store, Checksum64(plain));
  EXPECT_EQ(sink.Count("壊れています"), 0);
}

TEST(FfmStore, FailedWriteAndCancelledBuildWriteNothing) {
  {
    Fixture f(31);
    f.ctx.inputs.batchMode = true;
    std::filesystem::create_directory(f.dir.file(f.Name()));  // cannot be replaced
    LogSink sink;
    SinkScope scope(&sink);
    BfStore store;
    BfRanking ranking;
    EXPECT_EQ(f.Load(store, ranking), kBfWriteFailed);
    EXPECT_TRUE(store.empty());  // found before any window was fitted
    EXPECT_EQ(sink.Count("重回帰分析でバックテスト中"), 0);
    SelectOptimalFormulas(f.ctx);
    // Batch: a message box like any other (the batch's sink records it), with
    // its cause, and the step's reason kept for the batch's report.
    const std::string failure = "バック＆フォワードテストファイル(bf5n.dat)の更新に失敗しました。";
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(cp932::ToUtf8(f.host.messages[0].text).rfind(failure, 0), 0u);
    EXPECT_NE(cp932::ToUtf8(f.host.messages[0].text).find("通常のファイルではありません"), std::string::npos);
    EXPECT_EQ(f.ctx.window.FfmStepMessage, f.host.messages[0].text);
    EXPECT_TRUE(f.ctx.state.FfmPicks[0][0].empty());
    // Busy (the continuous test): a log line.
    f.ctx.inputs.batchMode = false;
    f.ctx.inputs.busy = true;
    SelectOptimalFormulas(f.ctx);
    EXPECT_EQ(sink.Count(failure), 1);
    EXPECT_EQ(f.host.messages.size(), 1u);
  }
  {
    Fixture f(31);
    f.ctx.inputs.batchMode = true;
    ASSERT_EQ(f.Load(), 2);
    const std::string image = f.File();
    MakeHistory(f.ctx, 34, 6);
    f.ctx.inputs.batchMode = false;
    f.host.cancelAfterPopups = 1;  // the window closes during the first new window
    BfStore store;
    BfRanking ranking;
    EXPECT_EQ(f.Load(store, ranking), kBfCancelled);
    EXPECT_EQ(f.File(), image);
    EXPECT_EQ(f.BackTestPopups(), 1);
    SelectOptimalFormulas(f.ctx);
    EXPECT_TRUE(f.ctx.state.FfmPicks[0][0].empty());
    EXPECT_TRUE(f.host.messages.empty());
  }
}

TEST(FfmStore, ChangedBestFormulasAreAnnouncedAndEvaluated) {
  Fixture f(33);
  // X ranks first before the update (three of its numbers in the draw after
  // it); the new draw is exactly Y's numbers.
  const int xLast = kFirstDrawNo + 30, yLast = kFirstDrawNo + 31;
  WriteFileBytes(f.dir.file(f.Name()),
                 EncodeBfStore({FixedPickRecord(xLast, {1, 2, 3, 4, 5}, 1),
                                FixedPickRecord(yLast, {6, 7, 8, 9, 10}, 0)}));
  lottbl& x = f.ctx.state.DrawHistory[0][31];
  const int drawnAfterX[] = {1, 2, 3, 20, 21};
  std::copy(std::begin(drawnAfterX), std::end(drawnAfterX), x.numbers);
  x.bonus = 22;
  lottbl& d = f.ctx.state.DrawHistory[0][32];
  for (int i = 0; i < 5; ++i) d.numbers[i] = 10 - i;
  d.bonus = 11;
  const Tables before(f.ctx.state);
  f.ctx.state.FfmLastDraw[0] = {0, 0, 0};
  SelectOptimalFormulas(f.ctx);
  EXPECT_TRUE(Tables(f.ctx.state) == before);

  std::vector<std::string> changes;
  for (const auto& p : f.host.popups)
    if (ToUtf8(p.caption) == "最適予想式が変更されました。") {
      EXPECT_EQ(p.milliseconds, 6000);
      EXPECT_EQ(p.margin, 10);
      changes.push_back(ToUtf8(p.text));
    }
  // Before: X, Y, (X); after: Y, X, the new window.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0],
            "今回のバックテスト＆フォワードテストフィードバック分析により、予想式の\n"
            "フォワードテスト結果の順序が入れ替わり、【最適予想式No.1】が次の様に変更されます。\n\n"
            "  ※従来のNo.1の予想式作成に使用された過去データの最終回号：131\n"
            "  ※今後のNo.1の予想式作成に使用された過去データの最終回号：132\n");
  EXPECT_NE(changes[2].find("最終回号：131\n  ※今後のNo.3の予想式作成に使用された過去データの最終回号：133\n"),
            std::string::npos);
  const auto& s = f.ctx.state;
  EXPECT_EQ(s.FfmLastDraw[0], (std::array<int, 3>{yLast, xLast, kFirstDrawNo + 32}));
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(s.FfmPicks[0][k].size(), 34u);  // every row and the upcoming draw
    for (const auto& row : s.FfmPicks[0][k]) ASSERT_EQ(row.size(), 7u);
    ASSERT_EQ(s.FfmFactorIds[0][k].size(), 31u);
  }
  EXPECT_EQ(s.FfmPicks[0][0].back(), (PickRow{6, 7, 8, 9, 10, 1, 2}));  // Y: zero formulas
  EXPECT_EQ(s.FfmPicks[0][1][0], (PickRow{1, 2, 3, 4, 5, 6, 7}));
  for (const auto& ids : s.FfmFactorIds[0][0]) EXPECT_TRUE(ids.empty());
  // No.3 is the window fitted on all 33 rows: its ids are the stored ones and
  // its last row is the upcoming draw's prediction.
  BfStore store;
  std::string bytes = f.File();
  ASSERT_EQ(DecodeBfStore(bytes, store), BfStoreStatus::Ok);
  ASSERT_EQ(store.size(), 3u);
  const bftest& z = store[2];
  for (int i = 0; i < 31; ++i) {
    ASSERT_EQ(s.FfmFactorIds[0][2][i].size(), z.coefCount[i]);
    for (int j = 0; j < z.coefCount[i]; ++j) EXPECT_EQ(s.FfmFactorIds[0][2][i][j], z.factorId[i][j]);
  }
  std::vector<std::pair<double, int>> next;
  for (int i = 0; i < 31; ++i) {
    double v = z.intercept[i];
    for (int j = 0; j < z.coefCount[i]; ++j) v += z.coef[i][j] * s.NextFactorRow[0][z.factorId[i][j]];
    next.push_back({-v, i + 1});
  }
  std::sort(next.begin(), next.end());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s.FfmPicks[0][2].back()[i], next[i].second);
  EXPECT_EQ(store[0].forwardHits[3], 1);  // X: nothing more on the new draw
  EXPECT_EQ(store[1].forwardHits[0], 1);  // Y: the first prize

  // Run again: up to date, the same three, no announcement.
  f.host.popups.clear();
  SelectOptimalFormulas(f.ctx);
  EXPECT_TRUE(f.host.popups.empty());
  EXPECT_EQ(s.FfmLastDraw[0], (std::array<int, 3>{yLast, xLast, kFirstDrawNo + 32}));
}

TEST(FfmWindow, FeedbackOfOneWindow) {
  Fixture f(31);
  f.host.soundsLoaded = true;
  f.ctx.inputs.stakeIndex = 3;
  bftest rec;
  ASSERT_TRUE(BackTestWindow(f.ctx, 30, rec));
  EXPECT_EQ(rec.lastDrawNo, kFirstDrawNo + 29);
  EXPECT_EQ(f.ctx.inputs.stakeIndex, 0);
  ASSERT_EQ(f.host.popups.size(), 1u);
  const std::string status = "ミニロト の【第130回(2013/2/2)】までの過去データから、最適予想式を作成しています。";
  EXPECT_EQ(ToUtf8(f.host.popups[0].text), status);
  EXPECT_EQ(f.host.popups[0].milliseconds, 3000);
  const std::vector<std::string> expected = {
      "PlaySound(0)",
      "SetText(2,)",
      "SetCursor(1)",
      "SetText(0," + status + ")",
      "SetText(1,)",
      "ShowPopup(重回帰分析でバックテスト中)",
      "AnimateBusy()",
      "SetText(2,重回帰分析でバックテスト中．．．)",
      "SetCursor(2)",
      "SetText(0,過去データへの当てはまり具合と、次回の抽せん番号の予想を画面に転送中です)",
      "SelectStake(0)",
      "SetPanelHeights(0,61)",
      "SetText(8,  <検証結果＆次回予想>  【重回帰分析＆フォワードテスト・フィードバック手法(FFM)】)",
      "AnimateBusy()",
      "SetCursor(0)",
      rec.backBalance > 0 ? "PlaySound(1)" : "PlaySound(2)",
  };
  EXPECT_EQ(f.host.events, expected);
  // The back test is the window's own rows priced at one ticket each.
  int tickets = 0;
  for (int k = 0; k < 5; ++k) tickets += rec.backHits[k];
  EXPECT_GE(rec.backBalance, -200.0 * 30);
  EXPECT_LE(tickets, 30);
  EXPECT_EQ(rec.forwardBalance, 0.0);

  // Fewer rows than MinRows: no record, status texts emptied.
  f.host.events.clear();
  bftest none;
  EXPECT_FALSE(BackTestWindow(f.ctx, 29, none));
  EXPECT_EQ(none, bftest{});
  EXPECT_EQ(f.host.Text(WindowText::StatusBar1), "");
  EXPECT_EQ(f.host.Cursor(), ScreenCursor::Default);
}

// Every record of a build is what the window's own rows give: the fit of the
// regression core on the first w rows alone, its back test priced by the
// results routine at stake item 0 (one ticket per draw, predicted numbers).
TEST(FfmWindow, RecordsAreTheFitAndResultsOfTheWindowRowsAlone) {
  Fixture f(33);
  f.ctx.inputs.batchMode = true;
  BfStore store;
  BfRanking ranking;
  ASSERT_EQ(f.Load(store, ranking), 4);
  for (const bftest& rec : store) {
    const std::size_t w = RowAfter(f.ctx.state, rec);
    SCOPED_TRACE(w);
    AnalysisContext cut = f.ctx;
    auto& s = cut.state;
    s.DrawHistory[0].resize(w);
    s.FactorTable[0].resize(w);
    s.HitTable[0].resize(w);
    FormulaIds ids;
    std::vector<std::vector<double>> coefs;
    std::vector<double> intercepts;
    RunRegression(cut, kFfmMaxFactors, ids, s.Picks[0], coefs, intercepts);
    cut.inputs.stakeIndex = 0;
    ResultsSplit split;
    ASSERT_TRUE(ShowResults(cut, 0, false, static_cast<int>(w) - 1, split));
    EXPECT_EQ(rec.backBalance, split.balanceToSplit);
    EXPECT_EQ(rec.backHits, split.tiersToSplit);
    EXPECT_EQ(rec.game, 0);
    for (int i = 0; i < 31; ++i) {
      ASSERT_EQ(rec.coefCount[i], ids[i].size()) << i;
      EXPECT_DOUBLE_EQ(rec.intercept[i], intercepts[i]) << i;
      for (std::size_t j = 0; j < ids[i].size(); ++j) {
        EXPECT_EQ(rec.factorId[i][j], ids[i][j]) << i;
        EXPECT_DOUBLE_EQ(rec.coef[i][j], coefs[i][j]) << i;
      }
    }
  }
}

TEST(FfmWindow, FactorIdsBeyondAByteFailTheWindow) {
  // 300 columns; column 280 carries number 1's hits, so its formula takes it.
  Fixture f(30, 300);
  f.ctx.inputs.batchMode = true;
  for (std::size_t r = 0; r < 30; ++r) {
    auto& row = f.ctx.state.FactorTable[0][r];
    std::fill(row.begin() + 6, row.end(), 0.0);
    row[280] = f.ctx.state.HitTable[0][r][0] + 0.01 * row[0];
  }
  bftest rec;
  EXPECT_FALSE(BackTestWindow(f.ctx, 30, rec));
  EXPECT_EQ(rec, bftest{});
  BfStore store;
  EXPECT_TRUE(BuildBfTests(f.ctx, store));
  EXPECT_TRUE(store.empty());
}

TEST(FfmWindow, RegressionFailureIsReportedOncePerBuild) {
  // More factors than rows: every fit of every window fails.
  Fixture f(32, 40);
  f.host.answers = {MsgAnswer::Ok, MsgAnswer::No};
  BfStore store;
  ASSERT_TRUE(BuildBfTests(f.ctx, store));
  EXPECT_EQ(store.size(), 3u);  // the fits still deliver their formulas
  ASSERT_EQ(f.host.messages.size(), 2u);
  EXPECT_EQ(f.host.messages[0].text, "MULREG ERROR(insufficient data or some exception)");
  EXPECT_EQ(f.host.messages[1].buttons, MsgButtons::YesNo);
  // The next build asks again; Yes suppresses it for the rest of the run.
  f.host.answers = {MsgAnswer::Ok, MsgAnswer::Yes};
  store.clear();
  ASSERT_TRUE(BuildBfTests(f.ctx, store));
  EXPECT_EQ(f.host.messages.size(), 4u);
  EXPECT_TRUE(MulRegErrorSuppressed);
  store.clear();
  ASSERT_TRUE(BuildBfTests(f.ctx, store));
  EXPECT_EQ(f.host.messages.size(), 4u);

  // Busy mode: logged once per build, nothing shown or waited for.
  MulRegErrorSuppressed = false;
  f.host.messages.clear();
  f.host.popups.clear();
  f.ctx.inputs.busy = true;
  LogSink sink;
  SinkScope scope(&sink);
  store.clear();
  ASSERT_TRUE(BuildBfTests(f.ctx, store));
  EXPECT_EQ(sink.Count("MULREG ERROR"), 1);
  EXPECT_EQ(sink.Count("重回帰分析でバックテスト中: ミニロト の【第"), 3);
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_TRUE(f.host.popups.empty());

  // Batch mode: the box and its question go to the host, whose sink records
  // them; the question takes Yes, so the rest of the run reports no more.
  MulRegErrorSuppressed = false;
  f.ctx.inputs.busy = false;
  f.ctx.inputs.batchMode = true;
  store.clear();
  ASSERT_TRUE(BuildBfTests(f.ctx, store));
  ASSERT_EQ(f.host.messages.size(), 2u);
  EXPECT_EQ(f.host.messages[0].text, "MULREG ERROR(insufficient data or some exception)");
  EXPECT_EQ(f.host.messages[1].nonInteractive, MsgAnswer::Yes);
  EXPECT_TRUE(f.host.messages[0].notice && f.host.messages[1].notice);  // no failure of the batch
  EXPECT_TRUE(MulRegErrorSuppressed);
  store.clear();
  ASSERT_TRUE(BuildBfTests(f.ctx, store));
  EXPECT_EQ(f.host.messages.size(), 2u);
  EXPECT_EQ(sink.Count("MULREG ERROR"), 1);
}

// ---------------------------------------------------------------------------
// The [FFM] branch of the analysis run on the first draws of the shipped
// MiniLoto history (the first 17 have incomplete factor rows).

struct RunFixture {
  ClosingHost host;
  AnalysisContext ctx;
  explicit RunFixture(int draws) {
    host.tables = testing::ShippedDrawTables();
    host.tables[0].resize(draws);
    ctx.host = &host;
    ctx.inputs.game = 0;
    ctx.inputs.ffm = true;
    ctx.inputs.batchMode = true;
    testing::SetDrawHistories(ctx.state, host.tables);
    ctx.state.FactorWindows = FactorWindowsOfGame(0);
    BuildFactorCatalogue(ctx);
  }
};

TEST(FfmRun, RealHistoryPrefixFormulaChoiceAndExtension) {
  testing::TempDir dir(true);
  MulRegErrorSuppressed = false;
  RunFixture f(48);  // 31 usable draws: two windows
  f.ctx.inputs.testTag = "tag.txt";
  const AnalysisRunResult r = RunAnalysis(f.ctx);
  ASSERT_EQ(r.status, AnalysisRunStatus::Shown);
  EXPECT_TRUE(r.fitted);
  const auto& s = f.ctx.state;
  ASSERT_EQ(s.FactorTable[0].size(), 31u);
  EXPECT_EQ(ReadFileBytes(dir.file("bf5n.dat")).size(), 4 + 2 * kBfRecordSize);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(s.FfmPicks[0][k].size(), 32u);
  EXPECT_EQ(s.Picks[0], s.FfmPicks[0][0]);
  EXPECT_EQ(s.FormulaFactorIds[0], s.FfmFactorIds[0][0]);
  EXPECT_EQ(f.ctx.inputs.stakeIndex, 0);  // set by the back tests
  EXPECT_TRUE(std::filesystem::exists(dir.file("tag.txt")));
  // Both records have scored nothing yet (equal scores keep store order), so
  // No.3 falls back to the first record.
  EXPECT_EQ(s.FfmLastDraw[0], (std::array<int, 3>{47, 48, 47}));

  // Formula No.2: no new fit, its picks and texts.
  f.ctx.state.FormulaNo = 1;
  const AnalysisRunResult second = RunAnalysis(f.ctx);
  ASSERT_EQ(second.status, AnalysisRunStatus::Shown);
  EXPECT_FALSE(second.fitted);
  EXPECT_EQ(s.Picks[0], s.FfmPicks[0][1]);
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::Msg2)).rfind("↓第48回(", 0), 0u);
  EXPECT_EQ(second.resultValue, 0.0);  // the newest window has no forward test

  // One more draw extends the store; the file equals one built at once.
  RunFixture more(49);
  ASSERT_EQ(RunAnalysis(more.ctx).status, AnalysisRunStatus::Shown);
  const std::string extended = ReadFileBytes(dir.file("bf5n.dat"));
  EXPECT_EQ(extended.size(), 4 + 3 * kBfRecordSize);
  std::filesystem::remove(dir.file("bf5n.dat"));
  RunFixture atOnce(49);
  ASSERT_EQ(RunAnalysis(atOnce.ctx).status, AnalysisRunStatus::Shown);
  EXPECT_EQ(ReadFileBytes(dir.file("bf5n.dat")), extended);
  // The run's tables are the usable draws, untouched by the windows.
  EXPECT_EQ(atOnce.ctx.state.DrawHistory[0].size(), 32u);
  EXPECT_EQ(atOnce.ctx.state.DrawHistory[0].back().drawNo, 49);
  EXPECT_EQ(atOnce.ctx.state.FactorTable[0], more.ctx.state.FactorTable[0]);
  MulRegErrorSuppressed = false;
}

// The store without the almanac factors copied into the almanac slot passes
// the structural check, but its formulas read other columns: found by the
// re-run and rebuilt. Valid stores of the real history are kept as they are.
TEST(FfmRun, NoAlmanacStoreInTheAlmanacSlotIsRebuilt) {
  testing::TempDir dir(true);
  MulRegErrorSuppressed = false;
  const auto load = [](bool divine, int expected) {
    QuietAnalysisHost host;
    host.tables = testing::ShippedDrawTables();
    host.tables[0].resize(80);
    AnalysisContext ctx;
    ctx.host = &host;
    ctx.inputs.game = 0;
    ctx.inputs.ffm = true;
    ctx.inputs.divine = divine;
    ctx.inputs.batchMode = true;
    testing::SetDrawHistories(ctx.state, host.tables);
    BuildFactorScreen(ctx, 0);
    ctx.state.DrawHistory[0] = host.tables[0];
    ComputeFactorTables(ctx);
    DropIncompleteRows(ctx);
    BfStore store;
    std::string name;
    BfRanking ranking;
    EXPECT_EQ(LoadUpdateBfFile(ctx, store, name, ranking), expected) << divine;
  };
  LogSink sink;
  SinkScope scope(&sink);
  load(false, 34);
  const std::string withoutAlmanac = ReadFileBytes(dir.file("bf5n.dat"));
  WriteFileBytes(dir.file("bf5y.dat"), withoutAlmanac);
  load(true, 34);
  EXPECT_EQ(sink.Count("バック＆フォワードテストファイル(bf5y.dat)が壊れています: 第"), 1);
  EXPECT_EQ(sink.Count("フォワードテストの結果が過去データと一致しません。作り直します。"), 1);
  const std::string withAlmanac = ReadFileBytes(dir.file("bf5y.dat"));
  EXPECT_NE(withAlmanac, withoutAlmanac);
  const auto modified = std::filesystem::last_write_time(dir.file("bf5n.dat"));
  load(false, 0);
  load(true, 0);
  EXPECT_EQ(ReadFileBytes(dir.file("bf5n.dat")), withoutAlmanac);
  EXPECT_EQ(std::filesystem::last_write_time(dir.file("bf5n.dat")), modified);
  EXPECT_EQ(ReadFileBytes(dir.file("bf5y.dat")), withAlmanac);
  EXPECT_EQ(sink.Count("壊れています"), 1);
  MulRegErrorSuppressed = false;
}

// An [FFM] step without a store: the [B] fit of the whole history as all
// three formulas, with the given last draws; No.3's forecast told apart.
// chooseAfter >= 0: the formula choice changes while the step runs.
FfmFormulaStep ThreeFormulas(std::array<int, 3> lastDraws, int chooseAfter = -1) {
  return [=](AnalysisContext& ctx) {
    testing::FitBAsEveryFfmFormula(ctx, 0, lastDraws);
    ctx.state.FfmPicks[0][2].back().assign(7, 9);
    if (chooseAfter >= 0) ctx.state.FormulaNo = chooseAfter;
  };
}

// The formula choice changed while the store build served the message queue
// (btTop sets FormulaNo before its own run is refused): the run shows the
// formula now chosen, as the window's Ｎｏ. says.
TEST(FfmRun, FormulaChosenDuringTheBuildIsTheOneShown) {
  RunFixture f(60);
  ASSERT_EQ(RunAnalysis(f.ctx, ThreeFormulas({50, 55, 58}, 2)).status, AnalysisRunStatus::Shown);
  EXPECT_EQ(f.ctx.state.Picks[0], f.ctx.state.FfmPicks[0][2]);
  EXPECT_EQ(ToUtf8(f.host.Text(WindowText::Msg2)).rfind("↓第58回(", 0), 0u);
}

// The test run's result file that cannot be written is logged, not passed
// over in silence; the run itself goes on.
TEST(FfmRun, UnwritableTestTagIsLogged) {
  testing::TempDir dir;
  RunFixture f(60);
  f.ctx.inputs.testTag = dir.path().string();  // a folder: cannot be replaced by a file
  LogSink sink;
  SinkScope scope(&sink);
  ASSERT_EQ(RunAnalysis(f.ctx, ThreeFormulas({50, 55, 58})).status, AnalysisRunStatus::Shown);
  EXPECT_EQ(sink.Count(f.ctx.inputs.testTag), 1);
}

}  // namespace
}  // namespace orvex
