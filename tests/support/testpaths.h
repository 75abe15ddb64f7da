#pragma once
// Where a test finds the built program folder and the source tree.

#include <QString>

namespace testpaths {

// build/bin: the program, its libraries and the data files.
QString ProgramDir();
// The checkout's root, for fixtures under tests/.
QString SourceDir();

}  // namespace testpaths
