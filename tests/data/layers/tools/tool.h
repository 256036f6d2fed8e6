// The tool's header and a helper include each other.
#pragma once
#include "helper.h"
