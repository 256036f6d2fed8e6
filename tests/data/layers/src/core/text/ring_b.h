// Its header includes nothing of a layer; its source closes the loop.
#pragma once
#include "plain.h"
