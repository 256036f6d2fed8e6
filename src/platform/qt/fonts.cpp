/*
 * Chooses installed Japanese font families and builds fonts from them. Each family function walks
 * its list in order of preference and returns the first name the font database holds, ignoring
 * case. When none matches, the font functions keep the default family but still apply the size and
 * any style hint.
 */
#include "platform/qt/fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

namespace orvex {

QString JapaneseFamily(FontPitch pitch) {
  // Some fonts are listed under both a Latin and a Japanese name, so either spelling in the
  // database matches.
  static const QStringList fixed = {"IPAGothic", "IPAゴシック", "Noto Sans Mono CJK JP",
                                    "VL Gothic", "TakaoGothic"};
  // The fixed-pitch IPAGothic comes last, used only when no proportional family is installed.
  static const QStringList proportional = {"IPAPGothic", "IPA Pゴシック", "Noto Sans CJK JP",
                                           "VL PGothic", "TakaoPGothic", "IPAGothic"};
  const QStringList installed = QFontDatabase::families();
  for (const QString& f : pitch == FontPitch::Fixed ? fixed : proportional)
    if (installed.contains(f, Qt::CaseInsensitive)) return f;
  return QString();
}

QFont JapaneseFont(FontPitch pitch, int pixelSize) {
  QFont font;
  const QString family = JapaneseFamily(pitch);
  if (!family.isEmpty()) font.setFamily(family);
  if (pitch == FontPitch::Fixed) {
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
  }
  // QFont rejects pixel sizes of 0 or less, so these become 1.
  font.setPixelSize(std::max(1, pixelSize));
  return font;
}

QString JapaneseMinchoFamily() {
  static const QStringList mincho = {"IPAPMincho", "IPA P明朝", "Noto Serif CJK JP",
                                     "IPAMincho", "IPA明朝", "TakaoPMincho", "TakaoMincho"};
  const QStringList installed = QFontDatabase::families();
  for (const QString& f : mincho)
    if (installed.contains(f, Qt::CaseInsensitive)) return f;
  return QString();
}

QFont JapaneseMinchoFont(int pixelSize) {
  QFont font;
  const QString family = JapaneseMinchoFamily();
  if (!family.isEmpty()) font.setFamily(family);
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(std::max(1, pixelSize));
  return font;
}

}  // namespace orvex
