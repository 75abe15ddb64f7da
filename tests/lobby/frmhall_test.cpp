// The lobby window against a session in memory and room windows with an
// engine in memory: creation, the login's effect, room links with the room
// limit, the hidden-entry and password questions, the developer entry,
// the search box, the tool buttons and closing.

#include "lobby/frmhall.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>

#include "app/messageboxrecorder.h"
#include "app/shell.h"
#include "app/skin.h"
#include "common/apppath.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "common/lobbymessages.h"
#include "common/ticks.h"
#include "common/version.h"
#include "gifts/frmmygift.h"
#include "lobby/fakequillnet.h"
#include "lobby/frmexitmsg.h"
#include "lobby/frmhidelogon.h"
#include "lobby/frmnetchoose.h"
#include "lobby/frmpersonbank.h"
#include "lobby/loginview.h"
#include "lobby/startupwindows.h"
#include "room/clientengine.h"
#include "room/frmloginhint.h"
#include "room/frmroom.h"
#include "room/frmroomengine.h"
#include "support/nullengine.h"
#include "support/testpaths.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kPassword = "secret-pw";

// What the room windows' engines were asked, shared by all of them.
struct TEngineLog {
  QStringList Entries;  // "room user password digest port hidden"
  // One list for each EnterRoom call, at the same index as its line in Entries: Servers[1] is what
  // the room of Entries[1] was given.
  QList<QList<uint32_t>> Servers;
  int Leaves = 0;
};

// Collects server addresses until EnterRoom and copies them to the shared log together with the
// entry, so a test sees the list as it stood at that moment, whatever the room does with it later.
class TQuietEngine : public TNullEngine {
 public:
  explicit TQuietEngine(TEngineLog& log) : L(log) {}
  void AddServer(uint32_t ip) override { FServers.append(ip); }
  void ClearServers() override { FServers.clear(); }
  // Writes the arguments as one line that tests compare whole. With no room password its place
  // stays empty, which leaves two spaces in a row: "123 10005  <digest> 9000 1". The password
  // arrives as GBK bytes and is decoded first; the last argument is not logged.
  void EnterRoom(uint32_t room, uint32_t user, const char* pwd, const char* digest, uint16_t port,
                 uint8_t hidden, uint32_t) override {
    L.Entries.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(room)
                         .arg(user)
                         .arg(gbk::decode(QByteArray(pwd)), QString::fromLatin1(digest))
                         .arg(port)
                         .arg(hidden));
    L.Servers.append(FServers);
  }
  void LeaveRoom() override { ++L.Leaves; }

 private:
  TEngineLog& L;
  QList<uint32_t> FServers;
};

// Owns the engine of one room window from CreateInstance to CloseInstance; outside that span
// Engine() returns null. The log is held by reference, so what an engine recorded remains after
// the room has gone.
class TQuietEngineSource : public IRoomEngineSource {
 public:
  explicit TQuietEngineSource(TEngineLog& log) : L(log) {}
  // Succeeds every time. The tests simulate a room that cannot be made one level up, with
  // FailRooms in the room factory.
  bool CreateInstance() override {
    FEngine = std::make_unique<TQuietEngine>(L);
    return true;
  }
  void CloseInstance() override { FEngine.reset(); }
  IClientEngine* Engine() const override { return FEngine.get(); }

 private:
  TEngineLog& L;
  std::unique_ptr<TQuietEngine> FEngine;
};

// Takes the place of the login window: it supplies the account and password the login reads and
// keeps the errors and completions it is told of. The digest of this password is what room entries
// and web addresses are later compared with.
class TLoginWindowStandIn : public ILoginView {
 public:
  QString AccountText() const override { return "alice"; }
  QString PasswordText() const override { return kPassword; }
  void ShowLoginError(const QString& text) override { Errors << text; }
  void CompleteLogin(int kind) override { Completions << kind; }
  QWidget* DialogOwner() override { return nullptr; }
  void HideLoginWindow() override {}
  bool RunUpdate() override { return false; }

  QStringList Errors;
  QList<int> Completions;
};

// Answers the lobby's questions as the test says and counts them.
class TAnsweringPrompts : public IHallPrompts {
 public:
  // The keep flag is filled in whichever way the question is answered, so a test can combine both
  // choices freely.
  bool AskHiddenEntry(bool& keepChoice) override {
    ++HiddenAsked;
    keepChoice = KeepHidden;
    return EnterHidden;
  }
  std::optional<QString> AskRoomPassword() override {
    ++PasswordAsked;
    return Password;
  }
  bool EnterHidden = false;
  bool KeepHidden = false;
  // Without a value this is a cancelled question, so a test that wants an ordinary user to enter a
  // password room has to set it first.
  std::optional<QString> Password;
  int HiddenAsked = 0;
  int PasswordAsked = 0;
};

// The test's addresses: web address N is "http://web.test/N" with the
// placeholders the real ones carry.
QString TestWebAddress(int index) {
  switch (index) {
    // The lobby page shown after a login. Cases 3 and 11 carry placeholders for the lobby to fill;
    // the others end in their index, so a test can read off which address a button asked for.
    case 3:
      return "http://web.test/hall?UserID=%d&UserPass=%s";
    case 11:
      return "http://web.test/search?Key=%s&UserID=%d&UserPass=%s";
    default:
      return QStringLiteral("http://web.test/%1").arg(index);
  }
}

uint32_t Ip(const char* dotted) {
  const QStringList parts = QString::fromLatin1(dotted).split('.');
  uint32_t host = 0;
  for (const QString& part : parts) host = (host << 8) | part.toUInt();
  return qToBigEndian(host);
}

// Replaces name lookup with three fixed hosts, and returns 0 for a name it does not know.
uint32_t TestResolve(const QString& host) {
  if (host == "lobby.test") return Ip("10.0.0.1");
  if (host == "rooms-a.test") return Ip("10.1.0.1");
  if (host == "rooms-b.test") return Ip("10.1.0.2");
  return 0;
}

