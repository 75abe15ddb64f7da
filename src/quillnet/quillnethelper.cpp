/*
 * Resolves the library's export, creates the session object with it and holds one reference until
 * Unload, the next Load or destruction.
 */
#include "quillnet/quillnethelper.h"

#include <QLibrary>

#include "common/apppath.h"

TQuillnetHelper::~TQuillnetHelper() { Unload(); }

QString TQuillnetHelper::LibraryPath() { return AppPath() + LibraryFileName("Quillnet"); }

bool TQuillnetHelper::Load() {
  Unload();
  // A QLibrary going out of scope leaves the library loaded.
  QLibrary library(LibraryPath());
  if (!library.load()) return false;
  auto create = reinterpret_cast<TCreateQuillnet>(library.resolve(kCreateQuillnetExport));
  if (!create) return false;
  FSocket = create();
  // UdpSocket counts from 0, so this first reference makes it 1 and Unload's Release frees it.
  if (FSocket) FSocket->AddRef();
  return FSocket != nullptr;
}

bool TQuillnetHelper::Unload() {
  IQuillnet* socket = FSocket;
  FSocket = nullptr;
  if (socket) socket->Release();
  return true;
}
