#pragma once
// The program's windows at start-up: the lobby (the main window, shown only
// after a successful login), the login window that logs in through it, and
// the place of the quick gift window.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/startup.h"
#include "lobby/frmhall.h"
#include "lobby/frmlogin.h"

class TStartupWindows : public IStartupWindows {
 public:
  struct TSetup {
    TfrmHall::TSetup Hall;
    TfrmLogin::TSetup Login;
    // Makes the quick gift window; none when not set.
    std::function<std::unique_ptr<QWidget>()> CreateQuickGiftWindow;

    // The program's own. Made when the windows are, since the login window
    // reads the data module's resource library.
    static TSetup ForProgram();
  };
  using TSetupSource = std::function<TSetup()>;

  explicit TStartupWindows(TSetupSource setup = &TSetup::ForProgram);
  ~TStartupWindows() override;

  void CreateWindows() override;
  // Runs the login window; on "OK" the lobby is shown.
  int ShowLogin() override;
  void DestroyWindows() override;

  TfrmHall* Hall() const { return FHall.get(); }
  TfrmLogin* LoginWindow() const { return FLogin.get(); }

 private:
  TSetupSource FSetupSource;
  std::unique_ptr<TfrmHall> FHall;
  std::unique_ptr<TfrmLogin> FLogin;
  std::unique_ptr<QWidget> FQuickGift;
};
