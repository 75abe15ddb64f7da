/*
 * Runs the login as a chain of socket callbacks. BeginLogin starts a connection, OnConnect sends
 * the hello, and OnReceive passes the welcome and then the login result to their handlers, the
 * last of which hands the outcome to the view and the host. FStage says which answer is due, and
 * each step checks it, so late or repeated messages change nothing. The front of FServers is the
 * server in use; failed ones are removed from there.
 */
#include "lobby/lobbylogin.h"

#include <QCoreApplication>

#include "app/messageboxes.h"
#include "common/apppath.h"
#include "common/digest.h"
#include "common/lobbymessages.h"
#include "common/log.h"
#include "common/names.h"
#include "common/netutil.h"
#include "common/ticks.h"
#include "common/version.h"
#include "common/webaddress.h"
#include "common/wirecodec.h"
#include "lobby/loginview.h"
#include "lobby/serverlist.h"

namespace {

const char kNoServerText[] = "无法获取到登录服务器IP，请检查网络状况！";
const char kTimeoutText[] = "与服务器连接超时！请检查网络状况！";
const char kUpdateCaption[] = "提示";
const char kUpdateQuestion[] = "您的软件需要更新才能够正常登录，请选择“是”";
const char kLobbyCaption[] = "大厅(%s)";
const char kNameLabel[] = "%s(%d)";
constexpr int kLobbyPageAddress = 3;

// The length is narrowed to 16 bits, so a message must not exceed 65535 bytes.
bool Send(IQuillnet* socket, const QByteArray& message) {
  return socket && socket->Send(message.constData(), static_cast<uint16_t>(message.size()));
}

}  // namespace

TLobbyLogin::TSetup TLobbyLogin::TSetup::ForProgram() {
  TSetup setup;
  // The leading :: reaches the free function; inside TSetup the plain name means the member being
  // set.
  setup.AppPath = ::AppPath();
  setup.ProgramVersion = PackVersion(FileVersionText(QCoreApplication::applicationFilePath()));
  setup.Resolve = [](const QString& host) { return HostToIp(host); };
  setup.MacAddress = [] { return GetMacAddress(); };
  setup.WebAddress = [](int index) { return ::WebAddress(index); };
  setup.TickClock = &SystemClock::Instance();
  return setup;
}

TLobbyLogin::TLobbyLogin(IQuillnet* socket, ILoginView& view, ILobbyLoginHost& host, TSetup setup)
    : FSocket(socket), FView(view), FHost(host), FSetup(std::move(setup)) {
  if (!FSocket) return;
  FSocket->AddRef();
  FSocket->SetSink(this);
}

TLobbyLogin::~TLobbyLogin() {
  if (!FSocket) return;
  FSocket->Close(0);
  FSocket->SetSink(nullptr);
  // Gives back the constructor's reference, last, because the two calls above still need the
  // session object.
  FSocket->Release();
}

int32_t TLobbyLogin::QueryInterface(const QuillnetGuid& iid, void** object) {
  if (!object) return kQuillnetNullPointer;
  if (iid == IID_IQuillnetSink || iid == IID_IQuillnetUnknown) {
    *object = static_cast<IQuillnetSink*>(this);
    AddRef();
    return kQuillnetOk;
  }
  *object = nullptr;
  return kQuillnetNoInterface;
}

// The result tells only whether the file was readable: it can be true while FServers is empty
// because no name resolved (address 0). BeginLogin therefore tests the list, not the result.
bool TLobbyLogin::LoadServers() {
  const TServerList list = TServerList::Load(FSetup.AppPath);
  FServers.clear();
  FServerPort = list.port;
  for (const QString& name : list.servers) {
    const uint32_t address = FSetup.Resolve ? FSetup.Resolve(name) : 0;
    if (address != 0) FServers << IpToText(address);
  }
  return list.readable;
}

