// The first of three modules that reach each other in a loop.
#pragma once
#include "ring_b.h"
