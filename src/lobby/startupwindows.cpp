#include "lobby/startupwindows.h"

TStartupWindows::TSetup TStartupWindows::TSetup::ForProgram() {
  TSetup setup;
  setup.Hall = TfrmHall::TSetup::ForProgram();
  setup.Login = TfrmLogin::TSetup::ForProgram();
  return setup;
}

TStartupWindows::TStartupWindows(TSetup setup) : FSetup(std::move(setup)) {}

TStartupWindows::~TStartupWindows() { DestroyWindows(); }

void TStartupWindows::CreateWindows() {
  FHall = std::make_unique<TfrmHall>(FSetup.Hall);
  FLogin = std::make_unique<TfrmLogin>(*FHall, FSetup.Login);
  FHall->SetLoginView(FLogin.get());
  if (FSetup.CreateQuickGiftWindow) FQuickGift = FSetup.CreateQuickGiftWindow();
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
