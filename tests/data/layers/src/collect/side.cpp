// Reaches the engine beside it.
#include "engine/analysis/run.h"
