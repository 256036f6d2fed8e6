// The widget edge of the program's texts: CP932 bytes inside, QString in Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace orvex {

// A CP932 text as a QString (through glibc iconv "CP932").
QString ToQ(std::string_view cp932);
// A QString as CP932 bytes; characters that CP932 lacks become "?".
std::string FromQ(const QString& text);

}  // namespace orvex
