// Above the tools.
#pragma once
