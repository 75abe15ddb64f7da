/*
 * Checks how TServerList and TRoomIpSettings load their settings files from a program folder. Most
 * tests write a file into a temporary folder through the fixture, load it and compare the fields,
 * including the defaults used for absent or impossible values. One test loads the server list from
 * the source tree's data folder instead.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "lobby/roomipsettings.h"
#include "lobby/serverlist.h"
#include "support/testpaths.h"

namespace {

class ProgramFolder : public ::testing::Test {
 protected:
  QString App() const { return dir.path() + "/"; }
  // Opening with WriteOnly empties an existing file, so a second Write under the same name
  // replaces the first. The file is closed when f goes out of scope, so the bytes are written out
  // before the test calls Load.
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(App() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(ProgramFolder, MissingServerListIsUnreadableWithDefaults) {
  const TServerList list = TServerList::Load(App());
  EXPECT_FALSE(list.readable);
  EXPECT_TRUE(list.servers.isEmpty());
  EXPECT_EQ(list.port, 7400);
  EXPECT_EQ(list.promotionID, 0);
}

TEST_F(ProgramFolder, ServerListReadsCountedServersPortAndPromotion) {
  // ServerCount=3 bounds the keys that are read, so Server4 is left out, and the empty Server2 is
  // skipped: three counted entries give two servers.
  Write("loginsl.dat",
        "[server]\r\nServerCount=3\r\nServer1=lobby.example\r\nServer2=\r\nServer3=10.0.0.2\r\n"
        "Server4=not-counted\r\nServerPort=7500\r\n[Other]\r\nPromotionID=12\r\n");
  const TServerList list = TServerList::Load(App());
  EXPECT_TRUE(list.readable);
  EXPECT_EQ(list.servers, QStringList({"lobby.example", "10.0.0.2"}));
  EXPECT_EQ(list.port, 7500);
  EXPECT_EQ(list.promotionID, 12);
}

TEST_F(ProgramFolder, ServerListSurvivesCorruptNumbers) {
  // A huge count must yield just the two servers present, and a negative or non-numeric one yields
  // none. Ports 0, 70000 and -1 lie outside 1 to 65535 and give 7400, while 65535 itself is kept.
  struct Case {
    const char* count;
    const char* port;
    int servers;
    int expectedPort;
  } cases[] = {{"2147483647", "0", 2, 7400},
               {"-5", "70000", 0, 7400},
               {"abc", "-1", 0, 7400},
               {"2", "65535", 2, 65535}};
  for (const Case& c : cases) {
    Write("loginsl.dat", QByteArray("[server]\r\nServerCount=") + c.count +
                             "\r\nServer1=a\r\nServer2=b\r\nServerPort=" + c.port + "\r\n");
    const TServerList list = TServerList::Load(App());
    EXPECT_EQ(list.servers.size(), c.servers) << c.count;
    EXPECT_EQ(list.port, c.expectedPort) << c.port;
  }
}

TEST(ShippedServerList, NamesTheLocalServiceOnItsPort) {
  const TServerList list = TServerList::Load(testpaths::SourceDir() + "data/");
  // Asserted first because 7400 is also the port a missing file gives.
  ASSERT_TRUE(list.readable);
  EXPECT_EQ(list.servers, QStringList({"127.0.0.1"}));
  EXPECT_EQ(list.port, 7400);
}

TEST_F(ProgramFolder, RoomAddressFileIsOptionalAndFallsBackToDefaults) {
  TRoomIpSettings room = TRoomIpSettings::Load(App());
  EXPECT_FALSE(room.exists);

  Write("loginRoomIP.ini", "[Room]\r\nIP=192.168.1.9\r\n");
  room = TRoomIpSettings::Load(App());
  EXPECT_TRUE(room.exists);
  EXPECT_EQ(room.address, QStringLiteral("192.168.1.9"));
  EXPECT_EQ(room.roomID, QStringLiteral("1002"));

  // The earlier IP is gone with the old file content, so the address is the default again. Section
  // and key are found here in lower case too.
  Write("loginRoomIP.ini", "[room]\r\nroomid=2001\r\n");
  room = TRoomIpSettings::Load(App());
  EXPECT_TRUE(room.exists);
  EXPECT_EQ(room.address, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(room.roomID, QStringLiteral("2001"));
}
