// Plugs the pieces of the analysis window's grids into TOrvexForm: the cell
// drawing of both grids, their mouse and key handlers (status texts, the
// random verse and tip lines, heading sorts, factor charts), the help menu's
// texts and the past-data filter window behind the hidden sbSelect. Called
// once, after the window is built.
#pragma once

#include "ui/grid_handlers.h"

namespace orvex::ui {

class TOrvexForm;
class TChartViewForm;

struct AnalysisGrids {
  FactorGridHandlers* factor = nullptr;   // owned by the window
  ResultGridHandlers* results = nullptr;  // owned by the window
};

// The factor charts go to the window's ChartWindow at the moment of the click
// (a TChartViewForm; nothing is charted while there is none). A chart window
// given here becomes the ChartWindow; one made later may be set there directly.
AnalysisGrids AttachAnalysisGrids(TOrvexForm& form, TChartViewForm* chart = nullptr);

}  // namespace orvex::ui
