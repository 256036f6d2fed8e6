// TAboutBox: the About box. A dialog centred on the screen with the program's
// version; the extended constructor adds the application's name and subtitle
// and the program icon. Shown modally by its caller:
//
//   TAboutBox about(mainWindow, ProductTitle, ProductSubtitle);
//   about.exec();
#pragma once

#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace orvex::ui {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  // Caption "ﾌﾟﾛｸﾞﾗﾑのﾊﾞｰｼﾞｮﾝ情報"; only the version text is filled.
  explicit TAboutBox(QWidget* owner);
  // Caption name + " のﾊﾞｰｼﾞｮﾝ情報", "[ name ]", "- subtitle -" (CP932 texts)
  // and the program icon.
  TAboutBox(QWidget* owner, const std::string& appName, const std::string& subtitle);
  ~TAboutBox() override;

  QPushButton* OKButton;  // "OK", default, closes with OK
  QFrame* Panel1;         // the white panel
  QLabel* Image1;         // background picture, 265 x 217
  QLabel* ProgramIcon;
  QLabel* lbAppName;
  QLabel* Version;
  QLabel* lbAppSub;
};

// "Ver. %d.%d%d" of major, minor and release: 1.2.3 gives "Ver. 1.23".
std::string FormatVersionText(int major, int minor, int release);
// That text for the file version of a program file (CVerInfo; a file
// without a version gives "Ver. -1.-1-1").
std::string VersionTextOf(const std::string& programFile);
// That text for the running program ("/proc/self/exe").
std::string ProgramVersionText();

}  // namespace orvex::ui
