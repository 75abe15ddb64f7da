/*
 * Reads the folders from environment variables at each call and saves pictures only when their
 * folder is set.
 */
#include "testpaths.h"

#include <QDir>
#include <QImage>

namespace {
// Empty stays empty; anything else becomes absolute with a closing slash, so callers append names
// directly.
QString FromEnv(const char* name) {
  const QString dir = qEnvironmentVariable(name);
  return dir.isEmpty() ? QString() : QDir(dir).absolutePath() + "/";
}
}  // namespace

namespace testpaths {
QString ProgramDir() { return FromEnv("VELORA_PROGRAM_DIR"); }
QString SourceDir() { return FromEnv("VELORA_SOURCE_DIR"); }
QString ShotDir() { return FromEnv("VELORA_SHOT_DIR"); }

bool KeepPicture(const QImage& picture, const QString& name) {
  const QString folder = ShotDir();
  return folder.isEmpty() || (QDir().mkpath(folder) && picture.save(folder + name));
}
}  // namespace testpaths
