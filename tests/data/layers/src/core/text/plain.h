// Includes nothing of a layer.
#pragma once
#include <string>