// Gives each test a temporary application folder, sockets in memory, scripted prompts and
// recorders for message boxes and shell calls. The lobby is not made in SetUp but on the first
// call of Hall(), directly or through LogIn, so a test can first change the files or flags that
// its creation reads.
class HallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application path is shared by the whole process, so the old one is kept here and put
    // back in TearDown.
    FOldAppPath = AppPath();
    SetAppPath(App());
    // The server list the lobby reads at creation: one lobby server, lobby.test, on port 7500. The
    // bank test expects this same port.
    WriteFile("loginsl.dat",
              "[server]\r\nServerCount=1\r\nServer1=lobby.test\r\nServerPort=7500\r\n");
  }
  void TearDown() override {
    // The lobby goes first, while the temporary folder is still the application path.
    FHall.reset();
    // No event loop runs between tests, so deferred deletions are carried out here, while the log
    // that the rooms' engines refer to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetAppPath(FOldAppPath);
  }

  QString App() const { return FDir.path() + "/"; }
  void WriteFile(const QString& name, const QByteArray& text) {
    QFile file(App() + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Builds a new setup on each call, but with the same sockets, folder and lock folder. That lets
  // a test make a second lobby that behaves like another copy on the same machine.
  TfrmHall::TSetup HallSetup() {
    TfrmHall::TSetup setup;
    setup.Login.AppPath = App();
    // The same version that LogIn's welcome message requires, so the login goes on to its result.
    setup.Login.ProgramVersion = PackVersion("1.0.0.1");
    setup.Login.Resolve = TestResolve;
    setup.Login.MacAddress = [] { return QString("00-11-22-33-44-55"); };
    setup.Login.WebAddress = TestWebAddress;
    setup.Login.TickClock = &FClock;
    setup.Socket = &FSocket;
    // No browser page is made. The tests read PageAddress() to see where the lobby would go and
    // call the navigation handler themselves.
    setup.WebPage = false;
    // Shared by every lobby made from this setup, which is what brings two of them into conflict
    // over one account.
    setup.UserLockFolder = FDir.path() + "/locks";
    setup.NetTypeStore = &FNetTypes;
    // Runs on the directory's worker thread: answers from a copy.
    setup.DirectoryFetch = [document = DirectoryDocument](const QString&) {
      return std::optional<QByteArray>(document);
    };
    // The bank has a session of its own, so its traffic can be checked apart from the lobby's.
    setup.BankSocket = [this] { return &FBankSocket; };
    setup.CreateRoom = [this](QWidget* lobby, TfrmLoginHint* hint) -> TfrmRoom* {
      // Counts attempts, including those FailRooms turns into null, so RoomsMade can differ from
      // the number of open rooms.
      ++RoomsMade;
      if (FailRooms) return nullptr;
      return TfrmRoom::Create(lobby, hint, std::make_unique<TQuietEngineSource>(Engines));
    };
    return setup;
  }

  TfrmHall& Hall() {
    if (!FHall) {
      FHall = std::make_unique<TfrmHall>(HallSetup());
      FHall->SetLoginView(&View);
      FHall->SetPrompts(&Prompts);
    }
    return *FHall;
  }

  // Logs in through the lobby session as the lobby server would answer.
  void LogIn(uint16_t role, uint16_t vipKind,
             QStringList roomServers = {"rooms-a.test,0", "rooms-b.test,1"}) {
    // The steps answer each other in a fixed order: connection, welcome with the required version,
    // then the result. A failed ASSERT here leaves this function but not the test that called it,
    // so the test's own checks then fail too.
    Hall().BeginLogin(1);
    ASSERT_TRUE(FSocket.DeliverConnect(0));
    TLobbyWelcome welcome;
    welcome.RequiredVersion = PackVersion("1.0.0.1");
    ASSERT_TRUE(FSocket.DeliverReceive(welcome.Encode()));
    TLoginResult result;
    result.UserNumber = 10005;
    result.NickName = U("爱丽丝");
    result.Face = 3;
    result.Coins = 5600;
    result.Points = 34;
    result.Role = role;
    result.VipKind = vipKind;
    result.RoomServers = roomServers;
    ASSERT_TRUE(FSocket.DeliverReceive(result.Encode()));
    ASSERT_TRUE(Hall().Login().LoggedIn());
  }

  // Asks the lobby whether an address may be navigated to. False means that the lobby dealt with
  // the link itself, as it does with room links.
  bool Click(const char* address) {
    return Hall().wbHallBeforeNavigate2(QString::fromLatin1(address));
  }
  QString Digest() const { return PasswordDigest(kPassword); }

  QTemporaryDir FDir;
  // Kept in the temporary folder, so the tests do not touch the settings of the user running them.
  QSettings FNetTypes{FDir.filePath("nettype.ini"), QSettings::IniFormat};
  QString FOldAppPath;
  ManualClock FClock{1000};
  TFakeQuillnet FSocket;
  TFakeQuillnet FBankSocket;
  // One area named A and a total of 7. HallSetup copies the text, so a test that changes it has to
  // do so before the lobby is made.
  QByteArray DirectoryDocument =
      R"(response({"total":"7","area":[{"%itemid%":1,"%name%":"A","%kindid%":0,"%imgid%":1,)"
      R"("%count%":7,"%url%":"http://web.test/area?id=1"}]}))";
  TLoginWindowStandIn View;
  TAnsweringPrompts Prompts;
  TEngineLog Engines;
  TMessageBoxRecorder Boxes;
  // Stands after the recorder it installs and is therefore destroyed before it. The shell pair
  // below follows the same order.
  TScopedMessageBoxes FInstalledBoxes{Boxes};
  TShellRecorder Shell;
  TScopedShell FInstalledShell{Shell};
  int RoomsMade = 0;
  bool FailRooms = false;
  // Stands last because the lobby holds pointers to the members above it.
  std::unique_ptr<TfrmHall> FHall;
};

TEST_F(HallTest, IsMadeWithItsLayoutAndWithoutDeveloperControls) {
  TfrmHall& hall = Hall();
  EXPECT_EQ(hall.size(), QSize(997, 632));
  EXPECT_EQ(hall.minimumSize(), QSize(720, 480));
  EXPECT_EQ(hall.pnlTop()->height(), 85);
  EXPECT_EQ(hall.pnlTop()->property("skin").toString(), "panel_hall_top");
  EXPECT_EQ(hall.pnlLeft()->maximumWidth(), 241);
  EXPECT_EQ(hall.lbCount()->text(), "0");
  EXPECT_EQ(hall.btnHomePage()->property("skin").toString(), "toolbutton_hall_tool1");
  EXPECT_EQ(hall.btnNetChoose()->property("skin").toString(), "toolbutton_hall_tool6");
  EXPECT_EQ(hall.btnPersonBank()->property("skin").toString(), "toolbutton_hall_tool7");
  EXPECT_EQ(hall.btnHelp()->property("skin").toString(), "toolbutton_hall_tool5");
  // The window has not been shown, so isVisible() would be false for every control; isHidden()
  // tells those that were hidden on purpose. The folder has no loginRoomIP.ini here, which is why
  // these three are.
  EXPECT_TRUE(hall.btnInRoom()->isHidden());
  EXPECT_TRUE(hall.edtRoomID()->isHidden());
  EXPECT_TRUE(hall.btnDebug()->isHidden());
  EXPECT_EQ(hall.btnInRoom()->text(), U("进房间"));
  EXPECT_EQ(hall.btnDebug()->text(), U("调试"));
  EXPECT_EQ(hall.pos(), QPoint(0, 0));
  EXPECT_TRUE(Boxes.Shown().isEmpty());
  // The session is the lobby's: its sink is the login dialogue.
  EXPECT_NE(FSocket.Sink, nullptr);
}

TEST_F(HallTest, ADamagedServerListIsReportedAtCreation) {
  // Has to come before the first Hall(), since the list is read and the error shown while the
  // lobby is being made.
  QFile::remove(App() + "loginsl.dat");
  Hall();
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Text, U("安装文件被损坏，请重新下载安装！"));
  EXPECT_EQ(Boxes.Shown()[0].Caption, U("错误"));
  EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Error);
}

