#include "app/modulepictures.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitPicturesResource() { Q_INIT_RESOURCE(pictures); }

namespace modulepictures {

void Init() { InitPicturesResource(); }

QString UserListPicture(int index) {
  if (index < 0 || index >= kUserListCount) return QString();
  return QStringLiteral(":/module/pngUserList/%1.png").arg(index);
}

}  // namespace modulepictures
