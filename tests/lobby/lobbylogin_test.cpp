/*
 * Plays the server's side of a lobby login by feeding packets to TLobbyLogin through a fake
 * socket, then checks what it sends and reports. The fixture writes loginsl.dat into a temporary
 * directory, and recording fakes of the view and the host keep what they are called with. A full
 * dialogue runs connect, hello, welcome, login request, result. Each server step is pushed by a
 * Deliver call, so a test can stop, repeat or damage the dialogue at a chosen point. Two tests at
 * the end cover the ordering of room servers and the filling of address patterns without a login
 * object.
 */
#include "lobby/lobbylogin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include "app/messageboxrecorder.h"
#include "common/apppath.h"
#include "common/digest.h"
#include "common/lobbymessages.h"
#include "common/names.h"
#include "common/ticks.h"
#include "common/version.h"
#include "lobby/fakequillnet.h"
#include "lobby/loginview.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kNoServer = U("无法获取到登录服务器IP，请检查网络状况！");
const QString kTimeout = U("与服务器连接超时！请检查网络状况！");
const QString kUpdateQuestion = U("您的软件需要更新才能够正常登录，请选择“是”");

// Names of the test's own world: "lobby-N.test" is 10.0.0.N, dotted texts
// are themselves, anything else does not resolve.
uint32_t FakeResolve(const QString& host) {
  QString dotted = host;
  if (host.startsWith("lobby-") && host.endsWith(".test"))
    dotted = "10.0.0." + host.mid(6, host.size() - 11);
  else if (host.size() == 1)  // room servers "a".."z": 10.1.0.<letter>
    dotted = QString("10.1.0.%1").arg(host[0].unicode());
  // A one-letter host has become its character code by now: "a" is 97, so it resolves to
  // 10.1.0.97.
  QHostAddress address;
  // Zero means "does not resolve". The protocol check also turns IPv6 texts away, since the result
  // holds only 32 bits.
  if (!address.setAddress(dotted) || address.protocol() != QAbstractSocket::IPv4Protocol) return 0;
  return qToBigEndian(address.toIPv4Address());
}

// Stands in for the login window. Account and Password are what the user would have typed and may
// be changed before the login reads them; the lists keep call order, so comparing a whole list
// also proves that nothing was reported twice.
class RecordingLoginView : public ILoginView {
 public:
  QString AccountText() const override { return Account; }
  QString PasswordText() const override { return Password; }
  void ShowLoginError(const QString& text) override { Errors << text; }
  void CompleteLogin(int kind) override { Completions << kind; }
  QWidget* DialogOwner() override { return &Window; }
  void HideLoginWindow() override { Hidden = true; }
  bool RunUpdate() override {
    // Counted rather than flagged, so that a second run would show.
    UpdateRuns++;
    return true;
  }

  QString Account = "12345";
  QString Password = "secret";
  QWidget Window;
  QStringList Errors;
  QList<int> Completions;
  bool Hidden = false;
  int UpdateRuns = 0;
};

// Stands in for the lobby behind the login. Calls are appended, not overwritten, so an empty list
// proves a step was not reached and a one-element list proves it ran once.
class RecordingHost : public ILobbyLoginHost {
 public:
  void OpenLobbyPage(const QString& address) override { Pages << address; }
  void SetLobbyCaption(const QString& caption) override { Captions << caption; }
  void SetNetKind(int16_t netKind) override { NetKinds << netKind; }
  void UseAccountSettings(const QString& configFile) override { SettingsFiles << configFile; }
  void ShowProfile(const TLobbyProfile& profile) override { Profiles << profile; }
  void CloseLobby() override { LobbyClosed++; }

  QStringList Pages, Captions, SettingsFiles;
  QList<int16_t> NetKinds;
  QList<TLobbyProfile> Profiles;
  int LobbyClosed = 0;
};

class LobbyLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application path outlives a single test, so the old one is kept here and put back in
    // TearDown; otherwise later tests would point at a deleted temporary directory.
    FOldAppPath = AppPath();
    SetAppPath(App());
    // Two servers are the default, enough to test falling over from one to the next. Tests needing
    // another list write it before BeginLogin.
    WriteServerList({"lobby-1.test", "lobby-2.test"});
  }
  void TearDown() override { SetAppPath(FOldAppPath); }

  // The trailing slash matters: callers append file names directly to this path.
  QString App() const { return FDir.path() + "/"; }

  // Opening with WriteOnly truncates, so a second call replaces the list written by SetUp instead
  // of adding to it. An empty list still yields a valid file with ServerCount=0, which is a
  // different case from no file.
  void WriteServerList(const QStringList& servers, int port = 7500) {
    QByteArray text = "[server]\r\nServerCount=" + QByteArray::number(servers.size()) + "\r\n";
    // Keys count from 1 while the list counts from 0: servers[0] is written as Server1.
    for (int i = 0; i < servers.size(); ++i)
      text += "Server" + QByteArray::number(i + 1) + "=" + servers[i].toLatin1() + "\r\n";
    text += "ServerPort=" + QByteArray::number(port) + "\r\n";
    QFile file(App() + "loginsl.dat");
    // A failed ASSERT in a helper leaves only the helper; the calling test carries on with
    // whatever list was there before.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Replaces what would depend on the machine: name lookup, MAC address, web addresses and clock.
  // Tests that build their own TLobbyLogin use the same setup, so they differ only in the fakes
  // they pass.
  TLobbyLogin::TSetup LoginSetup() {
    TLobbyLogin::TSetup setup;
    setup.AppPath = App();
    setup.ProgramVersion = PackVersion("1.0.0.1");
    setup.Resolve = FakeResolve;
    setup.MacAddress = [] { return QString("00-11-22-33-44-55"); };
    // Only index 3 has an address. Its %d and %s are filled with the user number and the password
    // digest once a login is accepted.
    setup.WebAddress = [](int index) {
      return index == 3 ? QString("http://lobby.test/hall?UserID=%d&UserPass=%s") : QString();
    };
    // The login gets a pointer to the fixture's clock, so the clock must outlive it.
    setup.TickClock = &FClock;
    return setup;
  }

  // Built on first use, so a test can change the server list or the view's texts beforehand. Later
  // calls return the same object, which lets a test make several attempts on one login.
  TLobbyLogin& Login() {
    if (!FLogin) FLogin = std::make_unique<TLobbyLogin>(&Socket, View, Host, LoginSetup());
    return *FLogin;
  }

  // Connects to the first server and answers the hello with a welcome.
  void ReachLoginRequest(uint32_t version = PackVersion("1.0.0.1")) {
    // May be called again after a refusal or a lost session, since it starts a new attempt on the
    // same login. With a version other than the default, the welcome would lead to the update
    // question and not to a login request.
    Login().BeginLogin(1);
    ASSERT_TRUE(Socket.DeliverConnect(0));
    TLobbyWelcome welcome;
    welcome.RequiredVersion = version;
    ASSERT_TRUE(Socket.DeliverReceive(welcome.Encode()));
  }

  // A complete successful result. ErrorText stays unset, which marks it as accepted; tests alter
  // single fields to get refusals or broken room lists.
  static TLoginResult Accepted() {
    TLoginResult result;
    result.UserNumber = 700123;
    result.NickName = U("小明");
    result.Face = 12;
    result.Points = 34;
    result.Coins = 5600;
    // High byte 0x01, low byte 0x64, which is 100. The high byte is there to show that it is
    // masked off for the title.
    result.Role = 0x0164;
    result.VipKind = 1040;
    result.StarKind = 2017;
    result.NetKind = 1;
    // Contains an empty entry and one with surrounding spaces, so that the normal login already
    // passes through the skipping and trimming of entries.
    result.RoomServers = {"a,1", "", "  b,0  ", "c,1"};
    return result;
  }

  // Joins the files in the log directory whatever they are called. If nothing was logged the
  // directory yields no entries and the result is empty.
  QString FileLog() const {
    QString all;
    for (const QFileInfo& info : QDir(App() + "Log").entryInfoList(QDir::Files)) {
      QFile file(info.filePath());
      if (file.open(QIODevice::ReadOnly)) all += QString::fromLatin1(file.readAll());
    }
    return all;
  }

  QTemporaryDir FDir;
  QString FOldAppPath;
  ManualClock FClock{4242};
  TFakeQuillnet Socket;
  RecordingLoginView View;
  RecordingHost Host;
  TMessageBoxRecorder Boxes;
  // Declared after Boxes so that it is destroyed before the recorder it refers to.
  TScopedMessageBoxes FInstalledBoxes{Boxes};
  // Kept last: members are destroyed in reverse order, so the login goes first, while the socket,
  // view, host and clock it points to still exist.
  std::unique_ptr<TLobbyLogin> FLogin;
};

