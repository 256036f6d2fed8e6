/*
 * Carries texts both ways through UTF-8, except that pure ASCII, whose bytes mean the same in
 * UTF-8, is copied straight across.
 */
#include "platform/qt/qt_text.h"

#include "core/text/cp932.h"

namespace orvex {

namespace {
bool IsAscii(const char* p, std::size_t n) {
  // The cast matters where char is signed: a byte such as 0x82 would be negative there and slip
  // past the comparison.
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}
}  // namespace

// Plain ASCII (most cells of the number grids) needs no iconv round trip.
QString ToQ(std::string_view cp932) {
  if (cp932.empty()) return QString();
  if (IsAscii(cp932.data(), cp932.size()))
    return QString::fromLatin1(cp932.data(), static_cast<qsizetype>(cp932.size()));
  const std::string utf8 = cp932::ToUtf8(cp932);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQ(const QString& text) {
  if (text.isEmpty()) return std::string();
  const QByteArray utf8 = text.toUtf8();
  if (IsAscii(utf8.constData(), static_cast<std::size_t>(utf8.size())))
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  return cp932::FromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace orvex
