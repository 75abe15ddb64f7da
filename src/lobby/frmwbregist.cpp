#include "lobby/frmwbregist.h"

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "lobby/lobbylogin.h"
#include "lobby/webpageelements.h"
#include "ui_frmwbregist.h"

QString RegistrationAddress(const QString& pattern, int pageKind, int promotionId) {
  return FillAddressPattern(pattern, {QString::number(pageKind), QString::number(promotionId)});
}

TfrmWbRegist::TfrmWbRegist(int pageKind, int promotionId, const QString& addressPattern,
                           TLoginCallback onLogin, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TfrmWbRegist>()),
      FPageKind(pageKind),
      FAddress(RegistrationAddress(addressPattern, pageKind, promotionId)),
      FOnLogin(std::move(onLogin)) {
  ui->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(562, 449);
  connect(ui->wbRgst, &QWebEngineView::loadFinished, this, &TfrmWbRegist::PageLoaded);
}

TfrmWbRegist::~TfrmWbRegist() = default;

QWebEngineView* TfrmWbRegist::Browser() const { return ui->wbRgst; }

void TfrmWbRegist::Navigate() { ui->wbRgst->setUrl(QUrl(FAddress)); }

void TfrmWbRegist::CloseWhenLoaded() { FCloseWhenLoaded = true; }

void TfrmWbRegist::PageLoaded(bool /*ok*/) {
  if (!FCloseWhenLoaded) return;
  FCloseWhenLoaded = false;
  ui->wbRgst->stop();
  done(QDialog::Accepted);
}

// Every way of closing (the close button, Escape, the guest page's end)
// comes here. The page is read first; the window closes once the page has
// answered.
void TfrmWbRegist::done(int result) {
  if (FFinished) {
    QDialog::done(result);
    return;
  }
  FResult = result;
  if (FReading) return;
  FReading = true;
  QPointer<TfrmWbRegist> self(this);
  ReadPageLogin(ui->wbRgst->page(), [self](const TPageLogin& login) {
    if (self) self->Finish(login);
  });
}

void TfrmWbRegist::Finish(const TPageLogin& login) {
  FFinished = true;
  // The callback may start a login; the window is closed after it, once.
  if (FOnLogin) FOnLogin(login.Account, login.Password);
  QDialog::done(FResult);
}
