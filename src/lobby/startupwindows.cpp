#include "lobby/startupwindows.h"

#include "common/apppath.h"
#include "gifts/frmsimplegift.h"
#include "gifts/giftloader.h"
#include "room/catalogues.h"

TStartupWindows::TSetup TStartupWindows::TSetup::ForProgram() {
  TSetup setup;
  setup.Hall = TfrmHall::TSetup::ForProgram();
  setup.Login = TfrmLogin::TSetup::ForProgram();
  if (TCatalogues* catalogues = ProgramCatalogues()) {
    // Marked as loading now, before the lobby starts the loader thread and
    // before any room could read them.
    setup.Hall.LoadGiftCatalogues =
        PrepareGiftCatalogueLoad(catalogues->RoomGifts, catalogues->WorldGifts, AppPath());
    setup.CreateQuickGiftWindow = [catalogues]() -> std::unique_ptr<QWidget> {
      auto window =
          std::make_unique<TfrmSimpleGift>(catalogues->RoomGifts, AppPath() + kGiftFolder);
      TfrmSimpleGift::SetProgram(window.get());
      return window;
    };
  }
  return setup;
}

TStartupWindows::TStartupWindows(TSetupSource setup) : FSetupSource(std::move(setup)) {}

TStartupWindows::~TStartupWindows() { DestroyWindows(); }

void TStartupWindows::CreateWindows() {
  TSetup setup = FSetupSource ? FSetupSource() : TSetup::ForProgram();
  FHall = std::make_unique<TfrmHall>(std::move(setup.Hall));
  FLogin = std::make_unique<TfrmLogin>(*FHall, std::move(setup.Login));
  FHall->SetLoginView(FLogin.get());
  if (setup.CreateQuickGiftWindow) FQuickGift = setup.CreateQuickGiftWindow();
}

int TStartupWindows::ShowLogin() {
  if (!FLogin || !FHall) return 0;
  const int result = FLogin->exec();
  if (result == kLoginResultOk) FHall->show();
  return result;
}

void TStartupWindows::DestroyWindows() {
  FQuickGift.reset();
  // The lobby reads the login window's password until its end, so the
  // login window goes last.
  if (FHall) FHall->SetLoginView(nullptr);
  FHall.reset();
  FLogin.reset();
}
