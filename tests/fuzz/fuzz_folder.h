// A fuzz target that writes files works in a fresh folder of its own.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvex::fuzz {

// Makes a fresh folder "/tmp/orvex-fuzz-<tag>-XXXXXX", makes it the working
// folder and removes it when the process ends; aborts when it cannot.
inline void EnterFreshFolder(const std::string& tag) {
  static std::string folder;
  std::string name = "/tmp/orvex-fuzz-" + tag + "-XXXXXX";
  if (!::mkdtemp(name.data()) || ::chdir(name.c_str()) != 0) std::abort();
  folder = name;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
}

}  // namespace orvex::fuzz
