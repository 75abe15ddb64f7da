// chatclient: the program. Start-up and shutdown follow RunProgram; this
// file only puts the program's own parts together.
#include "app/errorhandler.h"
#include "app/startup.h"
#include "app/translations.h"
#include "lobby/frmhall.h"
#include "lobby/startupwindows.h"
#include "platform/chatkern/chatkernapi.h"
#include "room/catalogues.h"

int main(int argc, char** argv) {
  PrepareProcess();
  TfrmHall::RegisterRoomScheme();
  TErrorHandlingApplication app(argc, argv);
  InstallToolkitTranslation(app);
  // The lobby, the login window and the quick gift window.
  TStartupWindows windows;

  TProgramParts parts;
  parts.SetApplication = [](QCoreApplication* application) { SetApplication(application); };
  parts.CreateCatalogues = TCatalogues::Create;
  parts.Windows = &windows;
  return RunProgram(app, parts);
}