TEST_F(HallTest, TheDeveloperFileShowsTheDeveloperEntryThatOpensItsRoomDirectly) {
  // Written before LogIn, which makes the lobby and with it decides whether the developer controls
  // appear.
  WriteFile("loginRoomIP.ini", "[Room]\r\nIP=rooms-b.test\r\nRoomID=1003\r\n");
  LogIn(1, 100);
  TfrmHall& hall = Hall();
  EXPECT_FALSE(hall.btnInRoom()->isHidden());
  EXPECT_FALSE(hall.btnDebug()->isHidden());
  EXPECT_EQ(hall.edtRoomID()->text(), "1003");
  Click("room:1001");        // one room open already: the developer entry has no limit
  hall.LoginHint()->hide();  // as when the room has been entered
  hall.btnInRoom()->click();
  ASSERT_EQ(Engines.Entries.size(), 2);
  // The room number comes from the edit box, the port is 58105 and the entry is not hidden. The
  // server comes from the file alone: the two room servers of the login result are not passed.
  EXPECT_EQ(Engines.Entries[1], QStringLiteral("1003 10005  %1 58105 0").arg(Digest()));
  EXPECT_EQ(Engines.Servers[1], QList<uint32_t>{Ip("10.1.0.2")});
  // Not a whole number, so the click is ignored and RoomsMade stays at 2.
  hall.edtRoomID()->setText("12ab");
  hall.btnInRoom()->click();
  EXPECT_EQ(RoomsMade, 2);
}

TEST_F(HallTest, TheLoginShowsTheProfileAndSendsTheLobbyPage) {
  LogIn(1, 100);
  TfrmHall& hall = Hall();
  EXPECT_EQ(hall.lbGoldScore()->text(), "5600");
  EXPECT_EQ(hall.lbGiftScore()->text(), "34");
  EXPECT_TRUE(hall.lbName()->text().contains(U("爱丽丝")));
  EXPECT_EQ(hall.PageAddress(),
            QStringLiteral("http://web.test/hall?UserID=10005&UserPass=%1").arg(Digest()));
}

TEST_F(HallTest, OtherAddressesNavigateAndRoomLinksDoNot) {
  LogIn(1, 100);
  EXPECT_TRUE(Click("http://web.test/hall"));
  // A negative room number opens nothing, yet it is still a room link and must not reach the
  // browser.
  EXPECT_FALSE(Click("room:-5"));
  EXPECT_EQ(RoomsMade, 0);
  EXPECT_FALSE(Click("room:123"));
  EXPECT_EQ(RoomsMade, 1);
}

TEST_F(HallTest, ALinkWithAllFieldsOpensItsRoomHiddenWithoutAnyQuestion) {
  LogIn(1, 100);
  // The first field is the room number, the third the port, a 1 in the fourth asks for a password
  // and the fifth settles the hidden entry. With the fifth given nobody is asked, and its 1 ends
  // up as the last figure of the entry.
  Click("room:123,x,9000,0,1");
  EXPECT_EQ(Prompts.HiddenAsked + Prompts.PasswordAsked, 0);
  ASSERT_EQ(Engines.Entries.size(), 1);
  EXPECT_EQ(Engines.Entries[0], QStringLiteral("123 10005  %1 9000 1").arg(Digest()));
  // The room servers in the login result's order, 8 s of reconnection each.
  EXPECT_EQ(Engines.Servers[0], (QList<uint32_t>{Ip("10.1.0.1"), Ip("10.1.0.2")}));
  ASSERT_EQ(Hall().Rooms().size(), 1);
  TfrmRoom* room = Hall().Rooms()[0];
  // Two servers at 8 s each make 16000 ms.
  EXPECT_EQ(room->tmrReConnect().interval(), 16000);
  // Room windows have no parent, so the lobby has to find them through its own Rooms() list.
  EXPECT_EQ(room->parentWidget(), nullptr);
  EXPECT_EQ(Hall().LoginHint()->Watched(), room);
}

