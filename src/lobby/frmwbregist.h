#pragma once
// TfrmWbRegist: the service's registration page in a browser of its own.
// Registration (page kind 0) is shown modally; the guest login (page kind
// 2) is loaded without being shown. When the window closes it reads the
// account and the password the page shows, hands them to its callback and
// frees itself.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QWebEngineView;
struct TPageLogin;

namespace Ui {
class TfrmWbRegist;
}

class TfrmWbRegist : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPageRegistration = 0;
  static constexpr int kPageGuest = 2;

  using TLoginCallback = std::function<void(const QString& account, const QString& password)>;

  // AddressPattern: the registration page's address, a format filled with
  // the page kind and the promotion number.
  TfrmWbRegist(int pageKind, int promotionId, const QString& addressPattern, TLoginCallback onLogin,
               QWidget* parent = nullptr);
  ~TfrmWbRegist() override;

  int PageKind() const { return FPageKind; }
  QString PageAddress() const { return FAddress; }
  QWebEngineView* Browser() const;

  // Starts loading the page.
  void Navigate();
  // Guest login: once the page has loaded, stop the browser and close.
  void CloseWhenLoaded();

  // Closing reads the page first; the window closes when it has answered.
  void done(int result) override;

 private:
  void PageLoaded(bool ok);
  void Finish(const TPageLogin& login);

  std::unique_ptr<Ui::TfrmWbRegist> ui;
  int FPageKind;
  QString FAddress;
  TLoginCallback FOnLogin;
  bool FCloseWhenLoaded = false;
  bool FReading = false;  // the page is being read before closing
  bool FFinished = false;
  int FResult = QDialog::Rejected;
};

// The registration page's address: the pattern's first "%d" gets the page
// kind, the second the promotion number.
QString RegistrationAddress(const QString& pattern, int pageKind, int promotionId);
