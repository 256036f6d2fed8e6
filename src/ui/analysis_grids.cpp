/*
 * Wires the two grids of the analysis window to the engine context and to the window's own texts.
 * The tint functions are set on the grids first, then one set of hooks is built and handed to a
 * handler object for each grid, so mouse and key events come back as status texts, result lines
 * and charts. The help actions and the filter button are connected directly to the form. The
 * lambdas hold the form by reference, and the form is also the parent or the receiver in the
 * connections made here.
 */
#include "ui/analysis_grids.h"

#include <QAction>
#include <QToolButton>

#include "engine/factors/factor_screen.h"
#include "ui/chart_view_form.h"
#include "ui/help_texts.h"
#include "ui/orvex_form.h"
#include "ui/sel_form.h"

namespace orvex::ui {
namespace {

void ShowHelp(TOrvexForm& form, HelpItem item) {
  const HelpText& help = HelpTextOf(item);
  FixedFontRequest request;
  request.text = help.text;
  request.caption = help.caption;
  request.placement = 0;  // centred
  request.keepOpen = false;
  request.pointSize = 9;
  form.ShowFixedFontMessage(request);
}

}  // namespace

AnalysisGrids AttachAnalysisGrids(TOrvexForm& form, TChartViewForm* chart) {
  AnalysisContext& ctx = form.Context();
  form.StringGrid1->SetTintFunction(FactorGridTint(ctx));
  form.StringGrid2->SetTintFunction(ResultGridTint(ctx));
  // Without a chart argument the ChartWindow already set in the form is left as it is.
  if (chart) form.ChartWindow = chart;

  GridHooks hooks;
  hooks.showStatus = [&form](const StatusTexts& s) {
    form.SetText(WindowText::StatusBar1, s.bar1);
    form.SetText(WindowText::StatusBar2, s.bar2);
  };
  hooks.showResultLine = [&form](const std::string& line) { form.SetText(WindowText::Result, line); };
  hooks.showChart = [&form](const std::vector<int>& columns) {
    // The cast gives null both for no window and for a window of another type, so either case
    // skips the chart.
    if (auto* chartWindow = qobject_cast<TChartViewForm*>(form.ChartWindow))
      ShowFactorChartIn(*chartWindow, &form, form.Context(), columns);
  };
  AnalysisGrids grids;
  // Each handler takes the hooks by value and so keeps its own copy after this function returns.
  grids.factor = new FactorGridHandlers(*form.StringGrid1, ctx, form.RowSummaries, hooks, &form);
  grids.results = new ResultGridHandlers(*form.StringGrid2, ctx, hooks, &form);

  const std::pair<QAction*, HelpItem> items[] = {{form.N3, HelpItem::Regression},
                                                 {form.FFM1, HelpItem::Ffm},
                                                 {form.N1, HelpItem::TheoreticalPrize},
                                                 {form.N2, HelpItem::Odds}};
  // The item is copied into the lambda because the array is gone by the time an action is
  // triggered.
  for (const auto& [action, item] : items)
    QObject::connect(action, &QAction::triggered, &form, [&form, item = item] { ShowHelp(form, item); });

  // sbSelectClick. The filter runs while no engine call is in progress; its
  // modal window keeps the analysis window's controls out of reach meanwhile.
  QObject::connect(form.sbSelect, &QToolButton::clicked, &form, [&form] {
    if (form.EngineBusy()) return;
    SelFormLinks links;
    links.analysis = &form.Context();
    links.rebuildFactorScreen = [&form](int game) { BuildFactorScreen(form.Context(), game); };
    links.place = form.sbSelect->mapToGlobal(QPoint(0, 0));
    ShowSelForm(&form, links);
  });
  return grids;
}

}  // namespace orvex::ui
