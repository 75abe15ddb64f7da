// chatclient: the program. Start-up and shutdown follow RunProgram; this
// file only puts the program's own parts together.
#include <memory>

#include "app/errorhandler.h"
#include "app/startup.h"
#include "app/translations.h"
#include "chat/colorwordmanager.h"
#include "chat/emotionmanager.h"
#include "gifts/giftinfomanager.h"
#include "lobby/frmhall.h"
#include "lobby/startupwindows.h"
#include "platform/chatkern/chatkernapi.h"

namespace {
// The catalogues every room shares. They are made empty while the data
// module is created and filled later by their owners' loaders.
struct TProgramCatalogues {
  std::unique_ptr<TEmotionManager> Emotions;
  std::unique_ptr<TGiftInfoManager> RoomGifts;
  std::unique_ptr<TGiftInfoManager> WorldGifts;
  std::unique_ptr<TColorWordManager> ColorWords;

  void Create() {
    Emotions = std::make_unique<TEmotionManager>();
    RoomGifts = std::make_unique<TGiftInfoManager>();
    WorldGifts = std::make_unique<TGiftInfoManager>();
    ColorWords = std::make_unique<TColorWordManager>();
  }
};
}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  TfrmHall::RegisterRoomScheme();
  TErrorHandlingApplication app(argc, argv);
  InstallToolkitTranslation(app);
  TProgramCatalogues catalogues;
  // The lobby, the login window and the quick gift window.
  TStartupWindows windows;

  TProgramParts parts;
  parts.SetApplication = [](QCoreApplication* application) { SetApplication(application); };
  parts.CreateCatalogues = [&catalogues] { catalogues.Create(); };
  parts.Windows = &windows;
  return RunProgram(app, parts);
}
