#pragma once
// AppPath: the program folder with a trailing "/". Every data file, the
// Users folder and the libraries are found under it.

#include <QString>

// The folder of the program file unless SetAppPath chose another (tests).
QString AppPath();
void SetAppPath(const QString& folder);

// The file name of a shared library of the program folder, by plain name:
// "Dorvane" is libDorvane.so here, Dorvane.dll on Windows.
QString LibraryFileName(const QString& plainName);
