// The program's pictures, built into orvex_ui as the Qt resource collection
// "pictures" (src/ui/pictures.qrc; drawn by tools/qt/draw_pictures.cpp).
// Call InitPictures once before the first use (the windows of this library
// that show them call it themselves).
#pragma once

#include <QIcon>
#include <QString>

namespace orvex::ui {

// Registers the collection; later calls do nothing.
void InitPictures();

// Resource paths of the pictures.
inline const QString kOpeningPicture = QStringLiteral(":/pictures/BMPOPENING");  // 640 x 480 splash
inline const QString kAboutBackground = QStringLiteral(":/pictures/ABOUTBACK");  // About box
inline const QString kMainIcon = QStringLiteral(":/pictures/AMAINICON");  // program icon, 64 x 64

// The program icon (also the main window's icon).
QIcon MainIcon();

}  // namespace orvex::ui
