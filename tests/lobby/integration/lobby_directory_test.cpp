// The lobby's directory and the bank window against a real velora-service:
// the areas' online counts after users enter rooms, and a deposit made
// through the window's controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/apppath.h"
#include "lobby/frmpersonbank.h"
#include "lobby/navigatemanager.h"
#include "support/testpaths.h"
#include "tests/integration/room_testkit.h"

namespace {

// An upper limit for each wait. The waits end as soon as their condition holds, so a larger number
// slows down failing runs only.
constexpr int kWaitMs = 15000;

// The service with every port chosen by the kernel, and the ports it took.
class Service {
 public:
  // Writes a configuration into the temporary folder, starts the program with it and reads the
  // three ports from its first line of output. False if the file, the start or any port fails.
  bool Start() {
    QFile config(FDir.filePath("service.conf"));
    if (!config.open(QIODevice::WriteOnly)) return false;
    config.write(QStringLiteral("lobby_port = 0\nroom_port = 0\nweb_port = 0\ndatabase = %1\n")
                     .arg(FDir.filePath("velora.db"))
                     .toUtf8());
    // Closed before the start, so that the whole text is in the file when the service reads it.
    config.close();
    FProcess.setProgram(QStringLiteral(VELORA_SERVICE_PROGRAM));
    FProcess.setArguments({QStringLiteral("--config"), config.fileName()});
    FProcess.setWorkingDirectory(FDir.path());
    FProcess.start();
    if (!FProcess.waitForStarted(kWaitMs)) return false;
    QByteArray out;
    // The line may arrive in pieces, so output is gathered up to the first line end. The loop also
    // ends when the service exits or stays silent too long; the ports are then 0 and Start fails.
    while (!out.contains('\n') && FProcess.waitForReadyRead(kWaitMs))
      out += FProcess.readAllStandardOutput();
    Lobby = PortOf(out, "lobby");
    Rooms = PortOf(out, "rooms");
    Web = PortOf(out, "web");
    return Lobby && Rooms && Web;
  }
  ~Service() {
    FProcess.terminate();
    // The service gets 10 seconds to end by itself before it is killed.
    if (!FProcess.waitForFinished(10000)) FProcess.kill();
  }
  uint16_t Lobby = 0, Rooms = 0, Web = 0;

 private:
  static uint16_t PortOf(const QByteArray& out, const QByteArray& name) {
    // The blank before the name keeps a longer name with the same ending from matching. In "
    // rooms=4011 web=4012" rooms is found at 0; skipping 5 + 2 characters leaves "4011 web=4012",
    // which is cut at the next blank. 0 stands for not found.
    const qsizetype at = out.indexOf(" " + name + "=");
    if (at < 0) return 0;
    return static_cast<uint16_t>(out.mid(at + name.size() + 2).split(' ').first().toUInt());
  }
  QTemporaryDir FDir;
  // Declared after the folder, so the process object goes before its working directory is removed.
  QProcess FProcess;
};

class LobbyAgainstService : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is shared by the whole program, so it is kept here and put back in TearDown, which
    // runs even when SetUp fails.
    FOldAppPath = AppPath();
    SetAppPath(testpaths::ProgramDir());  // where the libraries lie
    ASSERT_TRUE(FService.Start());
  }
  void TearDown() override { SetAppPath(FOldAppPath); }

  QString FOldAppPath;
  Service FService;
};

