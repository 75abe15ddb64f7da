// The personal bank window through its controls: what it sends, what it
// shows, and that a closed window hears nothing more.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "common/lobbymessages.h"
#include "fakequillnet.h"
#include "lobby/frmpersonbank.h"

namespace {

class PersonBankWindow : public ::testing::Test {
 protected:
  // Leaves the window connected through the fake socket. Connecting already sends the balance
  // query, so each test starts with one message in Socket.Sent and counts its own from there.
  void SetUp() override {
    Window = new TfrmPersonBank(nullptr, &Socket);
    Window->SetOnCoins([this](int32_t carried) { LobbyCoins = carried; });
    Window->show();
    Window->SetServer(10005, "127.0.0.1", 7400);
    Window->btnRefreshClick();
    ASSERT_TRUE(Socket.DeliverConnect(0));
  }
  // The QPointer is null once the window has freed itself, and deleting null does nothing, so this
  // also suits the test that closes the window.
  void TearDown() override { delete Window.data(); }

  // Needs at least one sent message. Bytes that do not decode give a default request, so the
  // comparison in the test fails instead of the decoding.
  TBankRequest LastRequest() const {
    const QByteArray& bytes = Socket.Sent.last();
    return TBankRequest::Decode(bytes.constData(), bytes.size()).value_or(TBankRequest{});
  }
  // Encodes a server answer and delivers it as received bytes, so the window decodes it as it
  // would a real one. A text in error makes it a refusal.
  void Reply(int32_t coins, int32_t bank, const QString& error = {}) {
    TBankResult result;
    result.Coins = coins;
    result.BankCoins = bank;
    result.ErrorText = error;
    Socket.DeliverReceive(result.Encode());
  }

  TFakeQuillnet Socket;
  QPointer<TfrmPersonBank> Window;
  // Starts at -1, which no reply here carries, so 500 in the first test can only have come through
  // the SetOnCoins callback.
  int32_t LobbyCoins = -1;
};

TEST_F(PersonBankWindow, StartsWithItsTextsAndAsksForTheBalancesOnceConnected) {
  EXPECT_EQ(Window->size(), QSize(306, 259));
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("个人银行"));
  EXPECT_EQ(Window->lblTip5()->text(), QStringLiteral("恭喜你，与服务器连接成功"));
  EXPECT_EQ(Window->btnConfirm()->text(), QStringLiteral("确认存入"));
  EXPECT_TRUE(Window->edtModifyScore()->isEnabled());
  ASSERT_EQ(Socket.Sent.size(), 1);
  EXPECT_EQ(LastRequest().Operation, kBankQuery);
  Reply(500, 2000);
  EXPECT_EQ(Window->lblCarryScore()->text(), "500");
  EXPECT_EQ(Window->lblBankScore()->text(), "2000");
  EXPECT_EQ(Window->lblTip5()->text(), QStringLiteral("您请求的操作已经成功完成！"));
  EXPECT_EQ(LobbyCoins, 500);
}

TEST_F(PersonBankWindow, WithdrawingSendsOperationOneWithTheAmountAndPasswordDigest) {
  // Index 1 is withdrawing. The caption of the confirm button follows the index at once, before
  // anything is sent.
  Window->cbbOperationType()->setCurrentIndex(1);
  EXPECT_EQ(Window->btnConfirm()->text(), QStringLiteral("确定取出"));
  QTest::keyClicks(Window->edtModifyScore(), "120");
  QTest::keyClicks(Window->edtPassword(), "alice123");
  QTest::mouseClick(Window->btnConfirm(), Qt::LeftButton);
  ASSERT_EQ(Socket.Sent.size(), 2);
  const TBankRequest request = LastRequest();
  EXPECT_EQ(request.Operation, kBankWithdraw);
  EXPECT_EQ(request.Amount, 120);
  EXPECT_EQ(request.UserNumber, 10005);
  EXPECT_EQ(request.PasswordDigest, "7acce4566aa81a7f6ac2d94c04341ef0");  // MD5 of alice123
}

TEST_F(PersonBankWindow, AnAmountThatIsNotAboveZeroSendsNothing) {
  for (const char* amount : {"0", "-5", "abc"}) {
    // setText does not go through a validator as typed keys would, so "-5" and "abc" surely reach
    // the check behind the button.
    Window->edtModifyScore()->setText(amount);
    QTest::mouseClick(Window->btnConfirm(), Qt::LeftButton);
    // The one message is the query from SetUp.
    EXPECT_EQ(Socket.Sent.size(), 1) << amount;
    EXPECT_EQ(Window->lblTip5()->text(), QStringLiteral("您输入的金币数量不正确，请重新输入！"));
    EXPECT_TRUE(Window->edtModifyScore()->text().isEmpty());
  }
}

TEST_F(PersonBankWindow, TheServersRefusalIsTheStatusAndTheBalancesStay) {
  Reply(500, 2000);
  // The refusal carries zeros as balances. The label must still say 500, so balances in a refused
  // answer are not shown.
  Reply(0, 0, QStringLiteral("密码错误"));
  EXPECT_EQ(Window->lblTip5()->text(), QStringLiteral("密码错误"));
  EXPECT_EQ(Window->lblCarryScore()->text(), "500");
}

TEST_F(PersonBankWindow, AClosedWindowGivesItsSessionUp) {
  Window->close();  // frees itself
  // The deletion is only posted by close(), and no event loop runs here to carry it out. Without
  // this call the pointer would not be null yet.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Window.isNull());
  EXPECT_EQ(Socket.Sink, nullptr);
  // With no sink left on the socket there is nobody to take the bytes, and the delivery reports
  // false.
  EXPECT_FALSE(Socket.DeliverReceive(QByteArray(133, '\0')));
}

}  // namespace
