// Reaches into src/ by a relative path (allowed) and up to the widgets.
#include "../src/engine/analysis/run.h"
#include <widgets/grid.h>