// The first entry does not resolve and is left out, so the connection goes to the second.
// Servers() holds the resolved addresses in list order, without a gap for the dropped name.
TEST_F(LobbyLoginTest, ConnectsToTheFirstResolvableServerOnTheListsPort) {
  WriteServerList({"nowhere.invalid", "lobby-2.test", "lobby-3.test"});
  Login().BeginLogin(1);
  ASSERT_EQ(Socket.Connects.size(), 1);
  EXPECT_EQ(Socket.Connects[0], std::make_pair(QString("10.0.0.2"), uint16_t{7500}));
  EXPECT_EQ(Login().Servers(), QStringList({"10.0.0.2", "10.0.0.3"}));
  EXPECT_TRUE(View.Errors.isEmpty());
}

TEST_F(LobbyLoginTest, WithoutAnyServerTheLoginWindowIsTold) {
  struct Case {
    const char* name;
    bool writeFile;
    QStringList servers;
  } cases[] = {{"no server list file", false, {}},
               {"no server in the list", true, {}},
               {"no server resolves", true, {"nowhere.invalid"}}};
  for (const Case& c : cases) {
    // SetUp has already written a usable list, so it must be removed for the case without a file.
    QFile::remove(App() + "loginsl.dat");
    if (c.writeFile) WriteServerList(c.servers);
    RecordingLoginView view;
    TFakeQuillnet socket;
    // Declared after its view and socket, so it is destroyed before them at the end of each round.
    TLobbyLogin login(&socket, view, Host, LoginSetup());
    login.BeginLogin(1);
    EXPECT_EQ(view.Errors, QStringList{kNoServer}) << c.name;
    EXPECT_TRUE(socket.Connects.isEmpty()) << c.name;
  }
}

TEST_F(LobbyLoginTest, AnUnreachableServerIsDroppedForTheNextOne) {
  Login().BeginLogin(1);
  // A nonzero code reports a failed connection, zero a successful one. The failure alone triggers
  // the next attempt; BeginLogin is not called again.
  ASSERT_TRUE(Socket.DeliverConnect(1));
  ASSERT_EQ(Socket.Connects.size(), 2);
  EXPECT_EQ(Socket.Connects[1].first, "10.0.0.2");
  EXPECT_EQ(Socket.Connects[1].second, 7500);
  EXPECT_TRUE(View.Errors.isEmpty());

  // The second answers, and refuses: the next attempt goes to it again,
  // never back to the first.
  ASSERT_TRUE(Socket.DeliverConnect(0));
  TLobbyWelcome welcome;
  welcome.RequiredVersion = PackVersion("1.0.0.1");
  Socket.DeliverReceive(welcome.Encode());
  TLoginResult refused;
  refused.ErrorText = U("密码错误");
  Socket.DeliverReceive(refused.Encode());
  Login().BeginLogin(1);
  EXPECT_EQ(Socket.Connects.last().first, "10.0.0.2");
  // The failed server stays out of the list across attempts, as long as some server is left.
  EXPECT_EQ(Login().Servers(), QStringList{"10.0.0.2"});
}

// With two servers, two failures empty the list. Only then is the error shown, once, and the empty
// list makes the next BeginLogin read the file again.
TEST_F(LobbyLoginTest, WhenEveryServerFailsTheTimeOutIsShownAndTheListIsReadAgainNextTime) {
  Login().BeginLogin(1);
  Socket.DeliverConnect(1);
  Socket.DeliverConnect(1);
  EXPECT_EQ(View.Errors, QStringList{kTimeout});
  EXPECT_EQ(Socket.Connects.size(), 2);
  EXPECT_TRUE(Login().Servers().isEmpty());

  Login().BeginLogin(1);
  ASSERT_EQ(Socket.Connects.size(), 3);
  // The first server again, although it failed before: the fresh list does not remember earlier
  // failures.
  EXPECT_EQ(Socket.Connects[2].first, "10.0.0.1");
}

