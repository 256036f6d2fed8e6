// CVerInfo: the file version of a program file.
//
// The build records the version in the program itself: every program that
// links this unit carries an ELF note section ".note.orvex.version" holding
// one note of name "Orvex", type 1, whose descriptor is the version text
// "major.minor.release.build" (NUL-terminated, padded to 32 bytes). CMake
// writes the text from the project's version (PROJECT_VERSION, build 0).
// CVerInfo reads that note from any ELF file; `readelf -n` shows it too.
//
// The four numbers start at -1; a file that cannot be read, is no ELF file of
// this machine's byte order, or holds no such note leaves all four at -1, and
// numbers the text does not supply stay -1 (the text is read as "%ld.%ld.%ld.%ld").
#pragma once

#include <string>

namespace orvex {

class CVerInfo {
 public:
  // Reads the version of the file at once.
  explicit CVerInfo(const std::string& fileName);

  int GetMajor() const { return major_; }
  int GetMinor() const { return minor_; }
  int GetRelease() const { return release_; }

 private:
  void ReadVersion();

  const std::string* fileName_;  // used only while constructing
  int major_ = -1;
  int minor_ = -1;
  int release_ = -1;
  int build_ = -1;
};

// The version text this build records ("1.0.0.0").
const char* RecordedVersionText();

}  // namespace orvex
