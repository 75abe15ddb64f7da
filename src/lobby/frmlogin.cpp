/*
 * Runs the login window, from filling in remembered accounts to closing with a result. A login
 * passes through btnLoginClick, which checks the fields, locks them and calls the host's
 * BeginLogin. The host answers with ShowLoginError, which unlocks the fields for another try, or
 * with CompleteLogin, which ends the dialog or leaves it open when the account's lock is refused.
 * The registration and guest pages join the same path through LoginWith. FLoginKind is carried
 * along all of this and decides at the end whether the account is saved as a guest.
 */
#include "lobby/frmlogin.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QValidator>
#include <QWebEngineView>
#include <algorithm>

#include "app/browser.h"
#include "app/errorhandler.h"
#include "app/gdorvane.h"
#include "app/messageboxes.h"
#include "app/skin.h"
#include "common/apppath.h"
#include "common/maskoffset.h"
#include "common/nettype.h"
#include "common/programsettings.h"
#include "common/userfont.h"
#include "common/webaddress.h"
#include "lobby/accountstore.h"
#include "lobby/frmwbregist.h"
#include "lobby/serverlist.h"
#include "lobby/webpageelements.h"
#include "ui_frmlogin.h"
#include "update/frmdownload.h"

namespace {
const char kTelecomPoint[] = "Velora-电信登录点";
const char kNetcomPoint[] = "Velora-网通登录点";
const char kLoginFailedCaption[] = "登录失败";
const char kAlreadyLoggedIn[] = "该用户号已经在本机上登录了！";
const char kNoticeCaption[] = "提示";
const char kEmptyFields[] = "帐号和密码不能为空！";
const char kLoginErrorCaption[] = "登录错误";
const char kEnterAccount[] = "请输入帐号或用户号！";
const char kEnterPassword[] = "请输入用户密码！";
const char kKeyErrorCaption[] = "LoginError";

// The web addresses this window uses.
constexpr int kFindPasswordPage = 13;
constexpr int kBannerPage = 8;
constexpr int kRegistrationPage = 6;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The characters an account may be typed with.
bool IsAccountCharacter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == ' ' ||
         u == '-' || u == '.' || u == '_';
}

// Text that reaches the account box without a key (pasted, dropped) is
// taken only when every character could have been typed.
class TAccountValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Empty input is Acceptable, since all_of holds for no characters, so the box can be emptied.
  // One foreign character makes the whole text Invalid, and a paste is then refused as a whole
  // rather than trimmed.
  State validate(QString& input, int&) const override {
    return std::all_of(input.cbegin(), input.cend(), IsAccountCharacter) ? Acceptable : Invalid;
  }
};

// The banner drawn here when the resource library has no banner picture.
QPixmap DrawnBanner(const QSize& size) {
  QPixmap banner(size);
  QPainter painter(&banner);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0x5F, 0xB2, 0xF5));
  sky.setColorAt(0.55, QColor(0x2E, 0x8B, 0xE6));
  sky.setColorAt(1, QColor(0x1F, 0x6F, 0xC6));
  painter.fillRect(banner.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 36));
  // The circles reach past the edges and are cut off there: in a banner 400 wide this one is
  // centred at x 340 and would end at 410.
  painter.drawEllipse(QPoint(size.width() - 60, 10), 70, 70);
  painter.drawEllipse(QPoint(size.width() - 150, size.height() + 10), 45, 45);
  painter.fillRect(0, size.height() - 2, size.width(), 2, QColor(0xF6, 0xC7, 0x5A));
  QFont title(QStringLiteral("WenQuanYi Zen Hei"));
  title.setPixelSize(30);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(22, 0, size.width(), size.height() - 4), Qt::AlignVCenter,
                   QStringLiteral("Velora"));
  return banner;
}
}  // namespace

