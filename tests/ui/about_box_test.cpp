/*
 * Builds the About box with and without a program name and compares its captions, pictures and
 * button with fixed texts. The version line is checked along a second path: the recorded text is
 * parsed into three numbers, formatted again and compared with what the box shows. The last test
 * looks at the font family Qt resolves, so it needs an installed Mincho font.
 */
#include "ui/about_box.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "core/text/cp932.h"
#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/ver_info.h"
#include "test_support.h"

namespace orvex::ui {
namespace {

TEST(AboutBox, TextsOfBothConstructors) {
  const std::string name = CP932("Orvex Loto 重回帰分析＆FFM");
  const std::string sub = CP932("数字選択式宝くじ予想支援システム");
  TAboutBox plain(nullptr);
  EXPECT_EQ(plain.windowTitle(), QString::fromUtf8("ﾌﾟﾛｸﾞﾗﾑのﾊﾞｰｼﾞｮﾝ情報"));
  EXPECT_TRUE(plain.lbAppName->text().isEmpty());
  EXPECT_TRUE(plain.ProgramIcon->pixmap().isNull());

  TAboutBox about(nullptr, name, sub);
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Orvex Loto 重回帰分析＆FFM のﾊﾞｰｼﾞｮﾝ情報"));
  EXPECT_EQ(about.lbAppName->text(), QString::fromUtf8("[ Orvex Loto 重回帰分析＆FFM ]"));
  EXPECT_EQ(about.lbAppSub->text(), QString::fromUtf8("- 数字選択式宝くじ予想支援システム -"));
  EXPECT_EQ(about.Version->text(), plain.Version->text());
  EXPECT_FALSE(about.ProgramIcon->pixmap().isNull());
  EXPECT_EQ(about.Image1->size(), QSize(265, 217));
  EXPECT_TRUE(about.Image1->hasScaledContents());
  EXPECT_FALSE(about.Image1->pixmap().isNull());
  EXPECT_EQ(about.OKButton->text(), "OK");
  EXPECT_TRUE(about.OKButton->isDefault());
}

TEST(AboutBox, VersionTexts) {
  // The version this build records in the program, as the box shows it.
  int major = -9, minor = -9, release = -9;
  ASSERT_EQ(std::sscanf(RecordedVersionText(), "%d.%d.%d", &major, &minor, &release), 3);
  // Only the first dot survives: 1, 0, 0 becomes "Ver. 1.00", and 1, 2, 3 below becomes "Ver.
  // 1.23".
  const std::string recorded = cp932::Format("Ver. %d.%d%d", major, minor, release);
  EXPECT_EQ(ProgramVersionText(), recorded);
  EXPECT_EQ(TAboutBox(nullptr).Version->text().toStdString(), recorded);
  EXPECT_EQ(recorded, "Ver. 1.00");  // the project's version 1.0.0

  EXPECT_EQ(FormatVersionText(1, 2, 3), "Ver. 1.23");
  testing::TempDir dir;
  testing::WriteFileBytes(dir.file("plain.txt"), "no version here");
  // A file without version data yields -1 for all three numbers, which then go through the same
  // pattern.
  EXPECT_EQ(VersionTextOf(dir.file("plain.txt")), "Ver. -1.-1-1");
}

TEST(AboutBox, FontIsAnInstalledMincho) {
  TAboutBox about(nullptr, "A", "B");
  const QString family = JapaneseMinchoFamily();
  ASSERT_FALSE(family.isEmpty()) << "no Japanese Mincho font installed";
  EXPECT_TRUE(family.contains("Mincho", Qt::CaseInsensitive) || family.contains(QString::fromUtf8("明朝")));
  // QFontInfo reports the family that was matched, not the one asked for, so a silent substitution
  // fails here.
  EXPECT_EQ(QFontInfo(about.font()).family(), family);
  EXPECT_EQ(QFontInfo(about.lbAppName->font()).family(), family);
}

}  // namespace
}  // namespace orvex::ui
