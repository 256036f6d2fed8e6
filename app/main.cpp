// Orvex Loto: entry point.
//
// Makes the application object, the message boxes and Qt's own texts in
// Japanese, then the main window (which enters the program folder, reads its
// settings, starts its sound and shows the splash), the analysis window and
// the chart window, and runs the event loop until the main window closes. The
// chart window lives for the whole run and is only hidden when the user
// closes it.
#include <clocale>
#include <exception>
#include <memory>

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/messages.h"
#include "platform/qt/qt_message_sink.h"
#include "ui/analysis_grids.h"
#include "ui/chart_view_form.h"
#include "ui/main_form.h"
#include "ui/orvex_form.h"
#include "ui/orvex_application.h"
#include "ui/pictures.h"

int main(int argc, char** argv) {
  using namespace orvex;
  ui::OrvexApplication app(argc, argv);
  // The caption of the message boxes. Not the display name: on Linux Qt
  // appends that to every window title.
  QApplication::setApplicationName(QStringLiteral("Orvex Loto"));
  // Number texts of the engine never see a decimal comma.
  std::setlocale(LC_NUMERIC, "C");

  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  ui::InitPictures();
  QApplication::setWindowIcon(ui::MainIcon());

  QtMessageSink sink;
  SetMessageSink(&sink);
  int code = 1;
  try {
    ui::TMainForm mainForm;
    // The analysis window and the chart window live as long as the main
    // window; the road shows the analysis window modally.
    ui::TOrvexForm orvexForm(mainForm, &mainForm);
    ui::TChartViewForm chartView;
    chartView.ReleaseOnClose = false;
    mainForm.SetAnalysisWindow(&orvexForm);
    mainForm.SetChartWindow(&chartView);
    ui::AttachAnalysisGrids(orvexForm, &chartView);
    mainForm.show();
    code = QApplication::exec();
  } catch (const std::exception& e) {
    ui::ReportEscapedException(e.what());
    code = 1;
  } catch (...) {
    ui::ReportEscapedException(nullptr);
    code = 1;
  }
  SetMessageSink(nullptr);
  return code;
}
