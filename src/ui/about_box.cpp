/*
 * Builds the fixed-size version dialog and the version text it shows. The text comes from the
 * version note of the running executable, read through CVerInfo and formatted here. The shorter
 * constructor does the whole layout but leaves name, subtitle and icon empty; the longer one
 * delegates to it and then fills them in.
 */
#include "ui/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "core/text/cp932.h"
#include "platform/qt/fonts.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/screen.h"
#include "platform/ver_info.h"
#include "ui/pictures.h"

namespace orvex::ui {
namespace {

constexpr int kPanelWidth = 265;
constexpr int kPanelHeight = 217;
constexpr int kMargin = 8;

// Positions are relative to the parent, which also owns the label. A 6-pixel margin on both sides
// leaves 253 of the 265 pixels for text.
QLabel* CentredLabel(QWidget* parent, int top, int height) {
  auto* label = new QLabel(parent);
  label->setGeometry(6, top, kPanelWidth - 12, height);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

// No dot separates minor and release, so 1, 2, 3 gives "Ver. 1.23".
std::string FormatVersionText(int major, int minor, int release) {
  return cp932::Format("Ver. %d.%d%d", major, minor, release);
}

// A file without a readable version raises no error; the text is then built from three -1 values.
std::string VersionTextOf(const std::string& programFile) {
  const CVerInfo info(programFile);
  return FormatVersionText(info.GetMajor(), info.GetMinor(), info.GetRelease());
}

// On Linux this path leads to the running executable, whatever the working directory or the name
// it was started by.
std::string ProgramVersionText() { return VersionTextOf("/proc/self/exe"); }

// The labels take Panel1 as their parent, so Panel1 must be declared before them in the class:
// members are initialised in declaration order, not in the order listed here.
TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      OKButton(new QPushButton(QStringLiteral("OK"), this)),
      Panel1(new QFrame(this)),
      Image1(new QLabel(Panel1)),
      ProgramIcon(new QLabel(Panel1)),
      lbAppName(CentredLabel(Panel1, 78, 44)),
      Version(CentredLabel(Panel1, 124, 22)),
      lbAppSub(CentredLabel(Panel1, 150, 40)) {
  InitPictures();
  setWindowTitle(ToQ(CP932("ﾌﾟﾛｸﾞﾗﾑのﾊﾞｰｼﾞｮﾝ情報")));
  const int ppi = ScreenPixelsPerInch();
  setFont(JapaneseMinchoFont(PointsToPixels(9, ppi)));

  // The extra 2 pixels hold the 1-pixel frame on each side, which is why the picture starts at (1,
  // 1).
  Panel1->setGeometry(kMargin, kMargin, kPanelWidth + 2, kPanelHeight + 2);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  Panel1->setPalette(white);

  Image1->setGeometry(1, 1, kPanelWidth, kPanelHeight);
  Image1->setScaledContents(true);  // stretched to 265 x 217
  Image1->setPixmap(QPixmap(kAboutBackground));
  // Keeps the picture beneath its sibling labels, which overlap it.
  Image1->lower();
  ProgramIcon->setGeometry(12, 12, 48, 48);
  ProgramIcon->setScaledContents(true);

  QFont name = JapaneseMinchoFont(PointsToPixels(12, ppi));
  name.setBold(true);
  lbAppName->setFont(name);
  lbAppSub->setFont(JapaneseMinchoFont(PointsToPixels(10, ppi)));
  Version->setText(ToQ(ProgramVersionText()));

  const int panelBottom = kMargin + kPanelHeight + 2;
  // The dialog is 265 + 16 + 2 = 283 wide, so the 75-pixel button starts at 104. The panel ends at
  // 227, the button spans 235 to 260, and the margin brings the height to 268.
  OKButton->setGeometry((kPanelWidth + 2 * kMargin + 2 - 75) / 2, panelBottom + 8, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(kPanelWidth + 2 * kMargin + 2, panelBottom + 8 + 25 + kMargin);
  move(CenteredOnScreen(this));
}

TAboutBox::TAboutBox(QWidget* owner, const std::string& appName, const std::string& subtitle)
    : TAboutBox(owner) {
  // Replaces the general title set by the delegated constructor.
  setWindowTitle(ToQ(appName + CP932(" のﾊﾞｰｼﾞｮﾝ情報")));
  lbAppName->setText(ToQ("[ " + appName + " ]"));
  lbAppSub->setText(ToQ("- " + subtitle + " -"));
  ProgramIcon->setPixmap(QPixmap(kMainIcon));
}

TAboutBox::~TAboutBox() = default;

}  // namespace orvex::ui