void TLobbyLogin::BeginLogin(int16_t loginWanted) {
  FLoginWanted = loginWanted;
  // Servers struck off stay out while others remain. With two servers that both fail, the list
  // ends empty, and the next click reads both from the file again.
  if (FServers.isEmpty()) LoadServers();
  if (FServers.isEmpty()) {
    FStage = TStage::Idle;
    FView.ShowLoginError(QString::fromUtf8(kNoServerText));
    return;
  }
  if (!FSocket) {
    WriteLog("The socket library is not loaded: the login cannot start");
    FStage = TStage::Idle;
    FView.ShowLoginError(QString::fromUtf8(kTimeoutText));
    return;
  }
  ConnectToFirstServer();
}

void TLobbyLogin::ConnectToFirstServer() {
  // A server whose attempt cannot even start counts as unreachable.
  while (!FServers.isEmpty()) {
    // Set before Connect, so that a result arriving during the call already passes OnConnect's
    // stage check. A true return means only that the attempt has begun.
    FStage = TStage::Connecting;
    if (FSocket->Connect(FServers.first().toLatin1().constData(), FServerPort)) return;
    FServers.removeFirst();
  }
  FStage = TStage::Idle;
  FView.ShowLoginError(QString::fromUtf8(kTimeoutText));
}

void TLobbyLogin::ServerUnreachable() {
  // The server is not tried again in this run.
  if (!FServers.isEmpty()) FServers.removeFirst();
  ConnectToFirstServer();
}

int32_t TLobbyLogin::OnConnect(int32_t result, int32_t, IQuillnet*) {
  if (FStage != TStage::Connecting) return 0;
  if (result != 0) {
    ServerUnreachable();
    return 0;
  }
  TLobbyHello hello;
  // Unreachable servers leave from the front, so the first entry is the one just connected.
  hello.ServerIp = FSetup.Resolve ? FSetup.Resolve(FServers.value(0)) : 0;
  hello.ServerPort = FServerPort;
  // An account text that is not a decimal number is sent as user number 0.
  hello.UserNumber = DecimalNumber(FView.AccountText().trimmed()).value_or(0);
  FStage = TStage::AwaitingWelcome;
  Send(FSocket, hello.Encode());
  return 0;
}

int32_t TLobbyLogin::OnReceive(const void* data, uint16_t len, IQuillnet*) {
  // A message without a readable identifier gives an empty optional, which equals neither
  // constant, so it is dropped.
  const std::optional<int32_t> identifier = wire::MessageIdentifier(data, len);
  if (identifier == kLobbyWelcomeId)
    HandleWelcome(data, len);
  else if (identifier == kLoginResultId)
    HandleLoginResult(data, len);
  return 0;
}

int32_t TLobbyLogin::OnClose(IQuillnet*, int32_t) {
  // A session that ends in the middle of the dialogue would leave the login
  // window waiting with its inputs disabled.
  if (FStage == TStage::AwaitingWelcome || FStage == TStage::AwaitingResult) {
    FStage = TStage::Idle;
    FView.ShowLoginError(QString::fromUtf8(kTimeoutText));
  }
  return 0;
}

void TLobbyLogin::HandleWelcome(const void* data, size_t size) {
  const std::optional<TLobbyWelcome> welcome = TLobbyWelcome::Decode(data, size);
  if (!welcome || FStage != TStage::AwaitingWelcome) return;
  // With 0 given to BeginLogin the dialogue stops at the welcome: no version check and no login
  // request.
  if (FLoginWanted == 0) return;
  // The versions must be equal; a program newer than the required one is sent to the update too.
  if (welcome->RequiredVersion != FSetup.ProgramVersion) {
    // Done comes before the question, so that a session closing while the box is open does not
    // raise a timeout error as well.
    FStage = TStage::Done;
    AskForUpdate();
    return;
  }
  const uint32_t tick = FSetup.TickClock ? FSetup.TickClock->Now() : TickCount();
  const QString mac = FSetup.MacAddress ? FSetup.MacAddress() : QString();
  FStage = TStage::AwaitingResult;
  Send(FSocket,
       TLoginRequest::ForAccount(FView.AccountText(), FView.PasswordText(), tick, mac).Encode());
}

