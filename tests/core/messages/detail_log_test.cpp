#include <gtest/gtest.h>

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

// Detail lines go to the open detail log (UTF-8, replaced when opened again),
// and to the sink's log while none is open or it cannot be opened.
TEST(DetailLog, LinesGoToTheFileReplacedAtEachOpenElseToTheSink) {
  testing::TempDir dir;
  const std::string file = dir.file("AnalysisLog.txt");
  testing::WriteFileBytes(file, "earlier run\n");
  CollectingSink sink;
  SetMessageSink(&sink);
  ASSERT_TRUE(OpenDetailLog(file));
  LogDetail(CP932("重回帰分析でバックテスト中: 第1回"));
  LogDetail("analysis window: sound slot 2");
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_EQ(testing::ReadFileBytes(file),
            "重回帰分析でバックテスト中: 第1回\nanalysis window: sound slot 2\n");
  ASSERT_TRUE(OpenDetailLog(file));
  LogDetail("again");
  EXPECT_EQ(testing::ReadFileBytes(file), "again\n");
  ASSERT_TRUE(OpenDetailLog(""));
  LogDetail("closed");
  EXPECT_FALSE(OpenDetailLog(dir.file("no/such/folder/AnalysisLog.txt")));
  LogDetail("unopened");
  SetMessageSink(nullptr);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"closed", "unopened"}));
  EXPECT_EQ(testing::ReadFileBytes(file), "again\n");
}

}  // namespace
}  // namespace orvex
