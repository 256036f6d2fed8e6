#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/messages/message_sink.h"
#include "core/text/cp932.h"
#include "test_support.h"

namespace orvex {
namespace {

class CollectingSink : public MessageSink {
 public:
  std::vector<std::string> lines;
  MsgAnswer Show(const MessageRequest& r) override { return r.nonInteractive; }
  void Log(const std::string& line) override { lines.push_back(line); }
};

// The log as another running instance has it open: its own open file
// description with a lock on it.
class OtherInstance {
 public:
  OtherInstance(const std::string& path, int lock) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, lock | LOCK_NB), 0);
  }
  ~OtherInstance() { ::close(fd_); }
  // Whether this instance could empty the log now (it keeps its shared lock).
  bool ExclusiveFree() const {
    const bool free = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    ::flock(fd_, LOCK_SH | LOCK_NB);
    return free;
  }

 private:
  int fd_;
};

// Detail lines go to the open detail log (UTF-8), and to the sink's log while
// none is open or it cannot be opened. Opening replaces the file when no
// other instance writes it.
TEST(DetailLog, LinesGoToTheFileReplacedAtEachOpenElseToTheSink) {
  testing::TempDir dir;
  const std::string file = dir.file("AnalysisLog.txt");
  testing::WriteFileBytes(file, "earlier run\n");
  CollectingSink sink;
  SetMessageSink(&sink);
  ASSERT_TRUE(OpenDetailLog(file));
  EXPECT_TRUE(DetailLogOpen());
  LogDetail(CP932("重回帰分析でバックテスト中: 第1回"));
  EXPECT_TRUE(AppendDetailLine("[qt] This plugin does not support raise()"));
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_EQ(testing::ReadFileBytes(file),
            "重回帰分析でバックテスト中: 第1回\n[qt] This plugin does not support raise()\n");
  ASSERT_TRUE(OpenDetailLog(file));
  LogDetail("again");
  EXPECT_EQ(testing::ReadFileBytes(file), "again\n");
  ASSERT_TRUE(OpenDetailLog(""));
  EXPECT_FALSE(DetailLogOpen());
  LogDetail("closed");
  EXPECT_FALSE(AppendDetailLine("closed"));
  EXPECT_FALSE(OpenDetailLog(dir.file("no/such/folder/AnalysisLog.txt")));
  LogDetail("unopened");
  SetMessageSink(nullptr);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"closed", "unopened"}));
  EXPECT_EQ(testing::ReadFileBytes(file), "again\n");
}

// A start while another instance writes the log (the window opened during the
// scheduled batch's store build) appends to it; while this process has it
// open, another start cannot empty it either.
TEST(DetailLog, AStartBesideARunningInstanceAppends) {
  testing::TempDir dir;
  const std::string file = dir.file("AnalysisLog.txt");
  testing::WriteFileBytes(file, "batch line\n");
  {
    OtherInstance batch(file, LOCK_SH);
    ASSERT_TRUE(OpenDetailLog(file));
    LogDetail("window line");
    EXPECT_FALSE(batch.ExclusiveFree());
    EXPECT_EQ(testing::ReadFileBytes(file), "batch line\nwindow line\n");
  }
  {
    OtherInstance later(file, LOCK_SH);
    EXPECT_FALSE(later.ExclusiveFree());
  }
  ASSERT_TRUE(OpenDetailLog(""));
  OtherInstance after(file, LOCK_SH);
  EXPECT_TRUE(after.ExclusiveFree());
}

}  // namespace
}  // namespace orvex