TEST_F(HallTest, AShortLinkUsesTheRoomPortAndAsksOnlyPrivilegedUsersAboutHiddenEntry) {
  struct Case {
    uint16_t Role;
    uint16_t Vip;
    bool EnterHidden;
    int Asked;
    const char* Hidden;
  };
  // Role 1 is not asked even at VIP 1080, while role 10 is asked at 1040 but not at 1030. 0x0100 |
  // 70 is 326, a role with a bit set above the low byte. Where no question is expected the prompt
  // would still say yes, so a "0" in the entry proves it was not consulted.
  const Case cases[] = {
      {1, 1080, true, 0, "0"},  {255, 0, true, 1, "1"},   {255, 0, false, 1, "0"},
      {10, 1040, true, 1, "1"}, {10, 1030, true, 0, "0"}, {0x0100 | 70, 0, true, 1, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << c.Role << " VIP " << c.Vip);
    // Each case needs a lobby that is not logged in and has no rooms, and a cleared log, so that
    // Entries[0] and the question count belong to this case.
    FHall.reset();
    Engines = {};
    Prompts = {};
    Prompts.EnterHidden = c.EnterHidden;
    LogIn(c.Role, c.Vip);
    Click("room:123");
    EXPECT_EQ(Prompts.HiddenAsked, c.Asked);
    EXPECT_EQ(Prompts.PasswordAsked, 0);
    ASSERT_EQ(Engines.Entries.size(), 1);
    EXPECT_EQ(Engines.Entries[0],
              QStringLiteral("123 10005  %1 10086 %2").arg(Digest(), QLatin1String(c.Hidden)));
  }
}

TEST_F(HallTest, KeepingTheHiddenChoiceStopsTheQuestionForTheRun) {
  LogIn(235, 0);
  Prompts.EnterHidden = true;
  Prompts.KeepHidden = true;
  Click("room:1001");
  Click("room:1002");
  EXPECT_EQ(Prompts.HiddenAsked, 1);
  EXPECT_TRUE(Hall().HiddenChoiceKept());
  ASSERT_EQ(Engines.Entries.size(), 2);
  // The kept answer still applies: the second room is entered hidden although nobody was asked.
  EXPECT_TRUE(Engines.Entries[1].endsWith(" 1"));
}

TEST_F(HallTest, APasswordRoomAsksThePasswordOfOrdinaryUsersOnly) {
  LogIn(1, 1080);
  Prompts.Password = std::nullopt;  // cancelled or empty
  Click("room:1002,x,10086,1");
  EXPECT_EQ(Prompts.PasswordAsked, 1);
  EXPECT_EQ(RoomsMade, 0);
  // The GBK round trip is covered too: the engine receives bytes, and the log must give the same
  // Chinese text back.
  Prompts.Password = U("密码1234");
  Click("room:1002,x,10086,1");
  ASSERT_EQ(Engines.Entries.size(), 1);
  EXPECT_EQ(Engines.Entries[0],
            QStringLiteral("1002 10005 %1 %2 10086 0").arg(U("密码1234"), Digest()));
  // The password belongs to that room only: the next link starts without it.
  Click("room:1003");
  ASSERT_EQ(Engines.Entries.size(), 2);
  EXPECT_EQ(Engines.Entries[1], QStringLiteral("1003 10005  %1 10086 0").arg(Digest()));

  FHall.reset();
  Prompts = {};
  LogIn(255, 0);
  // Role 255 enters without a password although the prompts hold none. The fifth field, 0, keeps
  // the hidden question out of the way. The log was not cleared, so this is its third entry.
  Click("room:1002,x,10086,1,0");
  EXPECT_EQ(Prompts.PasswordAsked, 0);
  EXPECT_EQ(Engines.Entries.size(), 3);
}

TEST_F(HallTest, ASecondClickOnAnOpenRoomBringsItForwardInsteadOfOpeningAnother) {
  LogIn(1, 1080);
  Click("room:123");
  ASSERT_EQ(Hall().Rooms().size(), 1);
  TfrmRoom* room = Hall().Rooms()[0];
  room->show();
  // Minimised first, so that bringing the room forward has an effect the test can see.
  room->showMinimized();
  // Another port but the same room number: the number alone decides whether a room is already
  // open. OpenRoom, called directly below, gives the same result.
  Click("room:123,x,9000");
  EXPECT_EQ(RoomsMade, 1);
  EXPECT_FALSE(room->isMinimized());
  Hall().OpenRoom(123, 9000);
  EXPECT_EQ(RoomsMade, 1);
}

TEST_F(HallTest, APasswordChangedInARoomIsProvedByOpenAndLaterRooms) {
  LogIn(1, 1080);
  Click("room:123");
  ASSERT_EQ(Hall().Rooms().size(), 1);
  EXPECT_EQ(Hall().Rooms()[0]->LoginInfo().LoginDigest, Digest());
  const QString fresh = PasswordDigest(QStringLiteral("fresh"));
  // The change must reach three places: the lobby's own digest, the login data of the room already
  // open, and that of a room opened afterwards.
  Hall().LoginDigestChanged(fresh);
  EXPECT_EQ(Hall().LoginDigest(), fresh);
  EXPECT_EQ(Hall().Rooms()[0]->LoginInfo().LoginDigest, fresh);
  Click("room:124");
  ASSERT_EQ(Hall().Rooms().size(), 2);
  EXPECT_EQ(Hall().Rooms()[1]->LoginInfo().LoginDigest, fresh);
}