TfrmLogin::TSetup TfrmLogin::TSetup::ForProgram() {
  TSetup setup;
  // The folder comes first because the settings holding the password key are loaded from it. The
  // leading :: reaches the free functions, which the members of the same name would otherwise
  // hide.
  setup.AppPath = ::AppPath();
  setup.PasswordKey = ProgramSettings::Load(setup.AppPath).passwordKey;
  setup.WebAddress = [](int index) { return ::WebAddress(index); };
  setup.Resources = gResDLL;
  // The update window is made once and kept, as the login window asks for
  // it at most once a run; it belongs to the desktop.
  auto window = std::make_shared<QPointer<TfrmDownload>>();
  // The lambda shares ownership of the pointer, so copies of the setup use one and the same
  // window. Should that window have been destroyed, the QPointer is null and the next call makes a
  // new one.
  setup.UpdateWindow = [window](QWidget*) {
    if (!*window) {
      TfrmDownload::TSetup update = TfrmDownload::TSetup::ForProgram();
      update.Resources = gResDLL;
      *window = new TfrmDownload(std::move(update));
    }
    return (*window)->exec() == QDialog::Accepted;
  };
  return setup;
}

// FAccounts is built from FSetup, not from the moved-from parameter, so FSetup must stay declared
// before FAccounts in the class: members are initialised in the order of their declaration.
TfrmLogin::TfrmLogin(ILoginHost& host, TSetup setup, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TfrmLogin>()),
      FHost(host),
      FSetup(std::move(setup)),
      FAccounts(std::make_unique<TAccountStore>(FSetup.AppPath, FSetup.PasswordKey, UserFont(),
                                                MaskOffSet())) {
  ui->setupUi(this);
  // A window of its own on the task bar, with the system menu and the
  // minimise button; its size is fixed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(412, 283);
  for (QPushButton* button : {ui->btnVisitorLogin, ui->btnRegist, ui->btnLogin})
    SetSkinElement(button, QStringLiteral("button"));
  for (QWidget* edit : {static_cast<QWidget*>(ui->cbbServers), static_cast<QWidget*>(ui->cbbUserID),
                        static_cast<QWidget*>(ui->edtPassword)})
    SetSkinElement(edit, QStringLiteral("edit"));
  SetSkinElement(ui->pnlButtons, QStringLiteral("panel_userlist_search"));

  LoadBanner();
  // Address and label are escaped because the text becomes rich text: an address ending in
  // "a=1&b=2" is written as "a=1&amp;b=2" and comes back whole when the link is activated.
  ui->lbFindPwd->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(FSetup.WebAddress(kFindPasswordPage).toHtmlEscaped(),
                                  ui->lbFindPwd->text().toHtmlEscaped()));
  FillServers();
  StartWebBanner();
  try {
    FAccounts->ListAccounts(*this);
  } catch (...) {
    // A remembered password that cannot be read must not keep the window
    // from opening; the error is logged.
    HandleCurrentException();
  }
  QGuiApplication::setApplicationDisplayName(QString());
  // Comes last, so the accounts and servers filled in above pass through neither the validator nor
  // the handlers.
  ConnectSignals();
}

TfrmLogin::~TfrmLogin() = default;

// A missing library and a picture that fails to load both end in the drawn banner, so the label is
// never left empty.
void TfrmLogin::LoadBanner() {
  TGifImage gif;
  if (FSetup.Resources &&
      FSetup.Resources->LoadGif(gif, QStringLiteral("imageLoginBar"), QStringLiteral("GIF"))) {
    if (gif.IsAnimated()) {
      QMovie* movie = gif.CreateMovie(ui->imgLoginbar);
      ui->imgLoginbar->setMovie(movie);
      movie->start();
    } else {
      ui->imgLoginbar->setPixmap(QPixmap::fromImage(gif.Frame()));
    }
    return;
  }
  ui->imgLoginbar->setPixmap(DrawnBanner(ui->imgLoginbar->size()));
}

void TfrmLogin::FillServers() {
  ui->cbbServers->addItem(Text(kTelecomPoint));
  ui->cbbServers->addItem(Text(kNetcomPoint));
  const int netType = FSetup.NetTypeStore ? ReadNetType(*FSetup.NetTypeStore) : ReadNetType();
  // The index relies on the order of the two items added above. Any stored value other than
  // kTelecom selects the second one.
  ui->cbbServers->setCurrentIndex(netType == nettype::kTelecom ? 0 : 1);
}

