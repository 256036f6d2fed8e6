// Reaches the engine with angle brackets.
#pragma once
#include <engine/analysis/run.h>
#include <vector>
