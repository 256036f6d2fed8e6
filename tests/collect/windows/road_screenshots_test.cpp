// Writes docs/network_failure_question.png: the question of the road
// "データ収集→分析予想" after a collection that fetched nothing (result code
// -3), as the windows' message sink shows it; and docs/net_settings_help.png
// and docs/net_settings_faq.png: the boxes of the network settings' "？" and
// "FAQ" buttons. Not part of the normal run; from the source folder, with
// QT_QPA_PLATFORM=offscreen:
//   build/tests/collect_windows_tests --gtest_also_run_disabled_tests --gtest_filter='RoadScreenshots*'
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "collect/fake_dialup.h"
#include "collect/road.h"
#include "collect/windows/net_option_dialog.h"
#include "core/messages/message_sink.h"
#include "platform/qt/qt_message_sink.h"
#include "platform/qt/screen.h"
#include "test_support.h"

namespace orvex {
namespace {

TEST(RoadScreenshots, DISABLED_WriteNetworkFailureQuestion) {
  SetScreenPixelsPerInch(96);
  testing::TempDir dir(true);  // the working folder: nothing lands in the source tree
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

TEST(RoadScreenshots, DISABLED_WriteNetworkSettingsHelpAndFaq) {
  SetScreenPixelsPerInch(96);
  // The working folder, where the dialog reads its settings file.
  testing::TempDir dir(true);
  QtMessageSink sink;
  SetMessageSink(&sink);  // the dialog's buttons show their boxes through it
  testing::FakeDialupBackend dialup;
  NetOptionDialog dialog(dialup, nullptr);
  dialog.show();
  for (const auto& [button, file] :
       {std::pair{dialog.Ras_hint, "net_settings_help.png"}, std::pair{dialog.Option_FAQ, "net_settings_faq.png"}}) {
    bool saved = false;
    QTimer::singleShot(300, [&, file = file] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      saved = box->grab().save(QStringLiteral(ORVEX_SOURCE_DIR "/docs/") + QString::fromUtf8(file));
      box->accept();
    });
    button->click();
    EXPECT_TRUE(saved) << file;
  }
  SetMessageSink(nullptr);
}

}  // namespace
}  // namespace orvex