// The banner page replaces the picture only when it says it is the banner
// (an element "successed"); an error page of the browser never shows.
void TfrmLogin::StartWebBanner() {
  if (!FSetup.WebBanner) return;
  FLoginBar = new QWebEngineView(this);
  FLoginBar->setObjectName(QStringLiteral("wbLoginBar"));
  // The view stays hidden and tiny while its page loads; CheckWebBanner gives it the place of the
  // picture.
  FLoginBar->setGeometry(0, 0, 1, 1);
  FLoginBar->hide();
  // Connected before the address is set, so that the end of the load cannot be missed.
  connect(FLoginBar, &QWebEngineView::loadFinished, this, &TfrmLogin::CheckWebBanner);
  FLoginBar->setUrl(QUrl(FSetup.WebAddress(kBannerPage)));
}

void TfrmLogin::CheckWebBanner(bool ok) {
  if (!ok || !FLoginBar) return;
  // The answer may arrive after this window is gone; the QPointer is then null and the callback
  // does nothing.
  QPointer<TfrmLogin> self(this);
  HasElement(FLoginBar->page(), QStringLiteral("successed"), [self](bool found) {
    if (!self || !found) return;
    self->FLoginBar->setGeometry(self->ui->imgLoginbar->geometry());
    self->ui->imgLoginbar->hide();
    self->FLoginBar->show();
  });
}

void TfrmLogin::ConnectSignals() {
  // In an editable combo box the keys go to the inner line edit, so the filter has to sit there
  // and not on the box.
  ui->cbbUserID->lineEdit()->installEventFilter(this);
  ui->cbbUserID->setValidator(new TAccountValidator(ui->cbbUserID));
  ui->edtPassword->installEventFilter(this);
  ui->btnLogin->installEventFilter(this);
  ui->imgLoginbar->installEventFilter(this);
  ui->pnlLogin->installEventFilter(this);
  connect(ui->btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
  connect(ui->btnRegist, &QPushButton::clicked, this, [this] { OpenRegistration(kKindNormal); });
  connect(ui->btnVisitorLogin, &QPushButton::clicked, this,
          [this] { OpenRegistration(kKindGuest); });
  // The activated signal comes only from a choice made by the user. Filling the list through
  // SelectAccount does not set it off.
  connect(ui->cbbUserID, &QComboBox::activated, this,
          [this] { FAccounts->LoadAccount(*this, AccountText().trimmed()); });
  connect(ui->lbFindPwd, &QLabel::linkActivated, this,
          [](const QString& url) { OpenInBrowser(url); });
}

void TfrmLogin::showEvent(QShowEvent* event) {
  // A login started earlier leaves the inputs locked, so each showing of the window unlocks them.
  SetLoginInputsEnabled(true);
  // Only a window without a parent is centred. On a free area of 1920 by 1040 at the origin the
  // centres are (959, 519) and (205, 141), which puts the window at (754, 378).
  if (!parentWidget())
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

// Returning true swallows the event, so the watched widget does not see it.
bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->cbbUserID->lineEdit()) return AccountKey(event);
  if (watched == ui->edtPassword) return PasswordKey(event);
  // Any key that carries text logs in while the button has the focus. Because the press is
  // swallowed, the button does not also click when Space is released, which would start a second
  // login.
  if (watched == ui->btnLogin && event->type() == QEvent::KeyPress &&
      !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
    btnLoginClick();
    return true;
  }
  // The banner picture and the login panel serve as handles for moving the window.
  if (watched == ui->imgLoginbar || watched == ui->pnlLogin) return DragWindow(event);
  return QDialog::eventFilter(watched, event);
}

// Only the characters an account is made of can be typed; any accepted
// key forgets the password shown, since it belonged to another account.
bool TfrmLogin::AccountKey(QEvent* event) {
  // Text committed by an input method is dropped whole, while its unfinished composition, which
  // commits nothing, passes.
  if (event->type() == QEvent::InputMethod)
    return !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = IsEnterKey(key->key());
  // Backspace skips the character test: it changes the account and so has to reach the clearing
  // below.
  if (!enter && key->key() != Qt::Key_Backspace) {
    const QString text = key->text();
    // Keys without a character (arrows, Delete) and control shortcuts go on.
    if (text.isEmpty() || (text.size() == 1 && text.at(0).category() == QChar::Other_Control))
      return false;
    // A refused character is swallowed here and leaves the password alone. An accepted one, such
    // as "a", goes on to the clearing and is then typed by the box, as false is returned for it.
    if (text.size() != 1 || !IsAccountCharacter(text.at(0))) return true;
  }
  // With an account but no password, btnLoginClick does not reach the host: it reports the empty
  // field and moves the focus to the password box.
  if (enter) {
    if (AccountText().trimmed().isEmpty())
      ShowError(Text(kEnterAccount), Text(kKeyErrorCaption));
    else if (!PasswordText().isEmpty())
      ui->edtPassword->setFocus();
    else
      btnLoginClick();
  }
  // Enter, Backspace and accepted characters arrive here; arrows, Delete and shortcuts have
  // already returned.
  ui->edtPassword->clear();
  ui->ckNotepwd->setChecked(false);
  // Enter is swallowed, as the dialog would otherwise use it to press its default button.
  return enter;
}

