// The texts the program's enciphered files are keyed with.
//
// Each one is a setting in "set.ini" whose default is the text built into the
// program; the default is never written into the file, so an installation
// that does not set a key reads and writes exactly the files shipped with it.
// A key set to an empty value counts as not set.
//
//   kind             setting          default
//   Header           CipherHeaderKey  10 ASCII characters: enciphers every envelope's salt block
//   BfFile           BfFileKey        7 ASCII characters: the enciphered back/forward-test files
//   ProductSubtitle  ProductSubtitle  "数字選択式宝くじ予想支援システム" (16 full-width
//                                     characters, 32 CP932 bytes): the caption's subtitle and
//                                     the key of the sound bundle "wav"
//
// Header and BfFile are secrets: never log or show them.
#pragma once

#include <string>

namespace orvex {

enum class KeyKind { Header, BfFile, ProductSubtitle };

// The key in force: the setting's value from `settingsFile` when it is set,
// else the built-in default. A missing settings file is not created.
std::string CipherKey(KeyKind kind, const std::string& settingsFile = "set.ini");

// The built-in default (CP932).
const std::string& DefaultCipherKey(KeyKind kind);

// The setting's name in "set.ini".
const char* CipherKeySettingName(KeyKind kind);

}  // namespace orvex
