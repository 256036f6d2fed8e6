// Writes docs/network_failure_question.png: the question of the road
// "データ収集→分析予想" after a collection that fetched nothing (result code
// -3), as the windows' message sink shows it. Not part of the normal run; from
// the source folder, with QT_QPA_PLATFORM=offscreen:
//   build/tests/collect_windows_tests --gtest_also_run_disabled_tests --gtest_filter='RoadScreenshots*'
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include "collect/road.h"
#include "core/messages.h"
#include "platform/qt/qt_message_sink.h"
#include "platform/qt/screen.h"

namespace orvex {
namespace {

TEST(RoadScreenshots, DISABLED_WriteNetworkFailureQuestion) {
  SetScreenPixelsPerInch(96);
  QtMessageSink sink;
  MessageRequest question;
  question.text = NetworkFailureQuestion();
  question.icon = MsgIcon::Warning;
  question.buttons = MsgButtons::YesNo;
  question.nonInteractive = MsgAnswer::No;
  bool saved = false;
  QTimer::singleShot(300, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    saved = box->grab().save(QStringLiteral(ORVEX_SOURCE_DIR "/docs/network_failure_question.png"));
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(sink.Show(question), MsgAnswer::No);
  EXPECT_TRUE(saved);
}

}  // namespace
}  // namespace orvex
