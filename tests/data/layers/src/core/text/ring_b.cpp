// Reaches the third module: the loop runs through a header and its source.
#include "ring_b.h"
#include "ring_c.h"
