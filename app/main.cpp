// Orvex Loto: entry point.
//
// Makes the application object, the message boxes and Qt's own texts in
// Japanese, then the main window (which enters the program folder, reads its
// settings, starts its sound and shows the splash), the analysis window and
// the chart window, and runs the event loop until the main window closes. The
// chart window lives for the whole run and is only hidden when the user
// closes it.
//
// "orvex-loto Nerk [5|6]" is the unattended batch run (core/batch/batch_session.h):
// one run per program folder, every box answered without showing and logged,
// the exit code saying how the run went.
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/batch/batch_session.h"
#include "core/messages/message_sink.h"
#include "platform/qt/qt_message_sink.h"
#include "ui/analysis_grids.h"
#include "ui/chart_view_form.h"
#include "ui/main_form.h"
#include "ui/orvex_application.h"
#include "ui/orvex_batch.h"
#include "ui/orvex_form.h"
#include "ui/pictures.h"
#include "widgets/long_text_window.h"

int main(int argc, char** argv) {
  using namespace orvex;
  // Before the application object: a batch start without a display takes the
  // offscreen platform, and a second run in the same folder ends here.
  BatchSession batch(argc, argv);
  if (!batch.Begin()) return batch.ExitCode();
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
  if (batch.batch())
    SetUnattendedWindows(true);  // the batch's own sink logs and answers
  else
    SetMessageSink(&sink);
  int code = 1;
  try {
    ui::TMainForm mainForm;
    // In the program folder, which the main window has entered: the detail
    // lines of this run (a batch's store builds, the analysis window's
    // sounds) go to AnalysisLog.txt, replaced at each start.
    if (!OpenDetailLog("AnalysisLog.txt"))
      std::fprintf(stderr, "orvex-loto: cannot write AnalysisLog.txt; its lines go here\n");
    // The analysis window and the chart window live as long as the main
    // window; the road shows the analysis window modally.
    ui::TOrvexForm orvexForm(mainForm, &mainForm);
    ui::AttachOrvexBatch(orvexForm);
    // Where the batch condition is not met and someone can answer, the
    // window is theirs: its boxes are shown again.
    orvexForm.BatchProbe = [&] {
      ui::OrvexBatchProbe(orvexForm, [&] {
        SetMessageSink(&sink);
        SetUnattendedWindows(false);
      });
    };
    if (batch.batch()) {
      mainForm.BatchStarted = true;
      mainForm.BatchStartGame = batch.batchGame();
      orvexForm.BatchStarted = true;
    }
    ui::TChartViewForm chartView;
    chartView.ReleaseOnClose = false;
    mainForm.SetAnalysisWindow(&orvexForm);
    mainForm.SetChartWindow(&chartView);
    ui::AttachAnalysisGrids(orvexForm, &chartView);
    mainForm.show();
    code = ui::RunMainLoop();
  } catch (const std::exception& e) {
    ui::ReportEscapedException(e.what());
    code = 1;
  } catch (...) {
    ui::ReportEscapedException(nullptr);
    code = 1;
  }
  if (&Messages() == &sink) SetMessageSink(nullptr);
  OpenDetailLog("");
  return batch.ExitCode(code);
}
