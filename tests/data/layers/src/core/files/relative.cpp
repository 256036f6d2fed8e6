// Reaches the engine by a relative path, and its own layers' files as it may.
#include "../../engine/analysis/run.h"
#include "../text/plain.h"
#include "core/text/plain.h"
