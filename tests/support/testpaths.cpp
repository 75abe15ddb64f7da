#include "testpaths.h"

#include <QDir>

namespace {
QString FromEnv(const char* name) {
  const QString dir = qEnvironmentVariable(name);
  return dir.isEmpty() ? QString() : QDir(dir).absolutePath() + "/";
}
}  // namespace

namespace testpaths {
QString ProgramDir() { return FromEnv("VELORA_PROGRAM_DIR"); }
QString SourceDir() { return FromEnv("VELORA_SOURCE_DIR"); }
}  // namespace testpaths