TEST_F(LobbyLoginTest, AnAttemptThatCannotStartCountsAsUnreachable) {
  // The fake still records the attempt, so two connects are seen without a DeliverConnect: the
  // first could not start and the second followed at once within BeginLogin.
  Socket.Unstartable = {"10.0.0.1"};
  Login().BeginLogin(1);
  ASSERT_EQ(Socket.Connects.size(), 2);
  EXPECT_EQ(Socket.Connects[1].first, "10.0.0.2");

  Socket.Unstartable = {"10.0.0.2"};
  Socket.DeliverConnect(1);
  EXPECT_EQ(View.Errors, QStringList{kTimeout});
}

// The account number is read from the typed text: surrounding spaces do not matter, and a text
// that is no number is sent as 0.
TEST_F(LobbyLoginTest, TheHelloNamesTheServerAndTheAccountNumber) {
  struct Case {
    QString account;
    int32_t number;
  } cases[] = {{"12345", 12345}, {" 678 ", 678}, {"abc", 0}};
  for (const Case& c : cases) {
    TFakeQuillnet socket;
    View.Account = c.account;
    TLobbyLogin login(&socket, View, Host, LoginSetup());
    login.BeginLogin(1);
    ASSERT_TRUE(socket.DeliverConnect(0));
    ASSERT_EQ(socket.Sent.size(), 1);
    const auto hello = TLobbyHello::Decode(socket.Sent[0].constData(), socket.Sent[0].size());
    ASSERT_TRUE(hello);
    // Pins the size of the hello on the wire; a change of layout shows up here even if encoding
    // and decoding still agree with each other.
    EXPECT_EQ(socket.Sent[0].size(), 18);
    // The address is compared in the resolver's own form, network byte order, while the port is an
    // ordinary number.
    EXPECT_EQ(hello->ServerIp, FakeResolve("10.0.0.1"));
    EXPECT_EQ(hello->ServerPort, 7500);
    EXPECT_EQ(hello->UserNumber, c.number) << c.account.toStdString();
  }
}

// "abc" is not a number, so the request uses login by name, with user number 0 and the text in
// AccountName. The password is non-ASCII to show that the text and its digest both survive the
// encoding.
TEST_F(LobbyLoginTest, AWelcomeOfTheProgramsVersionSendsTheLoginRequest) {
  View.Account = "abc";
  View.Password = U("密码1");
  ReachLoginRequest();
  // The first packet is the hello, the second the login request; decoding Sent[1] relies on this
  // count.
  ASSERT_EQ(Socket.Sent.size(), 2);
  const auto request = TLoginRequest::Decode(Socket.Sent[1].constData(), Socket.Sent[1].size());
  ASSERT_TRUE(request);
  EXPECT_EQ(Socket.Sent[1].size(), 153);
  EXPECT_EQ(request->LoginKind, kLoginByName);
  EXPECT_EQ(request->UserNumber, 0);
  EXPECT_EQ(request->AccountName, "abc");
  EXPECT_EQ(request->TickCount, 4242u);
  EXPECT_EQ(request->PasswordDigest, PasswordDigest(U("密码1")));
  EXPECT_EQ(request->Password, U("密码1"));
  EXPECT_EQ(request->MacAddress, "00-11-22-33-44-55");
  EXPECT_TRUE(Boxes.Shown().isEmpty());
}