TEST_F(HallTest, TheRoomLimitRefusesTheNextRoomWithTheTextOfTheRole) {
  struct Case {
    uint16_t Role;
    uint16_t Vip;
    int Rooms;
    const char* Text;
  };
  // In these cases the limit goes with the VIP kind: 100 allows one room, 1010 two and 1030 three.
  // The text goes with the role: role 1 is told to buy a membership, roles 0 and 30 to raise their
  // level.
  const Case cases[] = {
      {1, 1010, 2, "不能进入更多的房间了！\n\r如需进入更多房间，请购买会员."},
      {0, 1010, 2, "不能进入更多的房间了！请提升您的用户等级."},
      {30, 1030, 3, "不能进入更多的房间了！请提升您的用户等级."},
      {1, 100, 1, "不能进入更多的房间了！\n\r如需进入更多房间，请购买会员."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << c.Role << " VIP " << c.Vip);
    FHall.reset();
    // Finishes off the rooms of the case before, so nothing of theirs is left when the counts
    // start again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Boxes.Clear();
    RoomsMade = 0;
    LogIn(c.Role, c.Vip);
    // Runs one past the limit on purpose. With a limit of 2 it clicks rooms 500, 501 and 502, and
    // the third brings up the message.
    for (int room = 0; room <= c.Rooms; ++room)
      Click(QStringLiteral("room:%1").arg(500 + room).toLatin1());
    EXPECT_EQ(Hall().Rooms().size(), c.Rooms);
    ASSERT_EQ(Boxes.Shown().size(), 1);
    EXPECT_EQ(Boxes.Shown()[0].Text, U(c.Text));
    EXPECT_EQ(Boxes.Shown()[0].Caption, U("提示"));
    EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Information);
    // A closed room makes room for another.
    Hall().Rooms()[0]->close();
    Click("room:900");
    EXPECT_EQ(Hall().Rooms().size(), c.Rooms);
    EXPECT_EQ(Boxes.Shown().size(), 1);
  }
}

TEST_F(HallTest, ARoomWindowThatCannotBeMadeIsReportedAndTheLobbyIsUsableAgain) {
  LogIn(1, 100);
  // The factory now returns null, as when a room's engine is not available.
  FailRooms = true;
  Click("room:123");
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Text, U("重要组件丢失，创建房间失败，请重新安装软件！"));
  EXPECT_EQ(Boxes.Shown()[0].Caption, U("错误"));
  EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Error);
  // A failed opening must leave neither a disabled lobby nor a login hint on screen.
  EXPECT_TRUE(Hall().isEnabled());
  EXPECT_FALSE(Hall().LoginHint()->isVisible());
}

TEST_F(HallTest, ToolButtonsOpenTheirWebAddressesInTheBrowser) {
  TfrmHall& hall = Hall();
  // The order of this list is the order of the expected addresses: 0, 2, 14, 4 and 15. Nobody is
  // logged in, so these buttons work without an account.
  for (QToolButton* button : {hall.btnHomePage(), hall.btnHT(), hall.btnExchange(),
                              hall.btnAddGoldScore(), hall.btnHelp()}) {
    button->click();
  }
  EXPECT_EQ(Shell.Opened,
            (QStringList{"http://web.test/0", "http://web.test/2", "http://web.test/14",
                         "http://web.test/4", "http://web.test/15"}));
}

TEST_F(HallTest, TheNetworkButtonShowsTheNetworkChoiceOverTheLobbyMadeOnce) {
  TfrmHall& hall = Hall();
  QWidget* shown = nullptr;
  // The button's click does not return until the dialog closes, so the closing is queued
  // beforehand and runs inside the dialog's own event loop. It has to be queued again for each
  // click.
  auto closeIt = [&] {
    QTimer::singleShot(0, &hall, [&] {
      shown = QApplication::activeModalWidget();
      if (shown) shown->close();
    });
  };
  closeIt();
  hall.btnNetChoose()->click();
  ASSERT_TRUE(hall.NetChoose());
  EXPECT_EQ(shown, hall.NetChoose());
  EXPECT_EQ(hall.NetChoose()->parentWidget(), &hall);
  TfrmNetChoose* first = hall.NetChoose();
  closeIt();
  hall.btnNetChoose()->click();
  // The second click shows the same object, so the lobby keeps the dialog after it is closed.
  EXPECT_EQ(hall.NetChoose(), first);
  EXPECT_TRUE(Shell.Opened.isEmpty());
}

TEST_F(HallTest, TheSearchBoxShowsAGreyHintAndSearchesWhatWasTyped) {
  LogIn(1, 100);
  TfrmHall& hall = Hall();
  hall.show();
  QLineEdit* box = hall.edtSearch();
  EXPECT_EQ(box->text(), U("房间号 / 名称"));
  EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0x99, 0x99, 0x99));
  const QString lobbyPage = hall.PageAddress();
  hall.btnSearch()->click();  // the hint is no search text
  EXPECT_EQ(hall.PageAddress(), lobbyPage);

  QApplication::setActiveWindow(&hall);
  box->setFocus();
  // The event is sent by hand so that the hint goes even where setFocus() delivers none, as in a
  // window the platform has not made active.
  QApplication::sendEvent(box, new QFocusEvent(QEvent::FocusIn));
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_EQ(box->palette().color(QPalette::Text), QColor(Qt::black));
  box->insert(U("欢乐&1"));
  QTest::keyClick(box, Qt::Key_Return);
  // The typed & has to become %26, or it would start a new field of the query; the two Chinese
  // characters go out as their UTF-8 bytes. In the expected text arg() fills the lowest-numbered
  // marker, %1, and so leaves %90 and %26 as they are.
  EXPECT_EQ(
      hall.PageAddress(),
      QStringLiteral("http://web.test/search?Key=%E6%AC%A2%E4%B9%90%261&UserID=10005&UserPass=%1")
          .arg(Digest()));
  box->clear();
  // Leaving the box empty brings the hint back, and SearchShowsHint() tells it apart from the same
  // words typed by the user.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(box, &out);
  EXPECT_EQ(box->text(), U("房间号 / 名称"));
  EXPECT_TRUE(hall.SearchShowsHint());
}

