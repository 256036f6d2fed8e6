// Orvex Loto: entry point.
//
// The windows are not in place yet; this headless entry reads the two draw
// files of the program folder and reports what it holds.
#include <cstdio>
#include <string>

#include "core/cp932.h"

int main(int argc, char** argv) {
  std::printf("%s\n", orvex::cp932::ToUtf8(CP932("Orvex Loto")).c_str());
  return 0;
}
