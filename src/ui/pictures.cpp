#include "ui/pictures.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void InitPicturesResource() { Q_INIT_RESOURCE(pictures); }

namespace orvex::ui {

void InitPictures() {
  static std::once_flag once;
  std::call_once(once, InitPicturesResource);
}

QIcon MainIcon() {
  InitPictures();
  return QIcon(kMainIcon);
}

}  // namespace orvex::ui
