// Uses the tool's header.
#include "tool.h"
