// A helper of the tool.
#pragma once
