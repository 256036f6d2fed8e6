// The Japanese fonts of the windows. The program's forms were designed with a
// proportional Gothic for captions and texts and a fixed-pitch Gothic for the
// long texts; on Linux the IPA Gothic pair (fonts-ipafont-gothic) stands in
// for them, with other installed Japanese families as fall-backs.
#pragma once

#include <QFont>
#include <QString>

namespace orvex {

enum class FontPitch { Proportional, Fixed };

// The first installed family of the pitch's list ("" when none is installed).
QString JapaneseFamily(FontPitch pitch);

// A font of that family with the given height in pixels (at least 1).
QFont JapaneseFont(FontPitch pitch, int pixelSize);

// The proportional Mincho (serif) of the About box: IPA P Mincho
// (fonts-ipafont-mincho), other installed Japanese Mincho families as
// fall-backs; "" when none is installed.
QString JapaneseMinchoFamily();
// A font of that family (a serif style hint when none) with the given height
// in pixels (at least 1).
QFont JapaneseMinchoFont(int pixelSize);

}  // namespace orvex
