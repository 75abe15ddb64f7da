// The library's one export.
#include <QtGlobal>
#include <new>

#include "quillnet/udpsocket.h"

extern "C" Q_DECL_EXPORT IQuillnet* CreateQuillnet() {
  // Running out of memory becomes null, so no bad_alloc reaches the caller.
  try {
    return new UdpSocket();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