// Handles Enter only and leaves all other keys to the box. It checks the fields one by one, so the
// message names the one that is missing, where btnLoginClick has one text for both.
bool TfrmLogin::PasswordKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (!IsEnterKey(static_cast<QKeyEvent*>(event)->key())) return false;
  if (AccountText().trimmed().isEmpty())
    ShowError(Text(kEnterAccount), Text(kKeyErrorCaption));
  else if (PasswordText().isEmpty())
    ShowError(Text(kEnterPassword), Text(kKeyErrorCaption));
  else
    btnLoginClick();
  return true;
}

bool TfrmLogin::DragWindow(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || isMinimized()) return false;
      FDragging = true;
      // Measured from the frame because move() places the frame. Pressed at (500, 300) with the
      // frame at (400, 250), the offset is (100, 50); dragging to (520, 310) moves the frame to
      // (420, 260).
      FDragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!FDragging || !(mouse->buttons() & Qt::LeftButton) || isMinimized()) return false;
      move(mouse->globalPosition().toPoint() - FDragOffset);
      return true;
    }
    case QEvent::MouseButtonRelease:
      FDragging = false;
      // The release ends the drag but is passed on to the widget.
      return false;
    default:
      return false;
  }
}

void TfrmLogin::keyPressEvent(QKeyEvent* event) {
  // Escape would close the window and with it the program.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

QString TfrmLogin::AccountText() const { return ui->cbbUserID->currentText(); }
QString TfrmLogin::PasswordText() const { return ui->edtPassword->text(); }

void TfrmLogin::btnLoginClick() {
  // An account of spaces alone counts as empty. The password is not trimmed, so spaces in it
  // count.
  if (AccountText().trimmed().isEmpty() || PasswordText().isEmpty()) {
    ShowError(Text(kEmptyFields), Text(kLoginErrorCaption));
    ui->edtPassword->setFocus();
    return;
  }
  // Must come before BeginLogin: if the host answers within that call, ShowLoginError unlocks the
  // fields, and locking them afterwards would leave the window unusable.
  SetLoginInputsEnabled(false);
  FHost.BeginLogin(1);
}

void TfrmLogin::EndPendingCancel() {
  // Both CompleteLogin and event() queue this call, so it can run more than once; the flag lets
  // only one run end the dialog.
  if (!FCancelPending) return;
  // A box or window of the caller's is still open: the window comes back
  // here when it is unblocked.
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != this) return;
  FCancelPending = false;
  done(QDialog::Rejected);
}

bool TfrmLogin::event(QEvent* event) {
  // Takes up a cancel that EndPendingCancel put off while another modal window was open. It is
  // queued, so the dialog does not end in the middle of handling this event.
  if (event->type() == QEvent::WindowUnblocked && FCancelPending)
    QMetaObject::invokeMethod(this, &TfrmLogin::EndPendingCancel, Qt::QueuedConnection);
  return QDialog::event(event);
}

void TfrmLogin::ShowLoginError(const QString& text) {
  // Replaces a guest kind, so an account typed after a refused guest login is not saved as a
  // guest.
  FLoginKind = kKindRefused;
  ShowError(text, Text(kLoginFailedCaption));
  ui->edtPassword->clear();
  // Unlocking comes before setFocus, since a disabled widget does not take the focus.
  SetLoginInputsEnabled(true);
  ui->edtPassword->setFocus();
}

