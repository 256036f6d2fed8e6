// Writes the screenshots kept in docs/ (the pop-up, the long-text window with
// a Japanese text, a tinted grid). Not part of the normal run; from the
// source folder, with QT_QPA_PLATFORM=offscreen:
//   build/tests/widgets_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
#include <gtest/gtest.h>

#include <QPixmap>

#include "core/text/cp932.h"
#include "platform/qt/string_grid.h"
#include "qt_test_app.h"
#include "test_support.h"
#include "widgets/control_routines.h"
#include "widgets/long_text_window.h"
#include "widgets/timed_popup.h"

namespace orvex {
namespace {

// Rooted at the source folder, because the test works in a temporary folder and a relative path
// would save the pictures there.
const QString kDocs = QStringLiteral(ORVEX_SOURCE_DIR "/docs/");

TEST(Screenshots, DISABLED_WriteEvidenceScreenshots) {
  SetScreenPixelsPerInch(96);
  testing::TempDir dir(true);  // the working folder: nothing lands in the source tree
  {
    TMsgPopForm pop(nullptr);
    pop.Msg = CP932("重回帰分析でバックテスト中\r\n第 1 回 ～ 第 1331 回\r\nしばらくお待ち下さい。");
    pop.Margin = 10;
    pop.FontSize = 9;
    pop.ShowTimeMs = 400;
    // The timer must be set before exec, which blocks. It fires at 200 ms, halfway through the 400
    // ms show time, while the pop-up is still on screen.
    QTimer::singleShot(200, &pop, [&] { EXPECT_TRUE(pop.grab().save(kDocs + "popup.png")); });
    pop.exec();
  }
  {
    TFixFntForm fix(nullptr);
    fix.CaptionText = CP932("次回予想で予想式（回帰式）に代入される仮予測因子データ");
    // The labels are padded by CP932 bytes, not characters: 月距離(平均との差) takes 18 bytes and 3
    // spaces, ﾃﾞｰﾀ件数 takes 8 and 13, both 21. The colons line up only if kanji are drawn twice as
    // wide as half-width katakana.
    fix.Text = CP932(
        "[ 1] 月齢                 :  12.4\n"
        "[ 2] 月距離(平均との差)   : -15230\n"
        "[ 3] 六曜                 : 大安\n"
        "[ 4] 干支                 : 甲子\n"
        "[ 5] ﾃﾞｰﾀ件数             : 2037\n"
        "ｽｸﾛｰﾙ: half-width katakana take one byte, kanji two.");
    fix.ShowButtonPanel = true;
    fix.FontSize = 9;
    // No show time is set for this window, so the callback closes it after the grab; otherwise
    // exec would keep waiting.
    QTimer::singleShot(200, &fix, [&] {
      EXPECT_TRUE(fix.grab().save(kDocs + "long_text_window.png"));
      fix.close();
    });
    fix.exec();
  }
  {
    StringGrid grid;
    std::vector<std::string> cols{CP932("年"), CP932("月"), CP932("月齢"), CP932("月距離"),
                                  CP932("六曜"), "N1-10", "N2-10", "N3-10"};
    std::vector<std::string> rows;
    TextTable table;
    // The distances cover all signs: row i = 0 gives 0, i = 2 gives 24000 and i = 3 gives -36000.
    // The first three rows leave "N1-10" empty to show cells without a tint.
    for (int i = 0; i < 14; ++i)
      table.push_back({cp932::Format("%4d", 2013 + i / 4), cp932::Format("%2d", 1 + i % 12),
                       cp932::Format("%4.1f", (i * 7) % 30 + 0.5),
                       cp932::Format("%8d", (i % 3 - 1) * 12000 * (i % 5)),
                       i % 2 ? CP932(" 大安") : CP932(" 仏滅"), i < 3 ? "" : cp932::Format("%4d", i % 4),
                       cp932::Format("%4d", (i + 1) % 3), cp932::Format("%4d", i % 2)});
    TableToGrid(table, grid, nullptr, true, false, cols, rows);
    grid.SetCell(0, 0, CP932("↑ ↓"));
    // The family table is indexed by grid column, row heads included: one head and eight data
    // columns make nine entries. A further column needs another entry, or the lookup runs past the
    // end.
    grid.SetTintFunction([](int col, int, const std::string& text, CellColors& c) {
      if (text.empty()) return false;
      static const int family[] = {0, 0, 0, 1, 1, 2, 3, 3, 3};
      static const QRgb tint[] = {0x000011, 0x110000, 0x001111, 0x110011};
      const QRgb t = tint[family[col]];
      // Doubling the tint and taking it from white gives a pale colour: 0x000011 becomes (0xFF,
      // 0xFF, 0xDD).
      c.background = QColor(0xFF - qRed(t) * 2, 0xFF - qGreen(t) * 2, 0xFF - qBlue(t) * 2);
      bool ok = false;
      const double v = QString::fromLatin1(text.c_str()).trimmed().toDouble(&ok);
      // Text that is not a number, such as 大安, shares dark green with zero.
      c.text = !ok ? Qt::darkGreen : v < 0 ? Qt::red : v > 0 ? Qt::black : Qt::darkGreen;
      return true;
    });
    grid.resize(560, 300);
    grid.show();
    testing::Pump(50);
    EXPECT_TRUE(grid.grab().save(kDocs + "tinted_grid.png"));
  }
  SetScreenPixelsPerInch(0);
}

}  // namespace
}  // namespace orvex