TEST_F(HallTest, ADirectoryEntryOpensItsPageWithTheUserInTheQuery) {
  // The user is joined on with & where the address already has a query and with ? where it has
  // none.
  EXPECT_EQ(DirectoryPageAddress("http://web.test/area?id=3", 10005, "abc"),
            "http://web.test/area?id=3&UserID=10005&UserPass=abc");
  EXPECT_EQ(DirectoryPageAddress("http://web.test/area", 10005, "abc"),
            "http://web.test/area?UserID=10005&UserPass=abc");
  // A percent sign of the entry's own is not a placeholder to fill.
  EXPECT_EQ(DirectoryPageAddress("http://web.test/a%20b", 7, "d"),
            "http://web.test/a%20b?UserID=7&UserPass=d");

  LogIn(1, 100);
  auto* item = new QListWidgetItem(U("欢乐区"), Hall().lstNavigate());
  // A click reads the page address from the item's UserRole data; the visible text plays no part.
  // The list owns the item.
  item->setData(Qt::UserRole, "http://web.test/area");
  Hall().lstNavigateClick(item);
  EXPECT_EQ(Hall().PageAddress(),
            QStringLiteral("http://web.test/area?UserID=10005&UserPass=%1").arg(Digest()));
  // A click on no item keeps the page that was open.
  Hall().lstNavigateClick(nullptr);
  EXPECT_TRUE(Hall().PageAddress().startsWith("http://web.test/area"));
}

TEST_F(HallTest, ShowingTheLobbyTitlesTheApplicationAndFillsTheDirectory) {
  LogIn(1, 100);
  Hall().show();
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), Hall().windowTitle());
  EXPECT_TRUE(Hall().NavigateManager()->Started());
  // The document is fetched on a worker thread, so its row appears some time after show(); the
  // wait ends as soon as it does, or after 5 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Hall().lstNavigate()->count() == 1; }, 5000));
  // The label shows the directory's figure of 7, not the number of rows, which is 1.
  EXPECT_EQ(Hall().lbCount()->text(), "7");
  EXPECT_EQ(Hall().lstNavigate()->item(0)->text(), "A");
}

TEST_F(HallTest, TheBankButtonOpensABankWindowThatConnectsAndMovesTheCoinLabel) {
  LogIn(1, 100);
  QTest::mouseClick(Hall().btnPersonBank(), Qt::LeftButton);
  ASSERT_EQ(FBankSocket.Connects.size(), 1);
  EXPECT_EQ(FBankSocket.Connects[0], std::make_pair(QString("10.0.0.1"), uint16_t{7500}));
  auto* bank = Hall().findChild<TfrmPersonBank*>();
  ASSERT_NE(bank, nullptr);
  EXPECT_TRUE(bank->isVisible());
  ASSERT_TRUE(FBankSocket.DeliverConnect(0));
  TBankResult result;
  result.Coins = 5000;
  result.BankCoins = 600;
  ASSERT_TRUE(FBankSocket.DeliverReceive(result.Encode()));
  // The label takes the coins carried, 5000 in place of the login's 5600; the 600 in the bank are
  // not added.
  EXPECT_EQ(Hall().lbGoldScore()->text(), "5000");
  bank->close();
}

TEST_F(HallTest, ClosingWithoutALoginAsksNothing) {
  Hall().show();
  // An exit question would hold up close() in its own event loop, with nothing queued here to
  // answer it.
  EXPECT_TRUE(Hall().close());
  EXPECT_TRUE(Shell.Started.isEmpty());
}

TEST_F(HallTest, TheExitQuestionDecidesTheClosingAndChangingTheAccountStartsANewCopy) {
  LogIn(1, 1080);
  TfrmHall& hall = Hall();
  hall.show();
  Click("room:1001");
  Click("room:1002");
  ASSERT_EQ(hall.Rooms().size(), 2);

  TfrmExitMsg* question = hall.ExitMsg();
  // Queued before close(), which does not return until the question is answered. Rejecting it
  // cancels the closing and leaves both rooms open.
  QTimer::singleShot(0, question, [question] { question->reject(); });
  EXPECT_FALSE(hall.close());
  EXPECT_EQ(hall.Rooms().size(), 2);

  QTimer::singleShot(0, question, [question] { question->btnChangeAccount()->click(); });
  EXPECT_TRUE(hall.close());
  ASSERT_EQ(Shell.Started.size(), 1);
  // Changing the account starts this same program again, and the old lobby still closes.
  EXPECT_EQ(Shell.Started[0].Program, QCoreApplication::applicationFilePath());
  // Every room was closed and left.
  EXPECT_TRUE(hall.Rooms().isEmpty());
  EXPECT_EQ(Engines.Leaves, 2);
}

TEST_F(HallTest, ExitClosesTheLobbyWithoutANewCopy) {
  LogIn(1, 100);
  Hall().show();
  TfrmExitMsg* question = Hall().ExitMsg();
  QTimer::singleShot(0, question, [question] { question->btnExit()->click(); });
  EXPECT_TRUE(Hall().close());
  EXPECT_TRUE(Shell.Started.isEmpty());
}

TEST_F(HallTest, TheUserLockRefusesTheSameAccountASecondTime) {
  TfrmHall& hall = Hall();
  ASSERT_TRUE(hall.TakeUserLock("alice"));
  // A second lobby from the same setup looks in the same lock folder, as another copy of the
  // program would. The lock goes by account name, so "bob" is free while "alice" is taken.
  auto second = std::make_unique<TfrmHall>(HallSetup());
  EXPECT_FALSE(second->TakeUserLock("alice"));
  EXPECT_TRUE(second->TakeUserLock("bob"));
  hall.ReleaseUserLock();
  EXPECT_TRUE(second->TakeUserLock("alice"));
}

TEST_F(HallTest, TheHiddenEntryWindowAnswersForTheUser) {
  LogIn(255, 0);
  Hall().SetPrompts(nullptr);  // the lobby's own dialogs
  TfrmHideLogon* dialog = Hall().HideLogon();
  // Ticking CheckBox1 keeps the choice for the run, and btnOK answers yes to hidden entry; the
  // checks below look for both effects.
  QTimer::singleShot(0, dialog, [dialog] {
    dialog->CheckBox1()->setChecked(true);
    dialog->btnOK()->click();
  });
  Click("room:1001");
  ASSERT_EQ(Engines.Entries.size(), 1);
  EXPECT_TRUE(Engines.Entries[0].endsWith(" 1"));
  EXPECT_TRUE(Hall().HiddenChoiceKept());
}

