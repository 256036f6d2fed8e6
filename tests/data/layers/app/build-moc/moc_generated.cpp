// A build folder's file: never read.
#include "../../src/nowhere/x.h"
