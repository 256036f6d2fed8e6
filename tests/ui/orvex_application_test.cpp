// An exception that escapes to the event loop or the entry point.
#include "ui/orvex_application.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/batch/batch_start.h"
#include "recording_message_sink.h"

namespace orvex {
namespace {

void Throw() { throw std::runtime_error("bad_alloc"); }

// How a run meets the exception before RunMainLoop() is called.
enum class Where { Nowhere, WhileMakingTheWindows, InALoopBeforeTheMainLoop, InTheMainLoop,
                   InADialogTheHandlerQuittingAfterIt };

// One program run in this process: reports the boxes shown, the batch's exit
// code and the code of a loop run after the exception, then ends with the
// code of the main loop. The main loop ends by itself after a second at most.
[[noreturn]] void RunTheProgram(Where where) {
  testing::RecordingMessageSink sink;
  CurrentBatchReport() = {};
  CurrentBatchReport().batchRan = true;
  switch (where) {
    case Where::Nowhere:
      QTimer::singleShot(0, [] { QCoreApplication::quit(); });
      break;
    case Where::WhileMakingTheWindows:
      ui::ReportEscapedException("bad_alloc");
      break;
    case Where::InALoopBeforeTheMainLoop: {
      // As the splash waits in a loop of its own inside the main window's
      // construction.
      QEventLoop splash;
      QTimer::singleShot(0, Throw);
      QTimer::singleShot(1000, &splash, [&] { splash.exit(0); });
      splash.exec();
      break;
    }
    case Where::InTheMainLoop:
      QTimer::singleShot(0, Throw);
      break;
    case Where::InADialogTheHandlerQuittingAfterIt:
      QTimer::singleShot(0, [] {
        QEventLoop dialog;
        QTimer::singleShot(0, Throw);
        dialog.exec();
        QCoreApplication::quit();
      });
      break;
  }
  int later = -1;
  if (where == Where::WhileMakingTheWindows || where == Where::Nowhere) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
    later = loop.exec();
  }
  QTimer::singleShot(1000, [] { QCoreApplication::exit(0); });
  std::fprintf(stderr, "boxes=%zu batch=%d later=%d\n", sink.shown.size(),
               BatchExitCode(CurrentBatchReport()), later);
  std::fflush(stderr);
  std::exit(ui::RunMainLoop());
}

// The program ends with 1 wherever the exception escapes, after its one box;
// a batch start fails; a loop started while the windows are still being made
// runs as ever, only the main loop is not run.
TEST(OrvexApplicationDeathTest, AnEscapedExceptionEndsTheProgramWithOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTheProgram(Where::Nowhere), ::testing::ExitedWithCode(0), "boxes=0 batch=0 later=7");
  EXPECT_EXIT(RunTheProgram(Where::WhileMakingTheWindows), ::testing::ExitedWithCode(1),
              "boxes=1 batch=1 later=7");
  EXPECT_EXIT(RunTheProgram(Where::InALoopBeforeTheMainLoop), ::testing::ExitedWithCode(1),
              "boxes=1 batch=1");
  EXPECT_EXIT(RunTheProgram(Where::InTheMainLoop), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(RunTheProgram(Where::InADialogTheHandlerQuittingAfterIt), ::testing::ExitedWithCode(1), "");
}

// In the test process itself: the box, and the batch fails whether or not
// its run had written its results. Loops run afterwards as ever.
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
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] { loop.exit(5); });
  EXPECT_EQ(loop.exec(), 5);
}

}  // namespace
}  // namespace orvex
