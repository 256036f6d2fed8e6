// An exception that escapes to the event loop or the entry point.
#include "ui/orvex_application.h"

#include <gtest/gtest.h>

#include "core/batch/batch_start.h"
#include "recording_message_sink.h"

namespace orvex {
namespace {

// A batch whose run (or the collection before it) ends in an unexpected
// exception must not report success, nor "batch condition not met".
TEST(OrvexApplication, EscapedExceptionFailsTheBatch) {
  for (const bool batchRan : {false, true}) {
    testing::RecordingMessageSink sink;
    CurrentBatchReport() = {};
    CurrentBatchReport().batchRan = batchRan;
    ui::ReportEscapedException("bad_alloc");
    EXPECT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(BatchExitCode(CurrentBatchReport()), 1) << "batch ran: " << batchRan;
  }
  CurrentBatchReport() = {};
}

}  // namespace
}  // namespace orvex