void TLobbyLogin::AskForUpdate() {
  FView.CompleteLogin(ILoginView::kCompleteCancel);
  const TMsgResult answer =
      ShowMessageBox(FView.DialogOwner(), QString::fromUtf8(kUpdateQuestion),
                     QString::fromUtf8(kUpdateCaption), TMsgIcon::Information, TMsgButtons::YesNo);
  if (answer == TMsgResult::Yes) {
    FView.HideLoginWindow();
    FView.RunUpdate();
  }
  // Reached on either answer and whatever RunUpdate returns.
  FHost.CloseLobby();
}

void TLobbyLogin::HandleLoginResult(const void* data, size_t size) {
  const std::optional<TLoginResult> result = TLoginResult::Decode(data, size);
  if (!result || FStage != TStage::AwaitingResult) return;
  // A non-empty error text is what marks a refusal. Going back to Idle keeps a later close of the
  // session from showing a second error.
  if (!result->ErrorText.isEmpty()) {
    FStage = TStage::Idle;
    FView.ShowLoginError(result->ErrorText);
    return;
  }
  FStage = TStage::Done;
  FView.CompleteLogin(ILoginView::kCompleteOk);
  ApplyLogin(*result);
}

void TLobbyLogin::ApplyLogin(const TLoginResult& result) {
  FUserNumber = result.UserNumber;
  FRole = result.Role;
  FVipKind = result.VipKind;

  const QString webAddress = FSetup.WebAddress ? FSetup.WebAddress(kLobbyPageAddress) : QString();
  // The first placeholder takes the user number, the second the password digest. The password is
  // read from the view again, so CompleteLogin must not have emptied it.
  FHost.OpenLobbyPage(FillAddressPattern(
      webAddress, {QString::number(FUserNumber), PasswordDigest(FView.PasswordText())}));

  FHost.SetLobbyCaption(FillAddressPattern(QString::fromUtf8(kLobbyCaption), {result.NickName}));
  FLoggedIn = true;

  FNetKind = result.NetKind;
  FHost.SetNetKind(FNetKind);

  // A second login in this run (the first one's lock was refused) starts
  // the list afresh.
  const TRoomServerOrder order = OrderRoomServers(result.RoomServers, FNetKind, FSetup.Resolve);
  FRoomServers = order.Servers;
  for (const QString& problem : order.Problems) WriteLog(problem);
  // An incomplete order still leaves the user logged in, with the page, caption and servers found
  // so far, but without account settings or profile.
  if (!order.Complete) return;

  FHost.UseAccountSettings(FSetup.AppPath + "Users/" + QString::number(FUserNumber) +
                           "/Config.dat");

  TLobbyProfile profile;
  profile.Face = result.Face;
  profile.Coins = result.Coins;
  profile.Points = result.Points;
  profile.NameLabel = FillAddressPattern(QString::fromUtf8(kNameLabel),
                                         {result.NickName, QString::number(FUserNumber)});
  // Only the low byte of the role counts for the title: 0x0102 is passed as 0x02.
  profile.LevelLabel =
      UserTitle(static_cast<uint8_t>(result.Role & 0xFF), result.VipKind, result.StarKind);
  FHost.ShowProfile(profile);
}

// Scans the pattern once and does not rescan inserted text, so a "%d" inside a nickname stays as
// it is. Both placeholders take the next argument as text: "%d%%%s" with the single argument "7"
// gives "7%".
QString FillAddressPattern(const QString& pattern, const QStringList& arguments) {
  QString filled;
  qsizetype next = 0;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // After the last character this is a null QChar, so a trailing "%" is copied like ordinary
    // text.
    const QChar following = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
    if (c == '%' && following == '%') {
      filled += '%';
      ++i;
    } else if (c == '%' && (following == 's' || following == 'd')) {
      filled += arguments.value(next++);
      ++i;
    } else {
      filled += c;
    }
  }
  return filled;
}
