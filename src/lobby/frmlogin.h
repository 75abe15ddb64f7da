#pragma once
// TfrmLogin: the first window of the program. It collects the account and
// the password, remembers accounts locally (through TAccountStore) and
// hands the login itself to the lobby window, which answers through
// ILoginView. Registration and guest login start here too (TfrmWbRegist).

#include <QByteArray>
#include <QDialog>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/loginstate.h"
#include "lobby/loginaccountview.h"
#include "lobby/loginview.h"

class QSettings;
class QWebEngineView;
class TAccountStore;
class TResDLL;

namespace Ui {
class TfrmLogin;
}

// What the login window asks of the lobby window.
class ILoginHost {
 public:
  virtual ~ILoginHost() = default;
  // Starts the login dialogue with the account and password typed here
  // (the login button always asks with 1).
  virtual void BeginLogin(int16_t loginWanted) = 0;
  // The per-user lock of this machine (see TUserLock): true when granted.
  // The lobby keeps a granted lock until it is destroyed.
  virtual bool TakeUserLock(const QString& account) = 0;
  virtual void ReleaseUserLock() = 0;
};

class TfrmLogin : public QDialog, public ILoginView, public ILoginAccountView {
  Q_OBJECT

 public:
  // The login kinds SaveLogin is told about.
  static constexpr int kKindNormal = 0;   // typed, or after registration
  static constexpr int kKindGuest = 2;    // the guest page gave the account
  static constexpr int kKindRefused = 3;  // the last attempt was refused

  struct TSetup {
    QString AppPath;         // the program folder, with a trailing "/"
    QByteArray PasswordKey;  // the key of the remembered passwords
    std::function<QString(int)> WebAddress;
    // Where NetType is kept; nullptr: the system's store.
    QSettings* NetTypeStore = nullptr;
    // The resource library with the banner picture; nullptr: none.
    TResDLL* Resources = nullptr;
    // Loads the web banner; off where no browser engine may start.
    bool WebBanner = true;
    // Runs the update window modally over the owner; true when it ended
    // with "OK". Empty: no update window, so no update is started.
    std::function<bool(QWidget* owner)> UpdateWindow;

    // The program's own: its folder, its settings' key and web addresses,
    // the system's store and the program's resource library.
    static TSetup ForProgram();
  };

  TfrmLogin(ILoginHost& host, TSetup setup, QWidget* parent = nullptr);
  ~TfrmLogin() override;

  // ILoginView: what the lobby's login dialogue calls.
  QString AccountText() const override;
  QString PasswordText() const override;
  void ShowLoginError(const QString& text) override;
  void CompleteLogin(int kind) override;
  QWidget* DialogOwner() override { return this; }
  void HideLoginWindow() override { hide(); }
  bool RunUpdate() override;

  // ILoginAccountView: what the account store fills in.
  void ClearAccounts() override;
  void AddAccount(const QString& account) override;
  void SelectAccount(int index) override;
  QString Password() const override;
  void SetPassword(const QString& password) override;
  bool RememberChecked() const override;
  void SetRememberChecked(bool checked) override;
  void SetAutoLoginChecked(bool checked) override;

  // The log-in button.
  void btnLoginClick();
  // Opens the registration page (kKindNormal) or loads the guest page
  // unseen (kKindGuest).
  void OpenRegistration(int kind);
  // The registration page's answer: enables the inputs and, when both texts
  // are given, logs in with them.
  void LoginWith(const QString& account, const QString& password);

  int LoginKind() const { return FLoginKind; }
  // The banner browser (nullptr without a web banner).
  QWebEngineView* LoginBar() const { return FLoginBar; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // A cancelled login ends the modal run once control is back in this
  // window's own loop: the caller may still ask its question in a box that
  // this window owns, and the window stays up under it.
  void EndPendingCancel();
  void LoadBanner();
  void StartWebBanner();
  void CheckWebBanner(bool ok);
  void FillServers();
  void ConnectSignals();
  bool AccountKey(QEvent* event);
  bool PasswordKey(QEvent* event);
  bool DragWindow(QEvent* event);
  void SetLoginInputsEnabled(bool enabled);
  void SetAllInputsEnabled(bool enabled);
  void ShowError(const QString& text, const QString& caption);

  std::unique_ptr<Ui::TfrmLogin> ui;
  ILoginHost& FHost;
  TSetup FSetup;
  std::unique_ptr<TAccountStore> FAccounts;
  QWebEngineView* FLoginBar = nullptr;
  int FLoginKind = kKindNormal;
  QPoint FDragOffset{};
  bool FDragging = false;
  bool FCancelPending = false;
};
