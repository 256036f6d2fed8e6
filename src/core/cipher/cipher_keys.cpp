/*
 * Chooses the key text for each kind of enciphered data, preferring a non-empty value from the
 * settings file over the built-in default.
 */
#include "core/cipher/cipher_keys.h"

#include <filesystem>
#include <system_error>

#include "core/files/file_routines.h"
#include "core/text/cp932.h"

namespace orvex {

const char* CipherKeySettingName(KeyKind kind) {
  switch (kind) {
    case KeyKind::Header:
      return "CipherHeaderKey";
    case KeyKind::BfFile:
      return "BfFileKey";
    case KeyKind::ProductSubtitle:
      break;
  }
  return "ProductSubtitle";
}

const std::string& DefaultCipherKey(KeyKind kind) {
  static const std::string header = "oL7#kVq2Zr";
  static const std::string bfFile = "bfT7kv3";
  switch (kind) {
    case KeyKind::Header:
      return header;
    case KeyKind::BfFile:
      return bfFile;
    case KeyKind::ProductSubtitle:
      break;
  }
  return CP932("数字選択式宝くじ予想支援システム");
}

std::string CipherKey(KeyKind kind, const std::string& settingsFile) {
  std::error_code ec;
  // With the error code, a failed check returns false and leads to the default. Testing first also
  // means ReadSetting is not called for a missing file.
  if (std::filesystem::exists(settingsFile, ec)) {
    std::string value;
    ReadSetting(settingsFile, CipherKeySettingName(kind), value);
    if (!value.empty()) return value;
  }
  return DefaultCipherKey(kind);
}

}  // namespace orvex