TEST_F(HallTest, ThePasswordBoxAsksForTheRoomPasswordAndCancellingOpensNothing) {
  LogIn(1, 100);
  Hall().SetPrompts(nullptr);  // the lobby's own dialogs
  QString caption, label;
  QImage shot;
  // Queues an answer for the password box that the next Click opens. The text and the choice are
  // copied into the inner lambda, because it runs after this call has returned, from the box's own
  // event loop.
  auto answer = [&](const QString& typed, bool accept) {
    QTimer::singleShot(0, &Hall(), [&, typed, accept] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      caption = box->windowTitle();
      label = box->labelText();
      box->setTextValue(typed);
      // The picture has to be taken before the box is accepted or rejected.
      shot = box->grab().toImage();
      accept ? box->accept() : box->reject();
    });
  };
  answer("1234", false);
  Click("room:1002,x,10086,1");
  EXPECT_EQ(caption, U("请输入房间密码"));
  EXPECT_EQ(label, U("密码"));
  EXPECT_EQ(RoomsMade, 0);
  // Accepting an empty text counts as cancelling: no room is made.
  answer("", true);
  Click("room:1002,x,10086,1");
  EXPECT_EQ(RoomsMade, 0);
  answer("1234", true);
  Click("room:1002,x,10086,1");
  ASSERT_EQ(Engines.Entries.size(), 1);
  EXPECT_EQ(Engines.Entries[0], QStringLiteral("1002 10005 1234 %1 10086 0").arg(Digest()));
  EXPECT_TRUE(testpaths::KeepPicture(shot, "roompassword.png"));
}

TEST_F(HallTest, ALoginWindowClosedWithoutLoggingInEndsWithoutShowingTheLobby) {
  // The windows get a function that builds their setup, not a finished one.
  TStartupWindows windows([this] {
    TStartupWindows::TSetup setup;
    setup.Hall = HallSetup();
    setup.Login.AppPath = App();
    setup.Login.WebAddress = TestWebAddress;
    setup.Login.NetTypeStore = &FNetTypes;
    setup.Login.WebBanner = false;
    return setup;
  });
  windows.CreateWindows();
  ASSERT_TRUE(windows.Hall());
  ASSERT_TRUE(windows.LoginWindow());
  // The lobby's session answers the login window.
  EXPECT_NE(FSocket.Sink, nullptr);
  TfrmLogin* login = windows.LoginWindow();
  // ShowLogin() runs until the login window closes, so the closing is queued first.
  QTimer::singleShot(0, login, [login] { login->reject(); });
  EXPECT_NE(windows.ShowLogin(), kLoginResultOk);
  EXPECT_FALSE(windows.Hall()->isVisible());
  windows.DestroyWindows();
  EXPECT_FALSE(windows.Hall());
}

TEST_F(HallTest, ALoginThroughTheLoginWindowShowsTheLobbyAndKeepsTheAccountLocked) {
  auto windowsSetup = [this] {
    TStartupWindows::TSetup setup;
    setup.Hall = HallSetup();
    setup.Login.AppPath = App();
    setup.Login.WebAddress = TestWebAddress;
    setup.Login.NetTypeStore = &FNetTypes;
    setup.Login.WebBanner = false;
    return setup;
  };
  TStartupWindows windows(windowsSetup);
  windows.CreateWindows();
  TfrmLogin* login = windows.LoginWindow();
  // The whole login, typing and server answers alike, runs inside ShowLogin(). The text goes into
  // the real login window this time, and TLoginWindowStandIn takes no part.
  QTimer::singleShot(0, login, [this, login] {
    login->findChild<QComboBox*>("cbbUserID")->setEditText("alice");
    login->findChild<QLineEdit*>("edtPassword")->setText(kPassword);
    login->btnLoginClick();
    ASSERT_TRUE(FSocket.DeliverConnect(0));
    TLobbyWelcome welcome;
    welcome.RequiredVersion = PackVersion("1.0.0.1");
    ASSERT_TRUE(FSocket.DeliverReceive(welcome.Encode()));
    TLoginResult result;
    result.UserNumber = 10005;
    result.NickName = U("爱丽丝");
    result.Role = 1;
    result.RoomServers = {"rooms-a.test,0"};
    ASSERT_TRUE(FSocket.DeliverReceive(result.Encode()));
  });
  ASSERT_EQ(windows.ShowLogin(), kLoginResultOk);
  EXPECT_TRUE(windows.Hall()->isVisible());
  // The lobby page carries the digest of what was typed in the login window.
  EXPECT_EQ(windows.Hall()->PageAddress(),
            QStringLiteral("http://web.test/hall?UserID=10005&UserPass=%1").arg(Digest()));
  // Another copy on this machine cannot take the same account.
  TfrmHall other(HallSetup());
  EXPECT_FALSE(other.TakeUserLock("alice"));
  windows.DestroyWindows();
  EXPECT_TRUE(other.TakeUserLock("alice"));
}

TEST_F(HallTest, MaximisesItselfEachTimeItIsActivated) {
  TfrmHall& hall = Hall();
  hall.show();
  EXPECT_FALSE(hall.windowState() & Qt::WindowMaximized) << "shown, not yet active";
  hall.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&hall));
  EXPECT_TRUE(hall.windowState() & Qt::WindowMaximized);

  // Restored by the user, it stays restored until it is activated again.
  hall.setWindowState(Qt::WindowNoState);
  // Moves the activation elsewhere. Losing it must not change the lobby's window state; getting it
  // back maximises the lobby again.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(hall.windowState(), Qt::WindowNoState);
  hall.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&hall));
  EXPECT_TRUE(hall.windowState() & Qt::WindowMaximized);
}

