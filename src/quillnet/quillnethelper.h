#pragma once
// The program's side of the socket library: loads it from the program
// folder by plain name and keeps one session object. Every window that
// talks to a server owns one helper, so each gets its own object.

#include <QString>

#include "quillnet/quillnet.h"

class TQuillnetHelper {
 public:
  TQuillnetHelper() = default;
  ~TQuillnetHelper();
  TQuillnetHelper(const TQuillnetHelper&) = delete;
  TQuillnetHelper& operator=(const TQuillnetHelper&) = delete;

  // Unload, then load AppPath() + the library's file name, call its export
  // and keep the new object with one reference. False (and no socket) when
  // the library or its export is missing or the export gives nothing.
  bool Load();
  // Drops the socket reference (the last one closes the session silently)
  // and forgets the library without unloading it: objects and the crash
  // handling it installed stay valid for the whole process.
  bool Unload();
  // The place that holds the reference; windows keep it and call through it.
  IQuillnet*& Socket() { return FSocket; }

  // The library file Load opens.
  static QString LibraryPath();

 private:
  IQuillnet* FSocket = nullptr;
};