TEST_F(LobbyLoginTest, AnotherVersionAsksForTheUpdateAndEndsTheProgramWhateverTheAnswer) {
  struct Case {
    TMsgResult answer;
    bool updates;
  } cases[] = {{TMsgResult::No, false}, {TMsgResult::Yes, true}};
  for (const Case& c : cases) {
    RecordingLoginView view;
    RecordingHost host;
    TFakeQuillnet socket;
    // The recorder is shared by both rounds, so boxes of the first must be cleared before the
    // count below. The answer has to be queued before the welcome arrives, because the question is
    // asked while that packet is handled.
    Boxes.Clear();
    Boxes.QueueAnswer(c.answer);
    TLobbyLogin login(&socket, view, host, LoginSetup());
    login.BeginLogin(1);
    socket.DeliverConnect(0);
    TLobbyWelcome welcome;
    welcome.RequiredVersion = PackVersion("1.0.0.2");
    socket.DeliverReceive(welcome.Encode());

    EXPECT_EQ(view.Completions, QList<int>{ILoginView::kCompleteCancel});
    ASSERT_EQ(Boxes.Shown().size(), 1);
    const auto& box = Boxes.Shown()[0];
    EXPECT_EQ(box.Text, kUpdateQuestion);
    EXPECT_EQ(box.Caption, U("提示"));
    EXPECT_EQ(box.Icon, TMsgIcon::Information);
    EXPECT_EQ(box.Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(box.Owner, &view.Window);
    EXPECT_EQ(view.Hidden, c.updates);
    EXPECT_EQ(view.UpdateRuns, c.updates ? 1 : 0);
    EXPECT_EQ(host.LobbyClosed, 1);
    EXPECT_EQ(socket.Sent.size(), 1) << "no login request after the hello";
  }
}

TEST_F(LobbyLoginTest, AWelcomeIsIgnoredWhenNoLoginIsWanted) {
  // With 0 the connection and the hello still happen, but no login follows. The welcome's foreign
  // version would otherwise bring up the update question.
  Login().BeginLogin(0);
  Socket.DeliverConnect(0);
  TLobbyWelcome welcome;
  welcome.RequiredVersion = PackVersion("9.9.9.9");
  Socket.DeliverReceive(welcome.Encode());
  EXPECT_EQ(Socket.Sent.size(), 1);
  EXPECT_TRUE(Boxes.Shown().isEmpty());
  EXPECT_TRUE(View.Completions.isEmpty());
}

TEST_F(LobbyLoginTest, ARefusalShowsTheServersTextUnchangedAndAllowsAnotherTry) {
  ReachLoginRequest();
  // Starts from an accepted result on purpose: a non-empty ErrorText alone makes it a refusal,
  // even though user number, name and coins are filled in.
  TLoginResult refused = Accepted();
  refused.ErrorText = U("帐号不存在，请检查后再试");
  Socket.DeliverReceive(refused.Encode());
  EXPECT_EQ(View.Errors, QStringList{refused.ErrorText});
  EXPECT_TRUE(View.Completions.isEmpty());
  EXPECT_TRUE(Host.Pages.isEmpty());
  EXPECT_FALSE(Login().LoggedIn());

  // The same login object is used again, which shows that a refusal leaves no state behind that
  // blocks a new dialogue.
  ReachLoginRequest();
  Socket.DeliverReceive(Accepted().Encode());
  EXPECT_EQ(View.Completions, QList<int>{ILoginView::kCompleteOk});
}

TEST_F(LobbyLoginTest, AnAcceptedLoginFillsTheLobby) {
  ReachLoginRequest();
  Socket.DeliverReceive(Accepted().Encode());

  EXPECT_EQ(View.Completions, QList<int>{ILoginView::kCompleteOk});
  EXPECT_TRUE(View.Errors.isEmpty());
  EXPECT_TRUE(Login().LoggedIn());
  EXPECT_EQ(Login().UserNumber(), 700123);
  EXPECT_EQ(Login().Role(), 0x0164);
  EXPECT_EQ(Login().VipKind(), 1040);
  EXPECT_EQ(Login().NetKind(), 1);
  // The page address is the pattern for index 3 with %d and %s filled in order; the password
  // itself does not appear in it, only its digest.
  EXPECT_EQ(Host.Pages, QStringList{"http://lobby.test/hall?UserID=700123&UserPass=" +
                                    PasswordDigest("secret")});
  EXPECT_EQ(Host.Captions, QStringList{U("大厅(小明)")});
  EXPECT_EQ(Host.NetKinds, QList<int16_t>{1});
  // Settings are kept per user number, not per account name or nickname.
  EXPECT_EQ(Host.SettingsFiles, QStringList{App() + "Users/700123/Config.dat"});
  ASSERT_EQ(Host.Profiles.size(), 1);
  const TLobbyProfile& profile = Host.Profiles[0];
  EXPECT_EQ(profile.Face, 12);
  EXPECT_EQ(profile.Coins, 5600);
  EXPECT_EQ(profile.Points, 34);
  EXPECT_EQ(profile.NameLabel, U("小明(700123)"));
  // Only the role's low byte (100) is a role code.
  EXPECT_FALSE(profile.LevelLabel.isEmpty());
  EXPECT_EQ(profile.LevelLabel, UserTitle(100, 1040, 2017));
}

TEST_F(LobbyLoginTest, RoomServersOfTheUsersNetworkComeFirstTheLastFoundFirst) {
  ReachLoginRequest();
  Socket.DeliverReceive(Accepted().Encode());
  // The user's network is 1. Matching servers go to the front, so "a" is placed, "b" follows as
  // foreign, and "c" then goes ahead of "a".
  const QList<TRoomServer> expected = {
      {FakeResolve("c"), 1}, {FakeResolve("a"), 1}, {FakeResolve("b"), 0}};
  EXPECT_EQ(Login().RoomServers(), expected);
}

TEST_F(LobbyLoginTest, ARoomServerEntryWithoutACommaEndsTheHandlingThereWithALogLine) {
  TLoginResult result = Accepted();
  result.RoomServers = {"a,1", "broken-entry", "c,1"};
  ReachLoginRequest();
  Socket.DeliverReceive(result.Encode());

  // The entry before the broken one is kept; "c,1" after it is not read.
  const QList<TRoomServer> before = {{FakeResolve("a"), 1}};
  EXPECT_EQ(Login().RoomServers(), before);
  // Settings and profile come after the room servers, so they are skipped, although the user
  // already counts as logged in.
  EXPECT_TRUE(Host.SettingsFiles.isEmpty());
  EXPECT_TRUE(Host.Profiles.isEmpty());
  // The steps before the room servers happened.
  EXPECT_EQ(Host.Captions.size(), 1);
  EXPECT_TRUE(Login().LoggedIn());
  EXPECT_TRUE(FileLog().contains("broken-entry")) << FileLog().toStdString();
}

TEST_F(LobbyLoginTest, ShortGarbledAndForeignPacketsAreIgnored) {
  ReachLoginRequest();
  // Encoded twice because the damaged copy must not affect the whole packet, which is cut up below
  // and delivered intact at the end.
  QByteArray garbled = Accepted().Encode();
  garbled[176] = static_cast<char>(200);  // nickname longer than its field
  const QByteArray whole = Accepted().Encode();
  // A well-formed packet of another kind, to show that the type is checked and not only the
  // length.
  TBankResult foreign;
  // The cuts lie at the edges: a single byte, a few bytes, and 647, one short of the full 648. The
  // last packet is a welcome cut to 29 bytes.
  const QList<QByteArray> packets = {QByteArray("\x30"),
                                     whole.left(7),
                                     whole.left(8),
                                     whole.left(647),
                                     garbled,
                                     foreign.Encode(),
                                     TLobbyWelcome().Encode().left(29)};
  for (const QByteArray& packet : packets) Socket.DeliverReceive(packet);
  EXPECT_TRUE(View.Completions.isEmpty());
  EXPECT_TRUE(View.Errors.isEmpty());
  EXPECT_TRUE(Host.Pages.isEmpty());

  // A whole result still counts afterwards, and a packet longer than the
  // layout reads as its first 648 bytes.
  Socket.DeliverReceive(whole + QByteArray(50, '\x01'));
  EXPECT_EQ(View.Completions, QList<int>{ILoginView::kCompleteOk});
  EXPECT_EQ(Host.Captions, QStringList{U("大厅(小明)")});
}

TEST_F(LobbyLoginTest, RepliesOutsideTheDialogueAreIgnored) {
  // A result before any request, and a second result after the first.
  Login().BeginLogin(1);
  Socket.DeliverConnect(0);
  Socket.DeliverReceive(Accepted().Encode());
  EXPECT_TRUE(View.Completions.isEmpty());

  TLobbyWelcome welcome;
  welcome.RequiredVersion = PackVersion("1.0.0.1");
  Socket.DeliverReceive(welcome.Encode());
  Socket.DeliverReceive(Accepted().Encode());
  Socket.DeliverReceive(Accepted().Encode());
  // The late welcome must not send another login request, so the count of sent packets stays at
  // two: hello and request.
  Socket.DeliverReceive(welcome.Encode());
  EXPECT_EQ(View.Completions, QList<int>{ILoginView::kCompleteOk});
  EXPECT_EQ(Host.Profiles.size(), 1);
  EXPECT_EQ(Socket.Sent.size(), 2);
}

TEST_F(LobbyLoginTest, ASessionLostDuringTheDialogueGivesTheInputsBack) {
  ReachLoginRequest();
  // Code 0 is a close without an error, yet it counts as a lost connection while a result is still
  // awaited.
  Socket.DeliverClose(0);
  EXPECT_EQ(View.Errors, QStringList{kTimeout});

  // After a login the idle session may end without anyone noticing.
  ReachLoginRequest();
  Socket.DeliverReceive(Accepted().Encode());
  Socket.DeliverClose(1);
  // Still the single error from the first half; the close after the login added none, even with an
  // error code.
  EXPECT_EQ(View.Errors, QStringList{kTimeout});
}

TEST_F(LobbyLoginTest, DestructionClosesTheSessionSilentlyAndGivesTheSinkUp) {
  Login().BeginLogin(1);
  EXPECT_NE(Socket.Sink, nullptr);
  EXPECT_EQ(Socket.References, 1);
  FLogin.reset();
  // The session is closed by the destructor, and no callback reaches the login afterwards: with
  // the sink given up, delivering a packet reports false.
  EXPECT_EQ(Socket.Closes.last(), 0);
  EXPECT_EQ(Socket.Sink, nullptr);
  EXPECT_EQ(Socket.References, 0);
  EXPECT_FALSE(Socket.DeliverReceive(Accepted().Encode()));
}

TEST_F(LobbyLoginTest, WithoutTheSocketLibraryTheLoginEndsWithAnError) {
  // A null socket library must not crash the login; it ends with the same message as an
  // unreachable server.
  TLobbyLogin login(nullptr, View, Host, LoginSetup());
  login.BeginLogin(1);
  EXPECT_EQ(View.Errors, QStringList{kTimeout});
}

TEST(RoomServerOrder, OrdersAndChecksTheEntries) {
  struct Case {
    const char* name;
    QStringList entries;
    QList<TRoomServer> servers;
    // False when an entry's form is wrong, which ends the reading. An address that merely does not
    // resolve counts as a problem but leaves this true, and the reading goes on.
    bool complete;
    int problems;
  } cases[] = {
      {"own network first, last found first",
       {"a,1", "b,0", "c,1"},
       {{FakeResolve("c"), 1}, {FakeResolve("a"), 1}, {FakeResolve("b"), 0}},
       true,
       0},
      {"empty and blank entries skipped, spaces trimmed",
       {"", "   ", " b , 0 ", "10.9.9.9,1"},
       {{FakeResolve("10.9.9.9"), 1}, {FakeResolve("b"), 0}},
       true,
       0},
      {"an unresolvable address is left out",
       {"nowhere.invalid,1", "a,1"},
       {{FakeResolve("a"), 1}},
       true,
       1},
      {"no comma ends the reading", {"a,0", "b", "c,1"}, {{FakeResolve("a"), 0}}, false, 1},
      {"kind not a number", {"a,x", "c,1"}, {}, false, 1},
      {"kind empty", {"a,", "c,1"}, {}, false, 1},
      {"kind beyond 16 bits", {"a,70000"}, {}, false, 1},
      {"a second comma", {"a,1,2"}, {}, false, 1},
  };
  for (const Case& c : cases) {
    // The user's network kind is 1 throughout. The kind must fit 16 bits, so 70000 is refused
    // although it is a number.
    const TRoomServerOrder order = OrderRoomServers(c.entries, 1, FakeResolve);
    EXPECT_EQ(order.Servers, c.servers) << c.name;
    EXPECT_EQ(order.Complete, c.complete) << c.name;
    EXPECT_EQ(order.Problems.size(), c.problems) << c.name;
  }
}

// Only %s, %d and %% have a meaning; other percent signs stay as they are. A missing argument
// leaves nothing in its place, so "%s-%s" with one argument gives "only-". Inserted text is not
// scanned again, so an argument containing "%s" comes out unchanged.
TEST(FillAddressPattern, FillsOnlyTextAndNumberPlaceholdersInOrder) {
  struct Case {
    const char* pattern;
    QStringList arguments;
    const char* filled;
  } cases[] = {
      {"u=%d&p=%s", {"7", "ab"}, "u=7&p=ab"},
      {"100%% %s", {"x"}, "100% x"},
      {"%x%n%s", {"a"}, "%x%na"},
      {"%s-%s", {"only"}, "only-"},
      {"%s", {"%s%d"}, "%s%d"},
      {"end%", {}, "end%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillAddressPattern(c.pattern, c.arguments), c.filled) << c.pattern;
}

}  // namespace