// The program's default skin on every window while it lives.
class TScopedDefaultSkin {
 public:
  TScopedDefaultSkin() {
    // Loaded stays false when the file cannot be read, and the test stops there instead of judging
    // pictures without a skin.
    Loaded = FSkin.LoadFromFile(testpaths::SourceDir() + "data/SkinRes/Default/skin1.skn");
    ApplySkinToApplication(FSkin, *qApp);
  }
  // Applies empty skin data, because the skin belongs to the application object and would
  // otherwise carry over into the tests that follow.
  ~TScopedDefaultSkin() { ApplySkinToApplication(TSkinData(), *qApp); }
  bool Loaded = false;

 private:
  TSkinData FSkin;
};

// Where Child is drawn in a picture of Window.
QRect AreaIn(const QWidget& window, const QWidget& child) {
  // mapTo() gives the position within the window however deeply the child is nested.
  return QRect(child.mapTo(&window, QPoint(0, 0)), child.size());
}

// Pixels of Area drawn by white text on the top bar: the bar's blues and
// the tool buttons' frames never come near its red.
int TextPixelsOnTheBar(const QImage& picture, const QRect& area) {
  int text = 0;
  // QRect counts bottom() and right() as part of the area, hence <=: an area of height 20 from row
  // 0 ends at row 19.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) text += picture.pixelColor(x, y).red() > 170;
  return text;
}

TEST_F(HallTest, LooksAsALobbyWithAUserLoggedIn) {
  TScopedDefaultSkin skin;
  ASSERT_TRUE(skin.Loaded);
  LogIn(1, 1080);
  TfrmHall& hall = Hall();
  hall.show();
  const QImage shot = hall.grab().toImage();
  EXPECT_TRUE(testpaths::KeepPicture(shot, "frmhall.png"));

  // The top bar is the skin's: blue, with its gold line at the bottom.
  const QColor bar = shot.pixelColor(hall.pnlTop()->width() / 2, 1);
  // A margin of 60 tells blue from gold without tying the test to the exact shades of the skin.
  EXPECT_GT(bar.blue(), bar.red() + 60) << bar.name().toStdString();
  const QColor line = shot.pixelColor(hall.pnlTop()->width() / 2, hall.pnlTop()->height() - 1);
  EXPECT_GT(line.red(), line.blue() + 60) << line.name().toStdString();

  // The profile: each caption and value whole, in white on the bar.
  const QList<std::pair<const char*, QString>> profile = {
      {"lbl_lbName", U("欢迎您：")},      {"lbName", U("爱丽丝(10005)")},
      {"lbl_lbLevel", U("等  级：")},     {"lbLevel", U("尊龙")},
      {"lbl_lbGoldScore", U("金  币：")}, {"lbGoldScore", "5600"},
      {"lbl_lbGiftScore", U("积  分：")}, {"lbGiftScore", "34"}};
  // Each label must be wide enough for its text, and more than 10 bright pixels in its area show
  // that the text was really drawn. The name carries the user number in brackets, and the level
  // text belongs to VIP 1080.
  for (const auto& [name, text] : profile) {
    const auto* label = hall.findChild<QLabel*>(name);
    ASSERT_TRUE(label) << name;
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(label->isVisible()) << name;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text)) << name;
    EXPECT_GT(TextPixelsOnTheBar(shot, AreaIn(hall, *label)), 10) << name;
  }

  // The tool buttons, left to right at the bar's right end, each big enough
  // for its caption, which shows.
  int right = 0;
  for (const char* name : {"btnHomePage", "btnNetChoose", "btnHT", "btnExchange", "btnPersonBank",
                           "btnAddGoldScore", "btnHelp"}) {
    const auto* button = hall.findChild<QToolButton*>(name);
    ASSERT_TRUE(button) << name;
    EXPECT_TRUE(button->isVisible()) << name;
    EXPECT_FALSE(button->text().isEmpty()) << name;
    EXPECT_GE(button->width(), button->sizeHint().width()) << name;
    EXPECT_GE(button->height(), button->sizeHint().height()) << name;
    const QRect area = AreaIn(hall, *button);
    // Each button must begin to the right of where the one before ended, which checks the order
    // and rules out any overlap.
    EXPECT_GT(area.left(), right) << name;
    right = area.right();
    EXPECT_GT(TextPixelsOnTheBar(shot, area), 10) << name;
  }
  // The last button ends inside the window, less than 40 pixels from its right edge.
  EXPECT_GT(right, hall.width() - 40);
  EXPECT_LT(right, hall.width());
}

// A room that closes hands its gifts of the visit to the lobby, which
// shows them in a window of its own; a room without gifts shows nothing.
TEST_F(HallTest, AClosedRoomsGiftsShowInAWindowOfTheLobby) {
  LogIn(1, 100);
  Click("room:123,x,9000,0,0");
  ASSERT_EQ(Hall().Rooms().size(), 1);
  Hall().Rooms()[0]->close();
  // Lets the closed room be deleted before looking, so the check sees what remains after the whole
  // closing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Hall().findChild<TfrmMyGift*>(), nullptr);
  Click("room:124,x,9000,0,0");
  ASSERT_EQ(Hall().Rooms().size(), 1);
  TfrmRoom* giving = Hall().Rooms()[0];
  // The first argument is the number of the user logged in, and the gift is expected in the list
  // of gifts sent.
  giving->OnGiftRecord(10005, 22, "a", "b", 101, 0, 3, "c", 30, 15);
  giving->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* gifts = Hall().findChild<TfrmMyGift*>();
  ASSERT_NE(gifts, nullptr);
  EXPECT_TRUE(gifts->isVisible());
  EXPECT_EQ(gifts->lvSend->topLevelItemCount(), 2) << "the gift and the total";
  // The window deletes itself when closed, so each room that closes with gifts can have a new one
  // and the lobby need not keep track of it.
  EXPECT_TRUE(gifts->testAttribute(Qt::WA_DeleteOnClose));
}

}  // namespace