// Every kind but kCompleteOk is a cancel, and its end is queued rather than carried out here. On
// success the account's lock decides: when it is refused, the window stays open and unlocked for
// another account.
void TfrmLogin::CompleteLogin(int kind) {
  if (kind != kCompleteOk) {
    setResult(QDialog::Rejected);
    FCancelPending = true;
    QMetaObject::invokeMethod(this, &TfrmLogin::EndPendingCancel, Qt::QueuedConnection);
    return;
  }
  const QString account = AccountText().trimmed();
  if (!FHost.TakeUserLock(account)) {
    FHost.ReleaseUserLock();
    ShowMessageBox(this, Text(kAlreadyLoggedIn), Text(kNoticeCaption), TMsgIcon::Error);
    SetLoginInputsEnabled(true);
    return;
  }
  // This asks the modal loop to end, but exec() returns only after control is back in that loop,
  // so the account is set and saved before its caller goes on.
  done(QDialog::Accepted);
  LoginAccount() = account;
  FAccounts->SaveLogin(*this, account, FLoginKind == kKindGuest);
}

bool TfrmLogin::RunUpdate() { return FSetup.UpdateWindow && FSetup.UpdateWindow(this); }

void TfrmLogin::OpenRegistration(int kind) {
  // Set before the page opens, because LoginWith can start a login as soon as the page answers.
  FLoginKind = kind;
  QPointer<TfrmLogin> self(this);
  auto* page = new TfrmWbRegist(
      kind, TServerList::Load(FSetup.AppPath).promotionID, FSetup.WebAddress(kRegistrationPage),
      [self](const QString& account, const QString& password) {
        if (self) self->LoginWith(account, password);
      },
      this);
  page->Navigate();
  if (kind == kKindGuest) {
    // The guest page is not run modally, so nothing else would stop the user from typing
    // meanwhile. LoginWith unlocks the inputs when the page answers.
    SetAllInputsEnabled(false);
    page->CloseWhenLoaded();
    // Stays ticked until the login is saved, as LoginWith sets the account without a key press and
    // so does not pass through AccountKey, which would clear it.
    ui->ckNotepwd->setChecked(true);
  } else {
    page->exec();
  }
}

void TfrmLogin::LoginWith(const QString& account, const QString& password) {
  // Unlocks everything, even when the page gave nothing. With both texts present btnLoginClick
  // locks the login fields again at once, while the links and the other buttons stay usable.
  SetAllInputsEnabled(true);
  if (account.isEmpty() || password.isEmpty()) {
    // Nothing came of the page: the next login is an ordinary one, so that
    // the account typed next is not taken for a guest account.
    FLoginKind = kKindNormal;
    return;
  }
  ui->cbbUserID->setEditText(account);
  ui->edtPassword->setText(password);
  btnLoginClick();
}

// Locks just what an ordinary login needs. The server choice is left alone here and in
// SetAllInputsEnabled.
void TfrmLogin::SetLoginInputsEnabled(bool enabled) {
  ui->cbbUserID->setEnabled(enabled);
  ui->edtPassword->setEnabled(enabled);
  ui->btnLogin->setEnabled(enabled);
}

void TfrmLogin::SetAllInputsEnabled(bool enabled) {
  SetLoginInputsEnabled(enabled);
  for (QWidget* input : std::initializer_list<QWidget*>{ui->lbFindPwd, ui->ckNotepwd,
                                                        ui->btnVisitorLogin, ui->btnRegist})
    input->setEnabled(enabled);
}

void TfrmLogin::ShowError(const QString& text, const QString& caption) {
  ShowMessageBox(this, text, caption, TMsgIcon::Error);
}

void TfrmLogin::ClearAccounts() {
  ui->cbbUserID->clear();
  ui->cbbUserID->clearEditText();
}

void TfrmLogin::AddAccount(const QString& account) { ui->cbbUserID->addItem(account); }

void TfrmLogin::SelectAccount(int index) { ui->cbbUserID->setCurrentIndex(index); }

QString TfrmLogin::Password() const { return ui->edtPassword->text(); }
void TfrmLogin::SetPassword(const QString& password) { ui->edtPassword->setText(password); }
bool TfrmLogin::RememberChecked() const { return ui->ckNotepwd->isChecked(); }
void TfrmLogin::SetRememberChecked(bool checked) { ui->ckNotepwd->setChecked(checked); }
void TfrmLogin::SetAutoLoginChecked(bool checked) { ui->ckAutoLogin->setChecked(checked); }
