// The analysis window on the screen of the run: it opens as large as its
// controls need where the screen has the room (also over a smaller saved
// size), grows when the results bar comes to need more, and scrolls only
// where the screen is smaller than its controls. CTest runs these tests on
// the 640 x 480 screen and again on 1280 x 1024 and 1920 x 1080
// (ORVEX_TEST_SCREEN).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <string>

#include "platform/qt/screen.h"
#include "platform/qt/string_grid.h"
#include "ui/orvex_form_fixture.h"
#include "qt_test_app.h"

namespace orvex::ui {
namespace {

using orvex::testing::OrvexFormFixture;

QScrollArea* Body(TOrvexForm& w) { return w.findChild<QScrollArea*>("scrollBody"); }

// What the controls need: below it the body scrolls.
QSize Need(TOrvexForm& w) {
  QWidget* body = Body(w)->widget();
  return body->minimumSizeHint().expandedTo(body->minimumSize());
}

std::string SizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// Without a scroll bar where the screen has the room for the controls, each
// shown control lies inside the window; on a smaller screen the window takes
// the screen's width or height and scrolls.
void ExpectFitted(TOrvexForm& w, const std::vector<QWidget*>& controls) {
  const QRect area = AvailableArea();
  const QSize need = Need(w);
  SCOPED_TRACE("need " + SizeText(need) + ", window " + SizeText(w.size()));
  EXPECT_TRUE(area.contains(w.frameGeometry()));
  QScrollArea* scroll = Body(w);
  if (need.width() <= area.width() && need.height() <= area.height()) {
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    for (QWidget* control : controls) {
      if (!control->isVisibleTo(&w)) continue;
      const QRect inWindow(control->mapTo(&w, QPoint(0, 0)), control->size());
      EXPECT_TRUE(w.rect().contains(inWindow)) << control->objectName().toStdString();
    }
  } else {
    EXPECT_TRUE(need.width() <= area.width() || w.width() == area.width());
    EXPECT_TRUE(need.height() <= area.height() || w.height() == area.height());
  }
}

TEST(AnyScreen, AnalysisWindowOpensAsLargeAsItsControlsNeedWhereTheScreenAllows) {
  struct Case {
    const char* width;
    const char* height;
  } cases[] = {
      {nullptr, nullptr},  // no settings: 640 x 480
      {"640", nullptr},
      {"300", "200"},
      {"1000", "720"},  // larger than the controls need: kept where it fits
  };
  const QRect area = AvailableArea();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width ? c.width : "-") + "x" + (c.height ? c.height : "-"));
    OrvexFormFixture f;
    f.Setting("isFFM", "0");
    if (c.width) f.Setting("O_Width", c.width);
    if (c.height) f.Setting("O_Height", c.height);
    TOrvexForm& w = f.Show();
    const QSize saved(c.width ? std::stoi(c.width) : 640, c.height ? std::stoi(c.height) : 480);
    EXPECT_EQ(w.size(), saved.expandedTo(Need(w)).boundedTo(area.size()));
    ExpectFitted(w, {w.sbOrvex3, w.cbBF, w.cbB, w.sbOpn5, w.sbOpn6, w.cbDivine, w.stMsg1, w.btWord,
                     w.spClipCopy, w.StringGrid1, w.Panel2, w.pnlTop, w.pnlBottom, w.StatusBar1,
                     w.StatusBar2});
    // The results bar with its forecast needs more: the window grows.
    w.sbOrvex3->click();
    testing::Pump(50);
    ASSERT_TRUE(w.StringGrid2->isVisibleTo(&w));
    ExpectFitted(w, {w.sbToFactor, w.btTop, w.stTop, w.Label4, w.cbMny, w.stTitle, w.stFcst,
                     w.sbNextFactor, w.StringGrid2, w.Panel2, w.pnlTop, w.pnlBottom});
  }
}

// The scroll strip's three upper panels take a quarter of its inner height
// each, also when the window opens at the size the strip was built with.
TEST(AnyScreen, ScrollStripPanelsKeepTheirHeightAtTheSavedSize) {
  for (const char* size : {"753x498", "640x480", "900x700"}) {
    SCOPED_TRACE(size);
    const std::string s(size);
    OrvexFormFixture f;
    f.Setting("O_Width", s.substr(0, s.find('x')));
    f.Setting("O_Height", s.substr(s.find('x') + 1));
    TOrvexForm& w = f.Show();
    const int quarter = w.Panel2->contentsRect().height() / 4;
    EXPECT_GT(quarter, 2 * w.pnlTop->fontMetrics().height());
    for (QLabel* panel : {w.pnlTop, w.pnlPageup, w.pnlPagedown}) EXPECT_EQ(panel->height(), quarter);
    EXPECT_GE(w.pnlBottom->height(), quarter);
  }
}

}  // namespace
}  // namespace orvex::ui