TEST_F(LobbyAgainstService, TheDirectoryShowsTheDemoAreasWithTheUsersInTheirRooms) {
  QListWidget list;
  QLabel total;
  TNavigateManager::TSetup setup;
  // Given as a function that puts the port together when asked. The port is picked by the kernel
  // and known only once the service runs.
  setup.Address = [this] {
    return QStringLiteral("http://127.0.0.1:%1/mini/directory.json").arg(FService.Web);
  };
  TNavigateManager manager(&list, &total, setup);
  manager.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.count() == 2; }, kWaitMs));
  EXPECT_EQ(total.text(), "0");
  EXPECT_EQ(list.item(0)->text(), QStringLiteral("公开房间"));
  EXPECT_EQ(list.item(1)->text(), QStringLiteral("密码房间"));
  EXPECT_EQ(list.item(0)->data(TNavigateManager::kTitleRole).toString(),
            QStringLiteral("当前在线人数:0"));

  // Both stay in their rooms until the test ends, so the counts cannot drop before they are
  // checked.
  roomtest::Client alice, bob;
  alice.StartEnter(FService.Rooms, roomtest::kAlice, roomtest::kPlainRoom);
  bob.StartEnter(FService.Rooms, roomtest::kBob, roomtest::kPasswordRoom, "1234");
  // Only when both are inside is the directory asked again; an earlier refresh could count one
  // user or none.
  ASSERT_TRUE(roomtest::WaitFor(
      [&] { return alice.sink.Has("OnEnterSuccess") && bob.sink.Has("OnEnterSuccess"); }, kWaitMs));
  manager.Refresh();
  // The total starts at 0, so 2 shows that the refreshed directory has arrived and the areas below
  // are read from it too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return total.text() == QString("2"); }, kWaitMs));
  EXPECT_EQ(list.item(0)->data(TNavigateManager::kTitleRole).toString(),
            QStringLiteral("当前在线人数:1"));
  EXPECT_EQ(list.item(1)->data(TNavigateManager::kTitleRole).toString(),
            QStringLiteral("当前在线人数:1"));
  EXPECT_TRUE(list.item(1)->data(TNavigateManager::kUrlRole).toString().endsWith("area.html?id=2"));
}

TEST_F(LobbyAgainstService, ADepositThroughTheBankWindowMovesExactlyItsCoins) {
  // No socket is passed, unlike in the tests with the fake one, so the window works over the real
  // library. It frees itself when closed, which is why nothing deletes it.
  auto* bank = new TfrmPersonBank(nullptr);
  bank->show();
  bank->SetServer(10005, "127.0.0.1", FService.Lobby);
  bank->btnRefreshClick();
  // The inputs are enabled once the connection stands.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bank->edtModifyScore()->isEnabled(); }, kWaitMs));
  // The query sent on connecting carries the digest of the empty password
  // box: the server refuses it with its text.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bank->lblTip5()->text() != QStringLiteral("恭喜你，与服务器连接成功"); },
      kWaitMs));
  EXPECT_EQ(bank->lblCarryScore()->text(), "0");
  QTest::keyClicks(bank->edtPassword(), "alice123");
  // Asks again, now with the password typed; only this answer brings the balances.
  bank->btnRefreshClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bank->lblCarryScore()->text() != "0"; }, kWaitMs));
  const int carried = bank->lblCarryScore()->text().toInt();
  const int inBank = bank->lblBankScore()->text().toInt();
  // The deposit of 100 needs that many coins in hand.
  ASSERT_GE(carried, 100);

  bank->cbbOperationType()->setCurrentIndex(0);
  QTest::keyClicks(bank->edtModifyScore(), "100");
  // The refresh may have left the success text there, and the wait below would then end before the
  // deposit is answered.
  bank->lblTip5()->clear();
  QTest::mouseClick(bank->btnConfirm(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bank->lblTip5()->text() == QStringLiteral("您请求的操作已经成功完成！"); },
      kWaitMs));
  EXPECT_EQ(bank->lblCarryScore()->text().toInt(), carried - 100);
  EXPECT_EQ(bank->lblBankScore()->text().toInt(), inBank + 100);
  testpaths::KeepPicture(bank->grab().toImage(), "frmpersonbank_deposit.png");

  // A new session sees the same balances.
  bank->btnRefreshClick();
  // Cleared for the same reason: the deposit's success text must not be taken for the answer of
  // the new session.
  bank->lblTip5()->clear();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bank->lblTip5()->text() == QStringLiteral("您请求的操作已经成功完成！"); },
      kWaitMs));
  EXPECT_EQ(bank->lblCarryScore()->text().toInt(), carried - 100);
  bank->close();
}

}  // namespace
