#pragma once
// Where a test finds the built program folder and the source tree, and
// where it keeps the pictures of what it drew.

#include <QString>

class QImage;

namespace testpaths {

// build/bin: the program, its libraries and the data files.
QString ProgramDir();
// The checkout's root, for fixtures under tests/.
QString SourceDir();

// VELORA_SHOT_DIR: the folder where tests keep pictures of the windows they
// drew, for a developer to look at; empty when not set.
QString ShotDir();
// Saves Picture as Name (a file name with its extension) in ShotDir(). True
// when saved, and when no folder is set (then nothing is saved).
bool KeepPicture(const QImage& picture, const QString& name);

}  // namespace testpaths
