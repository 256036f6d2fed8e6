// Back to the first module, by its path below src/.
#pragma once
#include "core/text/plain.h"
#include <core/text/ring_a.h>
