// Includes what lies below it, and Qt.
#pragma once
#include "core/text/plain.h"
#include <QString>
